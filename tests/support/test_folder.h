#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A program folder in a fresh temporary directory, for tests of the rules that need no window.
class TestFolder {
public:
    QString folder() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    void writeBytes(const QString& name, const QByteArray& bytes) const;
    QByteArray readBytes(const QString& name) const;
    bool exists(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// Code page 950 bytes of a text, by the platform's own converter: fixtures state their bytes independently of the
// code under test.
QByteArray Cp950(const QString& text);
