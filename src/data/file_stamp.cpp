#include "file_stamp.h"

#include <QCryptographicHash>
#include <QFileInfo>

FileStamp FileStamp::of(const QString& path, const QByteArray& bytes) {
    FileStamp stamp;
    stamp.taken = true;
    const QFileInfo info(path);
    stamp.exists = info.exists() || !bytes.isEmpty();
    stamp.size = bytes.size();
    if (stamp.exists)
        stamp.modified = info.lastModified().toUTC();
    stamp.hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return stamp;
}
