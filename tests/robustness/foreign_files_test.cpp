// Month files saved by other programs: UTF-8 with and without the byte-order mark, UTF-16, line feeds only, a blank
// last line, a line with a field missing. Each is read without a crash, and no append, rewrite or delete turns it
// into something that holds less: either the change is made and every record reads back, or the store refuses and
// the file stays as it was.
#include "codec.h"
#include "record_store.h"
#include "test_context.h"

#include <QStringEncoder>
#include <QTest>

namespace {

const QString Year = QStringLiteral("2026年");
const QString Month = QStringLiteral("12月");
const QString MonthName = QStringLiteral("2026年12月份支出記錄.txt");

const QString Line1 = QStringLiteral("\"1日\",\"餐費\",\"早餐, 豆漿\",\"40\",\"\",\"12\",\"12\",\"vx\"\r\n");
const QString Line2 = QStringLiteral("\"2日\",\"交通\",\"捷運 €\",\"15.5\",\"月票\",12,12,0\r\n");
const QStringList Rec1{u"1日"_qs, u"餐費"_qs, u"早餐, 豆漿"_qs, u"40"_qs, QString()};
const QStringList Rec2{u"2日"_qs, u"交通"_qs, u"捷運 €"_qs, u"15.5"_qs, u"月票"_qs};

QList<QStringList> Main(const QList<ExpenseRecord>& records) {
    QList<QStringList> out;
    for (const ExpenseRecord& r : records)
        out.append({r.day, r.category, r.content, r.amount, r.remark});
    return out;
}

ExpenseRecord FromMain(const QStringList& f) {
    ExpenseRecord r;
    r.day = f[0];
    r.category = f[1];
    r.content = f[2];
    r.amount = f[3];
    r.remark = f[4];
    return r;
}

QByteArray Utf16Le(const QString& text) {
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(encoder(text));
}

} // namespace

class ForeignFilesTest : public QObject {
    Q_OBJECT

private slots:
    void detectsTheEncoding_data();
    void detectsTheEncoding();
    void readAndChangedWithoutLoss_data();
    void readAndChangedWithoutLoss();
};

void ForeignFilesTest::detectsTheEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << int(DataFileEncoding::Cp950) << QString();
    QTest::newRow("ASCII only") << QByteArray("\"a\",1\r\n") << int(DataFileEncoding::Cp950) << u"\"a\",1\r\n"_qs;
    QTest::newRow("code page 950") << Cp950(u"餐費"_qs) << int(DataFileEncoding::Cp950) << u"餐費"_qs;
    // C2 A1 is 癒 in the code page and ¡ in UTF-8: a file of the program's own keeps its meaning.
    QTest::newRow("fits both: code page 950 wins") << QByteArray("\xC2\xA1") << int(DataFileEncoding::Cp950)
                                                   << u"癒"_qs;
    QTest::newRow("UTF-8 without a mark") << u"餐費 们"_qs.toUtf8() << int(DataFileEncoding::Utf8) << u"餐費 们"_qs;
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF" + u"¡"_qs.toUtf8())
                                       << int(DataFileEncoding::Utf8WithMark) << u"¡"_qs;
    QTest::newRow("UTF-16 little-endian") << Utf16Le(u"餐😀"_qs) << int(DataFileEncoding::Utf16LE) << u"餐😀"_qs;
    QTest::newRow("UTF-16 big-endian") << QByteArray("\xFE\xFF\x99\x10") << int(DataFileEncoding::Utf16BE)
                                       << u"餐"_qs;
    QTest::newRow("UTF-16 cut in a unit") << QByteArray("\xFF\xFE\x10\x99\x41")
                                          << int(DataFileEncoding::Utf16LE) << u"餐\uFFFD"_qs;
    // Broken UTF-8 (a lone continuation byte after a valid character) is no UTF-8.
    QTest::newRow("broken UTF-8 is read as the code page")
        << QByteArray("\xE9\xA4\x90\x80") << int(DataFileEncoding::Cp950) << DecodeCp950("\xE9\xA4\x90\x80");
    QTest::newRow("overlong UTF-8 is no UTF-8") << QByteArray("\xC0\xAF") << int(DataFileEncoding::Cp950)
                                                << DecodeCp950("\xC0\xAF");
}

void ForeignFilesTest::detectsTheEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, text);
    QCOMPARE(int(DetectDataFileEncoding(bytes)), encoding);
    QCOMPARE(DecodeDataFile(bytes), text);
}

void ForeignFilesTest::readAndChangedWithoutLoss_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<int>("rewriteRefused"); // the FileError kind of a rewrite or a delete, None when they work

    const int none = int(FileError::Kind::None);
    const QList<QStringList> both{Rec1, Rec2};
    QTest::newRow("code page 950, as the program writes it") << Cp950(Line1 + Line2) << both << none;
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF" + (Line1 + Line2).toUtf8()) << both << none;
    QTest::newRow("UTF-8 without a mark") << (Line1 + Line2).toUtf8() << both << none;
    QTest::newRow("UTF-16 with a mark") << Utf16Le(Line1 + Line2) << both << none;
    QTest::newRow("line feeds only") << Cp950(QString(Line1 + Line2).replace(u"\r\n"_qs, u"\n"_qs)) << both << none;
    QTest::newRow("a blank last line") << Cp950(Line1 + Line2 + u"\r\n"_qs) << both << none;
    QTest::newRow("no line end at the end") << Cp950(Line1 + Line2.chopped(2)) << both << none;

    // Characters the code page lacks cannot go back into it: a rewrite or delete would write '?' for them.
    const QString outside = u"\"3日\",\"雜支\",\"们 😀\",\"1\",\"\",12,12,0\r\n"_qs;
    QTest::newRow("UTF-8 with characters the code page lacks")
        << (Line1 + Line2 + outside).toUtf8()
        << QList<QStringList>{Rec1, Rec2, {u"3日"_qs, u"雜支"_qs, u"们 😀"_qs, u"1"_qs, QString()}}
        << int(FileError::Kind::NotRepresentable);

    // A line with a field missing shifts the next line's day into the trailing fields, which a rewrite would drop.
    QTest::newRow("a line with a field missing")
        << Cp950(u"\"1日\",\"餐費\",\"早餐, 豆漿\",\"40\",\"\",\"12\",\"12\"\r\n"_qs + Line2)
        << QList<QStringList>{Rec1, {u"交通"_qs, u"捷運 €"_qs, u"15.5"_qs, u"月票"_qs, u"12"_qs}}
        << int(FileError::Kind::UnknownContent);
}

void ForeignFilesTest::readAndChangedWithoutLoss() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, records);
    QFETCH(int, rewriteRefused);
    const ExpenseRecord added = FromMain({u"3日"_qs, u"書籍"_qs, u"許功蓋"_qs, u"250"_qs, u"新"_qs});

    for (const QString& operation : {u"append"_qs, u"rewrite"_qs, u"delete"_qs}) {
        TestContext t;
        t.writeBytes(MonthName, bytes);
        RecordStore store(t.folder());
        FileError error;
        const QList<ExpenseRecord> read = store.ReadMonth(Year, Month, &error);
        QVERIFY(error.ok());
        QCOMPARE(Main(read), records);

        QList<QStringList> expected = records;
        if (operation == u"append") {
            error = store.AppendRecord(Year, Month, added);
            expected.append(Main({added}));
        } else if (operation == u"rewrite") {
            QList<ExpenseRecord> changed = read;
            changed[0].content = u"改過"_qs;
            error = store.RewriteMonth(Year, Month, changed);
            expected[0][2] = u"改過"_qs;
        } else {
            error = store.DeleteRecordAt(Year, Month, 0);
            expected.removeFirst();
        }
        const bool refused = operation != u"append" && rewriteRefused != int(FileError::Kind::None);
        if (refused) {
            QCOMPARE(int(error.kind), rewriteRefused);
            QVERIFY(!error.message.isEmpty());
            QCOMPARE(t.readBytes(MonthName), bytes);
        } else {
            QVERIFY2(error.ok(), qPrintable(operation + u": "_qs + error.message));
            if (operation == u"append")
                QVERIFY(t.readBytes(MonthName).startsWith(bytes)); // what the file held stays as it was
            // The shifted reading goes on into the added line; only the other files read back record for record.
            if (rewriteRefused != int(FileError::Kind::UnknownContent))
                QCOMPARE(Main(store.ReadMonth(Year, Month)), expected);
        }
        // A whole rewrite stores the program's own form: code page 950, no mark.
        if (operation != u"append" && !refused)
            QCOMPARE(int(DetectDataFileEncoding(t.readBytes(MonthName))), int(DataFileEncoding::Cp950));
        // An append keeps the file in the encoding it was saved in.
        if (operation == u"append")
            QCOMPARE(int(DetectDataFileEncoding(t.readBytes(MonthName))), int(DetectDataFileEncoding(bytes)));
    }
}

#include "foreign_files_test.moc"

int RunForeignFilesTests(int argc, char** argv) {
    ForeignFilesTest test;
    return QTest::qExec(&test, argc, argv);
}
