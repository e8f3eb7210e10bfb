/*
 * Builds a month's text record by record from fixed word tables and one seeded random generator,
 * then encodes it in a single step. Every choice draws from that same generator, so adding,
 * removing or reordering a draw changes everything after it for a given seed. Table sizes and
 * amount ranges feed the draws too, so editing a table also changes the bytes.
 */
#include "month_generator.h"

#include "codec.h"
#include "record_store.h"

#include <QList>
#include <QString>

#include <random>

namespace {

struct Category {
    const char16_t* name;
    // Must not be empty: an index is drawn from 0 to size minus 1.
    QList<const char16_t*> descriptions;
    int low;  // amounts in whole units
    int high;
};

const QList<Category>& Categories() {
    static const QList<Category> categories{
        {u"餐費", {u"早餐", u"午餐便當", u"晚餐", u"牛肉麵", u"珍珠奶茶", u"7-11 咖啡", u"鍋貼水餃", u"自助餐"}, 30, 400},
        {u"交通", {u"捷運", u"公車", u"Uber", u"高鐵台北-台中", u"加油", u"停車費", u"悠遊卡加值"}, 15, 1500},
        {u"日用品", {u"衛生紙", u"洗衣精", u"牙膏牙刷", u"垃圾袋", u"電池"}, 20, 600},
        {u"水電瓦斯", {u"電費", u"水費", u"瓦斯費"}, 200, 3000},
        {u"房租", {u"五月房租", u"管理費"}, 1500, 18000},
        {u"醫療保健", {u"掛號費", u"藥局", u"維他命", u"牙醫"}, 50, 2500},
        {u"娛樂", {u"電影票", u"KTV", u"Netflix 月費", u"書店", u"演唱會"}, 100, 3000},
        {u"服飾", {u"T恤", u"球鞋", u"外套", u"襪子"}, 100, 4000},
        {u"教育", {u"英文課", u"參考書", u"補習費"}, 200, 8000},
        {u"通訊", {u"手機月租", u"網路費"}, 199, 1399},
        {u"保險", {u"壽險保費", u"機車強制險"}, 500, 6000},
        {u"雜支", {u"紅包", u"影印", u"郵資", u"捐款", u"許願池"}, 5, 2000},
    };
    return categories;
}

const QList<const char16_t*>& Remarks() {
    static const QList<const char16_t*> remarks{u"信用卡", u"發票已存", u"月票", u"朋友聚餐", u"公司報帳",
                                                u"現金",   u"分期第3期", u"Line Pay", u"打九折"};
    return remarks;
}

} // namespace

QByteArray GenerateMonth(int records, quint32 seed) {
    std::mt19937 random(seed);
    // Both ends are included.
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    QString text;
    text.reserve(qsizetype(records) * 48);
    for (int i = 0; i < records; ++i) {
        const Category& category = Categories()[pick(0, int(Categories().size()) - 1)];
        ExpenseRecord r;
        // Spreads the records evenly over days 1 to 31: with 2 records, i = 0 gives day 1 and i =
        // 1 gives 1 + 31 / 2 = 16. The 64-bit product keeps i * 31 from overflowing at large
        // counts.
        r.day = QString::number(1 + qint64(i) * 31 / records) + u"日"_qs;
        r.category = QString::fromUtf16(category.name);
        r.content = QString::fromUtf16(category.descriptions[pick(0, int(category.descriptions.size()) - 1)]);
        const int whole = pick(category.low, category.high);
        // Three of ten draws give decimals. With whole = 120 the forms are "120.5", "120." plus
        // two digits, and a bare fraction such as ".7" that drops the whole part; the other seven
        // give "120".
        switch (pick(0, 9)) {
        case 0: r.amount = QString::number(whole) + u".5"_qs; break;
        case 1: r.amount = QString::number(whole) + u"."_qs + QString::number(pick(10, 99)); break;
        case 2: r.amount = u"."_qs + QString::number(pick(1, 9)); break;
        default: r.amount = QString::number(whole); break;
        }
        // Four of the ten values pass, so about 40 % of records carry a remark.
        if (pick(0, 9) < 4)
            r.remark = QString::fromUtf16(Remarks()[pick(0, int(Remarks().size()) - 1)]);
        QString line = RecordLine(r);
        // One record in twenty on average. The pattern must match the ending that RecordLine
        // writes, or the line stays unchanged.
        if (pick(0, 19) == 0) // after a delete the trailing fields stand as numbers
            line.replace(u"\"12\",\"12\",\"vx\""_qs, u"12,12,0"_qs);
        text += line;
    }
    QByteArray bytes;
    // A word added to the tables must exist in code page 950, or the run stops here.
    if (!EncodeCp950(text, &bytes))
        qFatal("generated text outside code page 950");
    return bytes;
}
