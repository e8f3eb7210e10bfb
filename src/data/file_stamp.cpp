#include "file_stamp.h"

#include "files.h"

#include <QFileInfo>

#include <cstring>

namespace {

// Four lanes of 8-byte words, each mixed by a multiply and a shift, joined at the end: about twice as fast as
// qHash over a month's megabytes. Any change of the bytes changes it, but by a chance of one in 2^64.
quint64 ContentHash(QByteArrayView bytes) {
    constexpr quint64 K[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                              0xD6E8FEB86659FD93ull};
    quint64 lanes[4] = {K[0], K[1], K[2], K[3]};
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    for (; at + 32 <= size; at += 32) {
        for (int k = 0; k < 4; ++k) {
            quint64 word;
            std::memcpy(&word, data + at + 8 * k, sizeof word);
            lanes[k] = (lanes[k] ^ word) * K[k];
            lanes[k] ^= lanes[k] >> 29;
        }
    }
    quint64 hash = quint64(size) * K[0];
    for (; at < size; ++at)
        hash = (hash ^ quint8(data[at])) * 0x100000001B3ull;
    for (int k = 0; k < 4; ++k) {
        hash ^= lanes[k] + K[k] + (hash << 6) + (hash >> 2);
        hash *= K[(k + 1) % 4];
        hash ^= hash >> 31;
    }
    return hash;
}

} // namespace

FileStamp FileStamp::of(const QString& path, const QByteArray& bytes) {
    QDateTime modified;
    const bool exists = LastWritten(path, &modified) || !bytes.isEmpty();
    FileStamp stamp = ofBytes(exists, bytes);
    stamp.modified = modified;
    return stamp;
}

FileStamp FileStamp::ofBytes(bool exists, QByteArrayView bytes) {
    FileStamp stamp;
    stamp.taken = true;
    stamp.exists = exists;
    stamp.size = bytes.size();
    // Every month shown is stamped as it is read, and every write stamps the file before and after: a cryptographic
    // hash cost as much as the reading itself (SHA-256 some 15 ms a megabyte here). A stamp only tells the bytes a
    // window read from a later change by another program, beside the size, so a fast 64-bit hash does.
    const quint64 hash = ContentHash(bytes);
    stamp.hash = QByteArray(reinterpret_cast<const char*>(&hash), sizeof hash);
    return stamp;
}

bool FileStamp::stillStands(const QString& path) const {
    if (!taken || !exists)
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.size() == size && info.lastModified().toUTC() == modified;
}
