// The search's rules over month files, without the window.
#include "month_files.h"
#include "month_search.h"
#include "test_folder.h"

#include <QTest>

namespace {

// Checks the search itself, with no window involved: month files are written into a fresh folder,
// searched to the end, and the hits compared as short strings. Run() does the searching, and
// Found() writes a hit as month, record number from 0, description and running total. An expected
// "2026年1月|1|午餐, 停車場旁|180" therefore proves both which record was hit and what the total had
// reached. The folding test needs no files and calls FoldForSearch() directly. The tests share no
// members, so none depends on what another left behind.
QStringList Found(const SearchResult& result) {
    QStringList found;
    for (const SearchHit& hit : result.hits)
        found.append(
            QStringList{SearchMonthCell(hit), QString::number(hit.record), hit.cells[2], hit.cells[5]}.join(u'|'));
    return found;
}

// finish() takes the search to its end in one call, where the window works through it in pieces.
// The result is returned by value, so it outlives the store and the search, which both end with
// this function.
SearchResult Run(const TestFolder& folder, const SearchCriteria& criteria) {
    RecordStore store(folder.folder());
    MonthSearch search(store, ListMonthFiles(store, 2026), criteria);
    search.finish();
    return search.result();
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test: it fills the
// table for the slot of the same name, which then runs once per row.
class MonthSearchTest : public QObject {
    Q_OBJECT
private slots:
    void foldsWidthAndCase_data();
    void foldsWidthAndCase();
    void readsTheFilesAsTheyStand_data();
    void readsTheFilesAsTheyStand();
    void runningTotalRunsAcrossMonths();
    void searchesTheFieldsAsked_data();
    void searchesTheFieldsAsked();
    void namesMonthsWhoseTextCannotBeDecoded();
};

void MonthSearchTest::foldsWidthAndCase_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("ASCII capitals") << u"Uber EATS"_qs << u"uber eats"_qs;
    QTest::newRow("full-width letters and digits") << u"ＵＢＥＲ１２３"_qs << u"uber123"_qs;
    // The ideographic space U+3000 folds to a plain space together with the signs, so a text typed
    // with one kind matches a record written with the other.
    QTest::newRow("full-width signs and space") << u"（７－１１）　店"_qs << u"(7-11) 店"_qs;
    QTest::newRow("Chinese stays") << u"停車費"_qs << u"停車費"_qs;
    // Case folding has to reach beyond ASCII and its full-width forms.
    QTest::newRow("Greek capital") << u"ΑΒΓ"_qs << u"αβγ"_qs;
    // Two forms of one word to every reader here: both sides fold to the everyday form.
    QTest::newRow("臺 as 台") << u"臺北捷運、台中"_qs << u"台北捷運、台中"_qs;
    QTest::newRow("裏 as 裡") << u"店裏"_qs << u"店裡"_qs;
    QTest::newRow("颱 and 檯 are other words") << u"颱風 檯燈"_qs << u"颱風 檯燈"_qs;
}

void MonthSearchTest::foldsWidthAndCase() {
    QFETCH(QString, text);
    QTEST(FoldForSearch(text), "folded");
}

void MonthSearchTest::readsTheFilesAsTheyStand_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // Amounts 60 and 120 give running totals of 60 and 180. If the comma inside the quotes split
    // the second description, the later cells would shift and 120 would no longer stand in the
    // amount's place.
    const QByteArray plain = Cp950(u"\"1日\",\"交通\",\"停車費\",\"60\",\"\",\"12\",\"12\",\"vx\"\r\n"
                                   u"\"2日\",\"餐費\",\"午餐, 停車場旁\",\"120\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs);
    QTest::newRow("a comma inside a quoted description")
        << plain << u"停車"_qs << QStringList{u"2026年1月|0|停車費|60"_qs, u"2026年1月|1|午餐, 停車場旁|180"_qs};
    // The third record breaks off inside its description. It still counts as record 2 and still
    // matches, but it has no amount, so the total stays at 180.
    QTest::newRow("a record cut short at the end of the file")
        << plain + Cp950(u"\"3日\",\"交通\",\"停車"_qs) << u"停車"_qs
        << QStringList{u"2026年1月|0|停車費|60"_qs, u"2026年1月|1|午餐, 停車場旁|180"_qs, u"2026年1月|2|停車|180"_qs};
    // 開支內容 is also the heading of the description column, so a reader that skipped such a line as
    // a title would lose a real record.
    QTest::newRow("a description that reads like the title")
        << Cp950(u"\"1日\",\"其他\",\"開支內容\",\"5\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs) << u"開支內容"_qs
        << QStringList{u"2026年1月|0|開支內容|5"_qs};
    QTest::newRow("UTF-8 with its mark")
        << QByteArray("\xEF\xBB\xBF") +
               u"\"1日\",\"交通\",\"ＵＢＥＲ\",\"300\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs.toUtf8()
        << u"Uber"_qs << QStringList{u"2026年1月|0|ＵＢＥＲ|300"_qs};
    // The padding must be gone from the cell shown: the expected string has 捷運 directly before the
    // separator.
    QTest::newRow("trailing spaces of a field left out")
        << Cp950(u"\"1日\",\"交通\",\"捷運   \",\"30\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs) << u"捷運"_qs
        << QStringList{u"2026年1月|0|捷運|30"_qs};
}

void MonthSearchTest::readsTheFilesAsTheyStand() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    TestFolder folder;
    // The records carry only a day. The "2026年1月" in the expected strings comes from this file
    // name, so the name has to keep its form.
    folder.writeBytes(u"2026年1月份支出記錄.txt"_qs, bytes);
    SearchCriteria criteria;
    criteria.text = text;
    QTEST(Found(Run(folder, criteria)), "found");
}

void MonthSearchTest::runningTotalRunsAcrossMonths() {
    // One total over the months found, in their order; an amount that is no number adds nothing.
    TestFolder folder;
    folder.writeBytes(u"2025年12月份支出記錄.txt"_qs,
                      Cp950(u"\"1日\",\"a\",\"x\",\"0.1\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs));
    folder.writeBytes(u"2026年1月份支出記錄.txt"_qs,
                      Cp950(u"\"1日\",\"a\",\"x\",\"0.2\",\"\",\"12\",\"12\",\"vx\"\r\n"
                            u"\"2日\",\"a\",\"x\",\"abc\",\"\",\"12\",\"12\",\"vx\"\r\n"
                            u"\"3日\",\"a\",\"x\",\"0.3\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs));
    // Default criteria set no condition, so even the record with amount "abc" is a hit; it repeats
    // the total of 0.3 that stood before it.
    const SearchResult result = Run(folder, {});
    QCOMPARE(Found(result), (QStringList{u"2025年12月|0|x|0.1"_qs, u"2026年1月|0|x|0.3"_qs, u"2026年1月|1|x|0.3"_qs,
                                         u"2026年1月|2|x|0.6"_qs}));
    // 0.1 + 0.2 + 0.3 summed as binary doubles is slightly more than 0.6, so this also guards
    // against stray digits in the total.
    QCOMPARE(result.total, u"0.6"_qs);
}

void MonthSearchTest::searchesTheFieldsAsked_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field"); // SearchCriteria::TextField
    QTest::addColumn<QStringList>("found");
    using Field = SearchCriteria::TextField;
    // Record 1 is found through its remark, 到臺北車站, and so adds its 220: 30, 250, 280. The next row
    // leaves remarks out, and the total goes from 30 straight to 60.
    QTest::newRow("台 finds 臺 in every field")
        << u"台北"_qs << int(Field::Any)
        << QStringList{u"2026年1月|0|臺北捷運|30"_qs, u"2026年1月|1|計程車|250"_qs, u"2026年1月|2|台北停車|280"_qs};
    QTest::newRow("臺 finds 台 in the description")
        << u"臺北"_qs << int(Field::Content)
        << QStringList{u"2026年1月|0|臺北捷運|30"_qs, u"2026年1月|2|台北停車|60"_qs};
    // An amount matches as text, not as a number: 499 is found inside 2499 and 499.3 as well.
    // Record 6 has the amount 999 and is found through its description.
    QTest::newRow("an amount's text in any field")
        << u"499"_qs << int(Field::Any)
        << QStringList{u"2026年1月|3|手機|499"_qs, u"2026年1月|4|冰箱|2998"_qs, u"2026年1月|5|雜支|3497.3"_qs,
                       u"2026年1月|6|499 吃到飽|4496.3"_qs};
    QTest::newRow("full-width digits find an amount")
        << u"２４９９"_qs << int(Field::Any) << QStringList{u"2026年1月|4|冰箱|2499"_qs};
    QTest::newRow("no amount in the description alone")
        << u"499"_qs << int(Field::Content) << QStringList{u"2026年1月|6|499 吃到飽|999"_qs};
    // Four records in the file are dated 9日, yet the widest field choice must not find them by it.
    QTest::newRow("the day is no text to search") << u"9日"_qs << int(Field::Any) << QStringList();
}

void MonthSearchTest::searchesTheFieldsAsked() {
    QFETCH(QString, text);
    QFETCH(int, field);
    TestFolder folder;
    folder.writeBytes(u"2026年1月份支出記錄.txt"_qs,
                      Cp950(u"\"1日\",\"交通\",\"臺北捷運\",\"30\",\"\",\"12\",\"12\",\"vx\"\r\n"
                            u"\"2日\",\"交通\",\"計程車\",\"220\",\"到臺北車站\",\"12\",\"12\",\"vx\"\r\n"
                            u"\"3日\",\"交通\",\"台北停車\",\"30\",\"\",\"12\",\"12\",\"vx\"\r\n"
                            u"\"9日\",\"通訊\",\"手機\",\"499\",\"\",\"12\",\"12\",\"vx\"\r\n"
                            u"\"9日\",\"家電\",\"冰箱\",\"2499\",\"\",\"12\",\"12\",\"vx\"\r\n"
                            u"\"9日\",\"其他\",\"雜支\",\"499.3\",\"\",\"12\",\"12\",\"vx\"\r\n"
                            u"\"9日\",\"餐費\",\"499 吃到飽\",\"999\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs));
    SearchCriteria criteria;
    criteria.text = text;
    // The table carries the field as an int; here it becomes the enum again.
    criteria.field = SearchCriteria::TextField(field);
    QTEST(Found(Run(folder, criteria)), "found");
}

void MonthSearchTest::namesMonthsWhoseTextCannotBeDecoded() {
    // A3 FE is no character of code page 950.
    const auto record = [](const QString& day, const QByteArray& content, const QString& remark) {
        // The description is joined in as raw bytes, because encoding a QString could not produce
        // the invalid pair the test needs.
        return Cp950(u"\"%1\",\"餐費\",\""_qs.arg(day)) + content +
               Cp950(u"\",\"100\",\"%1\",\"12\",\"12\",\"vx\"\r\n"_qs.arg(remark));
    };
    const QByteArray bad = Cp950(u"午"_qs) + "\xA3\xFE";
    TestFolder folder;
    // A record shown with its box.
    folder.writeBytes(u"2025年11月份支出記錄.txt"_qs, record(u"1日"_qs, bad, u"便當"_qs));
    // The box in a description that the search compared but did not show.
    folder.writeBytes(u"2025年12月份支出記錄.txt"_qs,
                      record(u"1日"_qs, bad, QString()) + record(u"2日"_qs, Cp950(u"早餐"_qs), u"便當"_qs));
    // Readable text only.
    folder.writeBytes(u"2026年1月份支出記錄.txt"_qs, record(u"1日"_qs, Cp950(u"晚餐"_qs), u"便當"_qs));
    // Saved by another editor, with a broken sequence in a remark.
    folder.writeBytes(u"2026年2月份支出記錄.txt"_qs, QByteArray("\xEF\xBB\xBF") +
                                                         u"\"1日\",\"餐費\",\"午餐\",\"80\",\"便當"_qs.toUtf8() +
                                                         "\xFF\",\"12\",\"12\",\"vx\"\r\n");
    SearchCriteria criteria;
    criteria.text = u"便當"_qs;
    SearchResult result = Run(folder, criteria);
    // One hit from each month, through the remark 便當. Three amounts of 100 and one of 80 make the
    // 380 in the summary below.
    QCOMPARE(result.hits.size(), 4);
    QVERIFY(result.hits.first().cells[2].contains(QChar::ReplacementCharacter));
    QCOMPARE(result.undecodable,
             (QStringList{u"2025年11月份支出記錄"_qs, u"2025年12月份支出記錄"_qs, u"2026年2月份支出記錄"_qs}));
    QCOMPARE(SearchSummary(result), u"共 4 筆，合計 380；有些文字無法讀取，顯示為「\uFFFD」："
                                    u"2025年11月份支出記錄、2025年12月份支出記錄、2026年2月份支出記錄"_qs);

    // Text the search never had to read names nothing: here only the remarks, and the second record's fields.
    criteria.field = SearchCriteria::TextField::Remark;
    // The category holds for every record here, so the same four are hit and the total stays 380.
    // December drops out of the names because its broken description belongs to a record whose
    // remark did not match.
    criteria.category = u"餐費"_qs;
    result = Run(folder, criteria);
    QCOMPARE(result.undecodable, (QStringList{u"2025年11月份支出記錄"_qs, u"2026年2月份支出記錄"_qs}));

    // Beside files that could not be read at all, each named for what it is.
    result.unreadable = QStringList{u"2024年3月份支出記錄"_qs};
    result.undecodable = QStringList{u"2025年11月份支出記錄"_qs};
    QCOMPARE(SearchSummary(result), u"共 4 筆，合計 380；無法讀取：2024年3月份支出記錄；"
                                    u"有些文字無法讀取，顯示為「\uFFFD」：2025年11月份支出記錄"_qs);
}

// The moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(MonthSearchTest)
#include "month_search_test.moc"
