#include "file_stamp.h"

#include "files.h"

#include <QCryptographicHash>

FileStamp FileStamp::of(const QString& path, const QByteArray& bytes) {
    FileStamp stamp;
    stamp.taken = true;
    stamp.exists = LastWritten(path, &stamp.modified) || !bytes.isEmpty();
    stamp.size = bytes.size();
    stamp.hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return stamp;
}
