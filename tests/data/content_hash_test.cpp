// The hash behind the file stamps: every small change of the bytes changes it, and the machine's own (vector) path
// gives the value of the portable one.
#include "content_hash.h"
#include "file_stamp.h"

#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <utility>

namespace {

QByteArray RandomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

QByteArray Flipped(QByteArray bytes, qsizetype at, int bit) {
    bytes[at] = char(bytes[at] ^ (1 << bit));
    return bytes;
}

QByteArray Swapped(QByteArray bytes, qsizetype i, qsizetype j) {
    std::swap(bytes[i], bytes[j]);
    return bytes;
}

// Two bytes `apart` that differ, from `from` on, swapped.
QByteArray DifferentSwapped(const QByteArray& bytes, qsizetype from, qsizetype apart) {
    qsizetype i = from;
    while (i + apart < bytes.size() - 1 && bytes[i] == bytes[i + apart])
        ++i;
    return Swapped(bytes, i, i + apart);
}

QByteArray Inserted(QByteArray bytes, qsizetype at, char c) {
    return bytes.insert(at, c);
}

QByteArray Removed(QByteArray bytes, qsizetype at) {
    return bytes.remove(at, 1);
}

// The pieces of `length` at i and j (i + length <= j) change places.
QByteArray PiecesSwapped(const QByteArray& bytes, qsizetype i, qsizetype j, qsizetype length) {
    return bytes.left(i) + bytes.mid(j, length) + bytes.mid(i + length, j - i - length) + bytes.mid(i, length) +
           bytes.mid(j + length);
}

// The piece of `length` at `from` taken out and put back at the end.
QByteArray MovedToEnd(const QByteArray& bytes, qsizetype from, qsizetype length) {
    return bytes.left(from) + bytes.mid(from + length) + bytes.mid(from, length);
}

QString Hex(quint64 hash) {
    return QString::number(hash, 16);
}

} // namespace

class ContentHashTest : public QObject {
    Q_OBJECT
private slots:
    void smallChangesChangeTheStamp_data();
    void smallChangesChangeTheStamp();
    void nearbyContentsAllHashApart_data();
    void nearbyContentsAllHashApart();
    void twoBitChangesAllHashApart_data();
    void twoBitChangesAllHashApart();
    void machinePathMatchesPortable_data();
    void machinePathMatchesPortable();
    void twoRunsHashAsTheirJoin_data();
    void twoRunsHashAsTheirJoin();
};

void ContentHashTest::smallChangesChangeTheStamp_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Around the widths the hash works in: 4- and 8-byte reads, 16-byte pieces of short inputs, 64-byte stripes,
    // 1 KiB blocks, and many blocks (taken from four quarters in turn).
    const qsizetype sizes[] = {1,    2,    3,    4,    7,    8,    9,    15,   16,    17,        31,  32,
                               33,   63,   64,   65,   100,  127,  128,  129,  191,   192,       193, 1023,
                               1024, 1025, 1088, 2047, 2048, 2049, 2117, 5000, 12400, 65536 + 13};
    for (const qsizetype n : sizes) {
        const QByteArray b = RandomBytes(n, quint32(n));
        const qsizetype mid = n / 2;
        const auto row = [n](const char* change) -> QTestData& {
            return QTest::addRow("%lld bytes, %s", qlonglong(n), change);
        };
        row("first bit flipped") << b << Flipped(b, 0, 0);
        row("a middle bit flipped") << b << Flipped(b, mid, 3);
        row("a bit flipped three quarters in") << b << Flipped(b, 3 * n / 4, 5);
        row("last bit flipped") << b << Flipped(b, n - 1, 7);
        row("a byte put in front") << b << Inserted(b, 0, b[0]);
        row("a zero byte put in the middle") << b << Inserted(b, mid, '\0');
        row("the last byte doubled") << b << Inserted(b, n, b[n - 1]);
        row("a zero byte added") << b << Inserted(b, n, '\0');
        row("first byte taken out") << b << Removed(b, 0);
        row("a middle byte taken out") << b << Removed(b, mid);
        row("last byte taken out") << b << Removed(b, n - 1);
        if (n < 2)
            continue;
        row("first two different neighbours swapped") << b << DifferentSwapped(b, 0, 1);
        row("last two bytes swapped") << b << Swapped(b, n - 2, n - 1);
        // The same place in the next word, stripe and block.
        for (const qsizetype apart : {8, 64, 1024}) {
            if (n > apart)
                QTest::addRow("%lld bytes, two bytes %lld apart swapped", qlonglong(n), qlonglong(apart))
                    << b << DifferentSwapped(b, (n - apart) / 2, apart);
        }
        for (const qsizetype length : {16, 64, 1024}) {
            if (n >= 2 * length)
                QTest::addRow("%lld bytes, first two pieces of %lld swapped", qlonglong(n), qlonglong(length))
                    << b << PiecesSwapped(b, 0, length, length);
            if (n >= 3 * length)
                QTest::addRow("%lld bytes, the first and the last pieces of %lld swapped", qlonglong(n),
                              qlonglong(length))
                    << b << PiecesSwapped(b, 0, n - length, length);
        }
        if (n > 100)
            row("the first 100 bytes moved to the end") << b << MovedToEnd(b, 0, 100);
        if (n > 300)
            row("100 bytes from the middle moved to the end") << b << MovedToEnd(b, mid - 50, 100);
    }
    // Runs of one byte value, where every word and stripe looks the same.
    for (const qsizetype n : {0, 1, 7, 8, 64, 128, 129, 1024, 1025, 4096}) {
        for (const char c : {'\0', ' ', '\xFF'}) {
            const QByteArray b(n, c);
            QTest::addRow("%lld bytes of %02x, one more", qlonglong(n), quint8(c)) << b << QByteArray(n + 1, c);
            if (n > 0)
                QTest::addRow("%lld bytes of %02x, last bit flipped", qlonglong(n), quint8(c))
                    << b << Flipped(b, n - 1, 0);
        }
    }
}

void ContentHashTest::smallChangesChangeTheStamp() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QVERIFY(after != before);
    QVERIFY(ContentHash(before) != ContentHash(after));
    QVERIFY(!FileStamp::ofBytes(true, before).sameContent(FileStamp::ofBytes(true, after)));
}

void ContentHashTest::nearbyContentsAllHashApart_data() {
    QTest::addColumn<QByteArray>("bytes");
    for (qsizetype n = 0; n <= 140; ++n) {
        QTest::addRow("%lld random bytes", qlonglong(n)) << RandomBytes(n, quint32(1000 + n));
        QTest::addRow("%lld zero bytes", qlonglong(n)) << QByteArray(n, '\0');
    }
    for (const qsizetype n : {191, 192, 193, 1023, 1024, 1025, 1087, 1088, 1089, 2047, 2048, 2049})
        QTest::addRow("%lld random bytes", qlonglong(n)) << RandomBytes(n, quint32(1000 + n));
}

// Every content one small change away (a bit flipped, a byte taken out or put in, two neighbours swapped), and the
// bytes themselves: no two different ones share a hash.
void ContentHashTest::nearbyContentsAllHashApart() {
    QFETCH(QByteArray, bytes);
    QHash<quint64, QByteArray> seen;
    const auto check = [&seen](const QByteArray& content) {
        const quint64 hash = ContentHash(content);
        const auto found = seen.constFind(hash);
        if (found == seen.cend()) {
            seen.insert(hash, content);
            return true;
        }
        if (*found == content)
            return true;
        qWarning("%s and %s share the hash %s", found->toHex().constData(), content.toHex().constData(),
                 qPrintable(Hex(hash)));
        return false;
    };
    QVERIFY(check(bytes));
    const qsizetype n = bytes.size();
    for (qsizetype at = 0; at < n; ++at) {
        for (int bit = 0; bit < 8; ++bit)
            QVERIFY(check(Flipped(bytes, at, bit)));
        QVERIFY(check(Removed(bytes, at)));
        if (at + 1 < n)
            QVERIFY(check(Swapped(bytes, at, at + 1)));
    }
    for (qsizetype at = 0; at <= n; ++at) {
        QVERIFY(check(Inserted(bytes, at, '\0')));
        QVERIFY(check(Inserted(bytes, at, 'A')));
    }
}

void ContentHashTest::twoBitChangesAllHashApart_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("span"); // the bits changed lie at most this far apart
    QTest::newRow("64 zero bytes, any two bits") << QByteArray(64, '\0') << 512;
    QTest::newRow("64 random bytes, any two bits") << RandomBytes(64, 64) << 512;
    QTest::newRow("130 zero bytes, two bits up to 40 bytes apart") << QByteArray(130, '\0') << 320;
}

// The bytes, each bit of them flipped, and each two bits flipped: no two share a hash. Multiplies carry a change
// upwards only, so that a weak mix lets changes high in two words cancel each other.
void ContentHashTest::twoBitChangesAllHashApart() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, span);
    const int bits = int(bytes.size()) * 8;
    const auto flip = [&bytes](int bit) { bytes[bit / 8] = char(bytes[bit / 8] ^ (1 << (bit % 8))); };
    QHash<quint64, QPair<int, int>> seen; // the bits flipped, -1 for none
    seen.insert(ContentHash(bytes), {-1, -1});
    for (int i = 0; i < bits; ++i) {
        flip(i);
        for (int j = i; j < bits && j <= i + span; ++j) {
            if (j != i)
                flip(j);
            const quint64 hash = ContentHash(bytes);
            const auto found = seen.constFind(hash);
            if (found != seen.cend())
                QFAIL(qPrintable(u"bits %1 and %2 flipped share the hash %3 with bits %4 and %5"_qs.arg(i).arg(j).arg(
                    Hex(hash), QString::number(found->first), QString::number(found->second))));
            seen.insert(hash, {i, j});
            if (j != i)
                flip(j);
        }
        flip(i);
    }
}

void ContentHashTest::machinePathMatchesPortable_data() {
    QTest::addColumn<qsizetype>("first");
    QTest::addColumn<qsizetype>("last");
    QTest::addColumn<qsizetype>("step");
    QTest::newRow("short") << qsizetype(0) << qsizetype(140) << qsizetype(1);
    QTest::newRow("within a block") << qsizetype(141) << qsizetype(1100) << qsizetype(1);
    QTest::newRow("a few blocks") << qsizetype(1101) << qsizetype(5000) << qsizetype(7);
    QTest::newRow("many blocks") << qsizetype(64 * 1024 - 70) << qsizetype(64 * 1024 + 70) << qsizetype(5);
    QTest::newRow("a month") << qsizetype(5 * 1024 * 1024) << qsizetype(5 * 1024 * 1024 + 63) << qsizetype(21);
}

// At every address: the vector path loads 16 bytes at a time, aligned or not.
void ContentHashTest::machinePathMatchesPortable() {
    QFETCH(qsizetype, first);
    QFETCH(qsizetype, last);
    QFETCH(qsizetype, step);
    const QByteArray pool = RandomBytes(last + 16, quint32(last));
    for (qsizetype n = first; n <= last; n += step) {
        const QByteArray alone = pool.mid(3, n);
        const quint64 expected = PortableContentHash(alone);
        for (const qsizetype offset : {qsizetype(3), n % 16}) {
            const QByteArrayView view(pool.constData() + offset, n);
            const quint64 machine = ContentHash(view);
            const quint64 portable = PortableContentHash(view);
            QVERIFY2(machine == portable, qPrintable(u"%1 bytes at offset %2: %3 against %4"_qs.arg(n).arg(offset).arg(
                                              Hex(machine), Hex(portable))));
            if (offset == 3)
                QVERIFY2(ContentHash(alone) == machine && portable == expected,
                         qPrintable(u"%1 bytes: the hash depends on where they lie"_qs.arg(n)));
        }
    }
}

void ContentHashTest::twoRunsHashAsTheirJoin_data() {
    QTest::addColumn<qsizetype>("first");
    QTest::addColumn<qsizetype>("last");
    QTest::addColumn<qsizetype>("step");
    QTest::addColumn<qsizetype>("splitStep");
    QTest::newRow("short, every split") << qsizetype(0) << qsizetype(140) << qsizetype(1) << qsizetype(1);
    QTest::newRow("about a block") << qsizetype(1000) << qsizetype(1100) << qsizetype(3) << qsizetype(1);
    QTest::newRow("a few blocks") << qsizetype(4090) << qsizetype(4200) << qsizetype(11) << qsizetype(5);
    QTest::newRow("a month") << qsizetype(5 * 1024 * 1024 - 40) << qsizetype(5 * 1024 * 1024 + 40) << qsizetype(16)
                             << qsizetype(65521);
}

// A file written as the bytes around a line cut out of it is stamped from the two runs: the split may fall inside
// a block, a stripe, the short form or the last 64 bytes, and never changes the value.
void ContentHashTest::twoRunsHashAsTheirJoin() {
    QFETCH(qsizetype, first);
    QFETCH(qsizetype, last);
    QFETCH(qsizetype, step);
    QFETCH(qsizetype, splitStep);
    const QByteArray pool = RandomBytes(last, quint32(last + 1));
    for (qsizetype n = first; n <= last; n += step) {
        const QByteArrayView whole = QByteArrayView(pool).first(n);
        const quint64 expected = ContentHash(whole);
        QList<qsizetype> splits;
        for (qsizetype split = 0; split <= n; split += splitStep)
            splits.append(split);
        for (qsizetype nearEnd = std::max<qsizetype>(0, n - 70); nearEnd <= n; ++nearEnd)
            splits.append(nearEnd);
        for (const qsizetype split : splits) {
            const quint64 joined = ContentHash(whole.first(split), whole.sliced(split));
            QVERIFY2(joined == expected, qPrintable(u"%1 bytes split at %2: %3 against %4"_qs.arg(n).arg(split).arg(
                                             Hex(joined), Hex(expected))));
        }
    }
}

int RunContentHashTests(int argc, char** argv) {
    ContentHashTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "content_hash_test.moc"
