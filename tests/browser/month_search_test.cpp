// The search's rules over month files, without the window.
#include "month_files.h"
#include "month_search.h"
#include "test_folder.h"

#include <QTest>

namespace {

// Turns each hit into month, record index, description and running total, joined by bars, so a
// whole result compares as one list. The last part, cells[5], is the total so far and not the
// hit's own amount: a 120 after a 60 reads 180.
QStringList Found(const SearchResult& result) {
    QStringList found;
    for (const SearchHit& hit : result.hits)
        found.append(
            QStringList{SearchMonthCell(hit), QString::number(hit.record), hit.cells[2], hit.cells[5]}.join(u'|'));
    return found;
}

// Runs the search to its end in one call: finish() has to come before result() is read. The result
// is returned by value, so it outlives the store and the search made here.
SearchResult Run(const TestFolder& folder, const SearchCriteria& criteria) {
    RecordStore store(folder.folder());
    MonthSearch search(store, ListMonthFiles(store, 2026), criteria);
    search.finish();
    return search.result();
}

} // namespace

class MonthSearchTest : public QObject {
    Q_OBJECT
private slots:
    void foldsWidthAndCase_data();
    void foldsWidthAndCase();
    void readsTheFilesAsTheyStand_data();
    void readsTheFilesAsTheyStand();
    void runningTotalRunsAcrossMonths();
};

void MonthSearchTest::foldsWidthAndCase_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("ASCII capitals") << u"Uber EATS"_qs << u"uber eats"_qs;
    QTest::newRow("full-width letters and digits") << u"ＵＢＥＲ１２３"_qs << u"uber123"_qs;
    // The ideographic space and the full-width brackets and hyphen become their ASCII forms; the
    // Chinese character after them keeps its own.
    QTest::newRow("full-width signs and space") << u"（７－１１）　店"_qs << u"(7-11) 店"_qs;
    QTest::newRow("Chinese stays") << u"停車費"_qs << u"停車費"_qs;
    // Lower-casing reaches beyond the Latin letters.
    QTest::newRow("Greek capital") << u"ΑΒΓ"_qs << u"αβγ"_qs;
}

void MonthSearchTest::foldsWidthAndCase() {
    QFETCH(QString, text);
    QTEST(FoldForSearch(text), "folded");
}

// The content is given as raw bytes because the encoding and a broken ending are part of what the
// rows try out.
void MonthSearchTest::readsTheFilesAsTheyStand_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // Two whole records. The comma within the second description must not split the field, or 旁
    // would slide into the amount's place and the total would miss its 120.
    const QByteArray plain = Cp950(u"\"1日\",\"交通\",\"停車費\",\"60\",\"\",\"12\",\"12\",\"vx\"\r\n"
                                   u"\"2日\",\"餐費\",\"午餐, 停車場旁\",\"120\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs);
    QTest::newRow("a comma inside a quoted description")
        << plain << u"停車"_qs << QStringList{u"2026年1月|0|停車費|60"_qs, u"2026年1月|1|午餐, 停車場旁|180"_qs};
    // The third record ends inside its description, with no closing quote and no amount. It is
    // still a hit, and the total stays at 60 + 120 = 180.
    QTest::newRow("a record cut short at the end of the file")
        << plain + Cp950(u"\"3日\",\"交通\",\"停車"_qs) << u"停車"_qs
        << QStringList{u"2026年1月|0|停車費|60"_qs, u"2026年1月|1|午餐, 停車場旁|180"_qs, u"2026年1月|2|停車|180"_qs};
    // A record whose description equals the column title counts as data: it keeps index 0 and adds
    // its 5.
    QTest::newRow("a description that reads like the title")
        << Cp950(u"\"1日\",\"其他\",\"開支內容\",\"5\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs) << u"開支內容"_qs
        << QStringList{u"2026年1月|0|開支內容|5"_qs};
    // The half-width query matches through folding, yet the hit shows the description in the
    // full-width letters of the file.
    QTest::newRow("UTF-8 with its mark")
        << QByteArray("\xEF\xBB\xBF") +
               u"\"1日\",\"交通\",\"ＵＢＥＲ\",\"300\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs.toUtf8()
        << u"Uber"_qs << QStringList{u"2026年1月|0|ＵＢＥＲ|300"_qs};
    QTest::newRow("trailing spaces of a field left out")
        << Cp950(u"\"1日\",\"交通\",\"捷運   \",\"30\",\"\",\"12\",\"12\",\"vx\"\r\n"_qs) << u"捷運"_qs
        << QStringList{u"2026年1月|0|捷運|30"_qs};
}

void MonthSearchTest::readsTheFilesAsTheyStand() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    TestFolder folder;
    // The records hold a day only, so the 2026年1月 expected in the rows can come from nothing but
    // this file name.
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
    // Empty criteria limit nothing, so all four records are hits.
    const SearchResult result = Run(folder, {});
    // The record index starts at 0 again in the second file while the total goes on: 0.1, then 0.1
    // + 0.2 = 0.3. The text must be exactly 0.3, which a sum of binary doubles printed in full
    // would not give.
    QCOMPARE(Found(result), (QStringList{u"2025年12月|0|x|0.1"_qs, u"2026年1月|0|x|0.3"_qs, u"2026年1月|1|x|0.3"_qs,
                                         u"2026年1月|2|x|0.6"_qs}));
    QCOMPARE(result.total, u"0.6"_qs);
}

QTEST_MAIN(MonthSearchTest)
#include "month_search_test.moc"
