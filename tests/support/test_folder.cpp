/*
 * Reads and writes fixture files below a temporary folder, and ends the test program at once when
 * a fixture cannot be made.
 */
#include "test_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

void TestFolder::writeBytes(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    // Lets a name contain subfolders.
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path(name)));
}

QByteArray TestFolder::readBytes(const QString& name) const {
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TestFolder::exists(const QString& name) const {
    return QFileInfo::exists(path(name));
}

QByteArray Cp950(const QString& text) {
    QStringEncoder encoder("windows-950");
    // Assigning to a QByteArray runs the conversion; hasError() says nothing about the text before
    // that.
    QByteArray bytes = encoder(text);
    if (encoder.hasError())
        qFatal("fixture text outside code page 950");
    return bytes;
}
