/*
 * Tests how a settings record moves between memory and its file, and how the password held in one
 * of its fields is scrambled, hashed, checked and replaced. The file tests work in a fresh
 * TestContext folder and look at raw bytes as well as loaded fields, so an error shared by saving
 * and loading cannot cancel itself out. The password tests work on strings alone: Encode is
 * checked with a fixed shift for its exact result, then with a drawn one for range, length and the
 * way back.
 */
#include "settings.h"
#include "test_context.h"

#include <QDir>
#include <QTest>

namespace {

const QString SettingsName = QStringLiteral("設定/設定記錄.bat");

// Fills the record from the front and leaves the fields after the last value as they were made;
// values past the twelfth are dropped.
SettingsRecord Fields(const QStringList& values) {
    SettingsRecord record;
    for (int i = 0; i < values.size() && i < 12; ++i)
        record.fields[std::size_t(i)] = values[i];
    return record;
}

QStringList Values(const SettingsRecord& record) { return QStringList(record.fields.begin(), record.fields.end()); }

} // namespace

// Qt Test finds the slots by name through the moc data included at the end. A slot ending in _data
// fills the rows for its namesake, so the two must be renamed together.
class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void savesOneLineOfTwelveQuotedFields();
    void loadsGroupsOfTwelve_data();
    void loadsGroupsOfTwelve();
    void missingFileLeavesTheRecordAsItIs();
    void interruptedSaveKeepsTheOldFile_data();
    void interruptedSaveKeepsTheOldFile();
    void refusesFieldsThatCannotBeStored();

    void decodes_data();
    void decodes();
    void encodesWithTheGivenShift_data();
    void encodesWithTheGivenShift();
    void encodeDrawsAShiftAndDecodesBack_data();
    void encodeDrawsAShiftAndDecodesBack();

    void hashesAndVerifiesPasswords();
    void passwordToStore_data();
    void passwordToStore();
};

void SettingsTest::savesOneLineOfTwelveQuotedFields() {
    TestContext t;
    SettingsRecord record;
    record.UpdateMode() = u"0"_qs;
    record.ScrambledPassword() = u"41A2A3A4"_qs;
    record.fields[11] = u"30"_qs;
    // The folder is normally made at start; a save without it still lands.
    QVERIFY(!QDir(SettingsFolderPath(t.folder())).exists());
    QVERIFY(SaveSettings(t.folder(), record).ok());
    QCOMPARE(SettingsFilePath(t.folder()), t.path(SettingsName));
    QCOMPARE(t.readBytes(SettingsName), QByteArray("\"0\",\"41A2A3A4\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"30\"\r\n"));

    // A hash keeps its commas and dollar signs within the quotes and reads back whole.
    record.ScrambledPassword() = u"$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"_qs;
    record.fields[5] = u"中文"_qs;
    QVERIFY(SaveSettings(t.folder(), record).ok());
    SettingsRecord loaded;
    QVERIFY(LoadSettings(t.folder(), loaded).ok());
    QCOMPARE(Values(loaded), Values(record));
}

void SettingsTest::loadsGroupsOfTwelve_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fields");
    // A null QString equals an empty one, so the {} entries below match fields read as empty
    // quotes.
    const QStringList empty(12, QString());
    QTest::newRow("one line") << QByteArray("\"1\",\"41A2A3A4\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"30\"\r\n")
                              << QStringList{u"1"_qs, u"41A2A3A4"_qs, {}, {}, {}, {}, {}, {}, {}, {}, {}, u"30"_qs};
    QTest::newRow("the last of two groups wins")
        << QByteArray("\"0\",\"41A2A3A4\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"30\"\r\n"
                      "\"1\",\"\",\"a\",\"b\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"31\"\r\n")
        << QStringList{u"1"_qs, {}, u"a"_qs, u"b"_qs, {}, {}, {}, {}, {}, {}, {}, u"31"_qs};
    // Groups are laid over the same record in order. The second brings two fields, so 0 and
    // 41A2A3A4 give way to 2 and 5A, while the 30 of the first stays in the twelfth.
    QTest::newRow("a short last group fills what it has")
        << QByteArray("\"0\",\"41A2A3A4\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"30\"\r\n\"2\",\"5A\"\r\n")
        << QStringList{u"2"_qs, u"5A"_qs, {}, {}, {}, {}, {}, {}, {}, {}, {}, u"30"_qs};
    QTest::newRow("unquoted fields, line feeds only") << QByteArray(" 1 ,abc\n")
                                                      << QStringList{u"1"_qs, u"abc"_qs, {}, {}, {}, {}, {}, {}, {},
                                                                     {}, {}, {}};
    QTest::newRow("empty file") << QByteArray() << empty;
    // An unclosed quote and stray bytes still load without an error: FF becomes U+F8F8, and 81, a
    // first byte with nothing after it, U+FFFD.
    QTest::newRow("garbage") << QByteArray("\"\xFF\x81") << QStringList{u"\uF8F8\uFFFD"_qs, {}, {}, {}, {}, {}, {},
                                                                        {}, {}, {}, {}, {}};
}

void SettingsTest::loadsGroupsOfTwelve() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);
    TestContext t;
    t.writeBytes(SettingsName, bytes);
    SettingsRecord record;
    QVERIFY(LoadSettings(t.folder(), record).ok());
    QCOMPARE(Values(record), fields);
}

// A missing file counts as success. The record starts with values in it, because a load that reset
// the fields would go unnoticed on an empty one.
void SettingsTest::missingFileLeavesTheRecordAsItIs() {
    TestContext t;
    SettingsRecord record = Fields({u"1"_qs, u"x"_qs});
    QVERIFY(LoadSettings(t.folder(), record).ok());
    QCOMPARE(Values(record), Values(Fields({u"1"_qs, u"x"_qs})));
}

void SettingsTest::interruptedSaveKeepsTheOldFile_data() {
    QTest::addColumn<int>("fault");
    QTest::newRow("write fails") << int(FailingWrites::Step::Write);
    QTest::newRow("replace fails") << int(FailingWrites::Step::Replace);
}

void SettingsTest::interruptedSaveKeepsTheOldFile() {
    QFETCH(int, fault);
    TestContext t;
    const QByteArray old("\"0\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    t.writeBytes(SettingsName, old);
    const FileError error =
        SaveSettings(t.folder(), Fields({u"1"_qs, u"41A2"_qs}), FailingWrites(FailingWrites::Step(fault)));
    QVERIFY(!error.ok());
    QVERIFY(error.message.contains(u"設定記錄.bat"_qs));
    QCOMPARE(t.readBytes(SettingsName), old);
    // Hidden files are listed too, so a temporary file left behind by the failed save would show.
    QCOMPARE(QDir(SettingsFolderPath(t.folder())).entryList(QDir::Files | QDir::Hidden), QStringList{u"設定記錄.bat"_qs});
}

// A double quote would end its quoted field early, and code page 950 has no emoji. Both are
// refused with no settings file left behind.
void SettingsTest::refusesFieldsThatCannotBeStored() {
    TestContext t;
    QCOMPARE(SaveSettings(t.folder(), Fields({u"0"_qs, u"a\"b"_qs})).kind, FileError::Kind::NotRepresentable);
    QCOMPARE(SaveSettings(t.folder(), Fields({u"0"_qs, {}, u"😀"_qs})).kind, FileError::Kind::NotRepresentable);
    QVERIFY(!t.exists(SettingsName));
}

// The first two digits are the shift, and each later pair is a byte with the shift added: in
// 41A2A3A4, A2 - 41 = 61, which is a. Malformed text still yields a result.
void SettingsTest::decodes_data() {
    QTest::addColumn<QString>("scrambled");
    QTest::addColumn<QString>("text");
    QTest::newRow("abc") << u"41A2A3A4"_qs << u"abc"_qs;
    QTest::newRow("lower-case digits") << u"41a2a3a4"_qs << u"abc"_qs;
    // The pairs are half the remaining digits, with a half rounded to the even number: 5 digits
    // make 2 pairs, but 7 make 4.
    QTest::newRow("lone last digit dropped (5 / 2 rounds to 2)") << u"41A2A3A"_qs << u"ab"_qs;
    QTest::newRow("shift only") << u"41"_qs << QString();
    QTest::newRow("one digit after the shift (1 / 2 rounds to 0)") << u"41A"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("wrap-around: 22 under 5A is byte 200") << u"5AFE22"_qs << u"午"_qs;
    QTest::newRow("7 digits make 4 pairs, the last of one digit") << u"00616263A"_qs << u"abc\n"_qs;
    // A pair is read up to the first character that is no hex digit: 4G is 4, so 65 and 66 become
    // 61 and 62. G4 starts with none and counts as 0.
    QTest::newRow("a shift of 4G reads as 4") << u"4G6566"_qs << u"ab"_qs;
    QTest::newRow("a shift of G4 reads as 0") << u"G46162"_qs << u"ab"_qs;
    QTest::newRow("a pair of 6G reads as 6") << u"006G61"_qs << u"\u0006a"_qs;
}

void SettingsTest::decodes() {
    QFETCH(QString, scrambled);
    QFETCH(QString, text);
    QCOMPARE(Decode(scrambled), text);
}

void SettingsTest::encodesWithTheGivenShift_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("scrambled");
    QTest::newRow("abc under A") << u"abc"_qs << 65 << u"41A2A3A4"_qs;
    // 午 is A4 C8: C8 + 5A = 122, written as 22.
    QTest::newRow("wrap-around under Z") << u"午"_qs << 90 << u"5AFE22"_qs;
    // 書 is AE D1: AE + 5A = 108, written as 08.
    QTest::newRow("leading zero below 16") << u"書"_qs << 90 << u"5A082B"_qs;
    QTest::newRow("second byte 5C") << u"餐"_qs << 65 << u"41019D"_qs;
    // The emoji is two code units but becomes a single ?, and 3F + 41 = 80.
    QTest::newRow("a character the page lacks stands as ?") << u"a😀"_qs << 65 << u"41A280"_qs;
}

void SettingsTest::encodesWithTheGivenShift() {
    QFETCH(QString, text);
    QFETCH(int, shift);
    QFETCH(QString, scrambled);
    QCOMPARE(Encode(text, shift), scrambled);
}

void SettingsTest::encodeDrawsAShiftAndDecodesBack_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("latin") << u"Secret123"_qs;
    QTest::newRow("chinese") << u"我的密碼"_qs;
    QTest::newRow("one character") << u"x"_qs;
    QTest::newRow("5C and euro") << u"許功蓋€"_qs;
}

void SettingsTest::encodeDrawsAShiftAndDecodesBack() {
    QFETCH(QString, text);
    const QString first = Encode(text);
    // Two digits for the shift and two for each byte: x takes 4 characters, and 我的密碼, at two bytes
    // a character, takes 18.
    QCOMPARE(first.size(), 2 + 2 * Cp950(text).size());
    QVERIFY(first.size() >= 4 && first.size() % 2 == 0);
    QCOMPARE(Decode(first), text);
    QString other = first;
    // A draw may repeat the first of the 26 possible shifts, so one equal result proves nothing.
    // The loop draws until the text differs, at most 64 times, and checks each draw's range and
    // decoding.
    for (int attempt = 0; attempt < 64 && other == first; ++attempt) {
        other = Encode(text);
        bool ok = false;
        const int shift = other.left(2).toInt(&ok, 16);
        QVERIFY(ok && shift >= 65 && shift <= 90);
        QCOMPARE(Decode(other), text);
    }
    QVERIFY2(other != first, "the shift is drawn afresh at every call");
}

void SettingsTest::hashesAndVerifiesPasswords() {
    const QString hash = HashPassword(u"我的密碼1"_qs);
    QVERIFY(hash.startsWith(u"$argon2id$"_qs));
    QVERIFY(IsPasswordHash(hash));
    QVERIFY(HasPassword(hash));
    QVERIFY(VerifyPassword(hash, u"我的密碼1"_qs));
    QVERIFY(!VerifyPassword(hash, u"我的密碼"_qs));
    QVERIFY(!VerifyPassword(hash, QString()));
    QVERIFY(HashPassword(u"我的密碼1"_qs) != hash); // a fresh salt each time

    // The older scrambled form is still accepted, compared exactly.
    const QString scrambled = Encode(u"Abc"_qs);
    QVERIFY(!IsPasswordHash(scrambled));
    QVERIFY(HasPassword(scrambled));
    QVERIFY(VerifyPassword(scrambled, u"Abc"_qs));
    QVERIFY(!VerifyPassword(scrambled, u"abc"_qs));

    // No password: nothing matches, not even an empty box.
    for (const QString& none : {QString(), u"41"_qs, u"41A"_qs}) {
        // 41 and 41A are not empty but decode to an empty text, so the presence of a password
        // cannot be judged by the stored length.
        QVERIFY(!HasPassword(none));
        QVERIFY(!VerifyPassword(none, QString()));
    }
}

// Two empty-looking answers must be kept apart: Stored(QString()) is an empty text to store, which
// removes the password, while Stored() is no value at all, the answer when a new password cannot
// be hashed.
void SettingsTest::passwordToStore_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("maskUntouched");
    QTest::addColumn<bool>("hashWorks");
    QTest::addColumn<std::optional<QString>>("expected");

    const QString hash = u"$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"_qs;
    const QString older = Encode(u"Abc"_qs, 65);
    using Stored = std::optional<QString>;
    QTest::newRow("mask keeps a hash") << hash << PasswordMask << true << true << Stored(hash);
    QTest::newRow("mask keeps a hash, no hashing") << hash << PasswordMask << true << false << Stored(hash);
    // The older form can be decoded, so an untouched mask is enough to get a hash of Abc without
    // the user typing it again.
    QTest::newRow("mask turns the older form into a hash")
        << older << PasswordMask << true << true << Stored(u"hash of Abc"_qs);
    QTest::newRow("mask keeps the older form without a hash") << older << PasswordMask << true << false << Stored(older);
    // Typed by the user, the mask's text is a password like any other.
    QTest::newRow("typed stars") << hash << PasswordMask << false << true << Stored(u"hash of ********"_qs);
    QTest::newRow("mask text over no password") << QString() << PasswordMask << true << true
                                                << Stored(u"hash of ********"_qs);
    // Removing a password needs no hash, so it works with hashing down. In the next row the empty
    // box also wins over the mask flag.
    QTest::newRow("empty box removes it") << hash << QString() << false << false << Stored(QString());
    QTest::newRow("cleared mask removes it") << older << QString() << true << true << Stored(QString());
    QTest::newRow("new password") << hash << u"新密碼"_qs << false << true << Stored(u"hash of 新密碼"_qs);
    QTest::newRow("new password, no hashing") << hash << u"新密碼"_qs << false << false << Stored();
}

void SettingsTest::passwordToStore() {
    QFETCH(QString, stored);
    QFETCH(QString, box);
    QFETCH(bool, maskUntouched);
    QFETCH(bool, hashWorks);
    QFETCH(std::optional<QString>, expected);
    // A predictable hasher: its result names the text that was hashed, and an empty result tells
    // PasswordToStore that hashing failed.
    const auto hash = [hashWorks](const QString& password) {
        return hashWorks ? u"hash of "_qs + password : QString();
    };
    QCOMPARE(PasswordToStore(stored, box, maskUntouched, hash), expected);
}

int RunSettingsTests(int argc, char** argv) {
    SettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "settings_test.moc"
