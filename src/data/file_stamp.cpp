#include "file_stamp.h"

#include "content_hash.h"
#include "files.h"

#include <QFileInfo>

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
