/*
 * Generates deterministic invoices and the carrier-file text that lists them, so that a test can
 * compare an import of the text with known counts and sums. Month picks shops from a fixed table
 * purely by arithmetic on the month and the index, so equal arguments give equal samples.
 * CarrierFile turns those samples into text, while ValidCount and ValidTotal work out the expected
 * figures from the same list, leaving voided invoices out.
 */
#include "invoice_samples.h"

namespace invoice_samples {

namespace {

struct Shop {
    const char16_t* name;
    const char16_t* shortName;
    const char16_t* number;
    // Item name and amount; a discount is a negative amount and stands last, which keeps Month
    // from ever picking it alone.
    QList<QPair<QString, int>> items;
    int carrier;                     // 0 phone barcode, 1 cross-border e-mail, 2 EasyCard
    const char16_t* known = nullptr; // the name a family knows the chain by, where it is not the short name
};

// Built on the first call and kept for the whole run, so the references that Month takes into it
// stay valid.
const QList<Shop>& Shops() {
    static const QList<Shop> shops = {
        {u"全聯實業股份有限公司民生社區分公司",
         u"全聯",
         u"97162640",
         {{u"林鳳營全脂鮮乳１８６０ｍｌ"_qs, 105},
          {u"台畜熱狗香腸"_qs, 89},
          {u"高麗菜"_qs, 45},
          {u"統一陽光無加糖豆漿"_qs, 32},
          {u"全聯會員折價"_qs, -10}},
         0},
        {u"統一超商股份有限公司台北市第三九四分公司",
         u"統一超商",
         u"22555003",
         {{u"City Cafe 大杯熱美式"_qs, 50}, {u"御飯糰 鮪魚"_qs, 35}, {u"茶裏王 無糖綠茶"_qs, 25}},
         0,
         u"7-ELEVEN"},
        {u"全家便利商店股份有限公司",
         u"全家",
         u"23060248",
         {{u"雙倍起司牛肉堡"_qs, 59}, {u"可口可樂３３０ｍｌ"_qs, 25}, {u"第二件６折"_qs, -10}},
         0},
        {u"台灣中油股份有限公司", u"中油", u"03707901", {{u"95無鉛汽油"_qs, 1120}}, 0},
        {u"家福股份有限公司內湖分公司",
         u"家福",
         u"22662550",
         {{u"衛生紙 100抽x24包"_qs, 329}, {u"洗衣精 補充包"_qs, 199}, {u"蘋果, 富士 6入"_qs, 239}},
         0,
         u"家樂福"},
        {u"路易莎職人咖啡股份有限公司",
         u"路易莎職人咖啡",
         u"24772925",
         {{u"經典拿鐵(大)"_qs, 85}, {u"可頌"_qs, 55}},
         0},
        {u"中華郵政股份有限公司", u"中華郵政", u"03741302", {{u"國內掛號"_qs, 43}, {u"郵票"_qs, 0}}, 0},
        {u"Netflix Pte. Ltd.", u"Netflix", u"42523557", {{u"Netflix Standard Plan"_qs, 390}}, 1},
        {u"台北大眾捷運股份有限公司", u"台北大眾捷運", u"96979933", {{u"捷運車資"_qs, 35}}, 2},
        {u"台灣麥當勞餐廳股份有限公司", u"麥當勞", u"22185204", {{u"大麥克套餐"_qs, 153}, {u"蘋果派"_qs, 38}}, 0},
    };
    return shops;
}

} // namespace

QList<Sample> Month(int year, int month, int count, const QString& prefix) {
    QList<Sample> samples;
    const QDate first(year, month, 1);
    const int days = first.daysInMonth();
    // Seven shares no factor with the ten shops, so each full ten of invoices visits every shop
    // once. In month 12, index 9 gives 75 and so shop 5, index 19 gives 146 and so shop 6.
    for (int i = 0; i < count; ++i) {
        // The voided ones (every tenth) fall on a different shop in each ten.
        const Shop& shop = Shops()[(i * 7 + month + i / 10) % Shops().size()];
        Sample s;
        // The index stays below the count, so the offset stays below the month's length: with 40
        // invoices in 31 days the last gets 39 * 31 / 40 = 30, the 31st.
        s.date = first.addDays((i * days) / count);
        s.carrierName = shop.carrier == 0   ? QStringLiteral("手機條碼")
                        : shop.carrier == 1 ? QStringLiteral("跨境電商電子郵件載具")
                                            : QStringLiteral("悠遊卡");
        s.carrierNumber = shop.carrier == 0   ? QStringLiteral("/ABC+123")
                          : shop.carrier == 1 ? QStringLiteral("family.chen@example.com")
                                              : QStringLiteral("1234567890123456");
        s.sellerNumber = QString::fromUtf16(shop.number);
        s.sellerName = QString::fromUtf16(shop.name);
        s.shortName = QString::fromUtf16(shop.shortName);
        s.description = QString::fromUtf16(shop.known ? shop.known : shop.shortName);
        // Month 12, index 2 gives 11200074. The year plays no part, so the same month of two years
        // needs different prefixes.
        s.number = prefix + QStringLiteral("%1").arg(10000000 + month * 100000 + i * 37, 8, 10, QChar(u'0'));
        s.voided = i % 10 == 9;
        // One to all of the shop's items, so that the months differ.
        const int taken = 1 + (i % shop.items.size());
        // Starts at the index and wraps round: with five items, index 3 takes items 3, 4, 0 and 1,
        // none twice.
        for (int k = 0; k < taken; ++k)
            s.items.append(shop.items[(k + i) % shop.items.size()]);
        for (const auto& item : s.items)
            s.total += item.second;
        samples.append(s);
    }
    return samples;
}

QString CarrierFile(const QList<Sample>& samples) {
    QString text = QStringLiteral("表頭=M|載具名稱|載具號碼|發票日期|商店統編|商店店名|發票號碼|總金額|發票狀態|\r\n"
                                  "明細=D|發票號碼|小計|品項名稱|\r\n");
    for (const Sample& s : samples) {
        text += QStringLiteral("M|%1|%2|%3|%4|%5|%6|%7|%8|\r\n")
                    .arg(s.carrierName, s.carrierNumber, s.date.toString(QStringLiteral("yyyyMMdd")), s.sellerNumber,
                         s.sellerName, s.number, QString::number(s.total),
                         s.voided ? QStringLiteral("作廢") : QStringLiteral("開立"));
        // Amount comes before name, and nothing is escaped, so a name may hold a comma but not a
        // pipe.
        for (const auto& item : s.items)
            text += QStringLiteral("D|%1|%2|%3|\r\n").arg(s.number, QString::number(item.second), item.first);
    }
    return text;
}

// CarrierFile still writes voided invoices, so 20 samples make 20 M lines but count as 18 here.
int ValidCount(const QList<Sample>& samples) {
    return int(std::count_if(samples.begin(), samples.end(), [](const Sample& s) { return !s.voided; }));
}

qint64 ValidTotal(const QList<Sample>& samples) {
    qint64 total = 0;
    for (const Sample& s : samples)
        if (!s.voided)
            total += s.total;
    return total;
}

} // namespace invoice_samples
