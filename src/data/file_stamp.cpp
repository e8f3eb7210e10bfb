#include "file_stamp.h"

#include "content_hash.h"
#include "files.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

FileStamp FileStamp::of(const QString& path, QByteArrayView bytes) {
    return of(path, bytes, {});
}

FileStamp FileStamp::of(const QString& path, QByteArrayView first, QByteArrayView second) {
    QDateTime modified;
    const bool exists = LastWritten(path, &modified) || !first.isEmpty() || !second.isEmpty();
    FileStamp stamp = ofBytes(exists, first, second);
    stamp.modified = modified;
    return stamp;
}

FileStamp FileStamp::ofBytes(bool exists, QByteArrayView bytes, QByteArrayView more) {
    FileStamp stamp;
    stamp.taken = true;
    stamp.exists = exists;
    stamp.size = bytes.size() + more.size();
    // Every month shown is stamped as it is read, and every write stamps the file before and after: a cryptographic
    // hash cost as much as the reading itself (SHA-256 some 15 ms a megabyte here). A stamp only tells the bytes a
    // window read from a later change by another program, beside the size, so a fast 64-bit hash does.
    const quint64 hash = ContentHash(bytes, more);
    stamp.hash = QByteArray(reinterpret_cast<const char*>(&hash), sizeof hash);
    return stamp;
}

bool FileStamp::stillStands(const QString& path) const {
    if (!taken || !exists)
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.size() == size && info.lastModified().toUTC() == modified;
}

QByteArray FileEdit::afterBytes() const {
    if (!cut || !before)
        return after;
    QByteArray bytes;
    bytes.reserve(cut->head + cut->tail);
    return bytes.append(QByteArrayView(*before).first(cut->head)).append(QByteArrayView(*before).last(cut->tail));
}

namespace {

// A block at a time: memcmp goes through a month several times as fast as a loop over its bytes.
constexpr qsizetype CompareBlock = 4096;

} // namespace

qsizetype SharedStart(QByteArrayView a, QByteArrayView b) {
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype n = 0;
    while (n + CompareBlock <= shorter && std::memcmp(a.data() + n, b.data() + n, CompareBlock) == 0)
        n += CompareBlock;
    while (n < shorter && a[n] == b[n])
        ++n;
    return n;
}

qsizetype SharedEnd(QByteArrayView a, QByteArrayView b, qsizetype limit) {
    const char* endA = a.data() + a.size();
    const char* endB = b.data() + b.size();
    qsizetype n = 0;
    while (n + CompareBlock <= limit &&
           std::memcmp(endA - n - CompareBlock, endB - n - CompareBlock, CompareBlock) == 0)
        n += CompareBlock;
    while (n < limit && endA[-n - 1] == endB[-n - 1])
        ++n;
    return n;
}

FileEdit::Ends SharedEnds(QByteArrayView before, QByteArrayView after) {
    const qsizetype head = SharedStart(before, after);
    return {head, SharedEnd(before, after, std::min(before.size(), after.size()) - head)};
}
