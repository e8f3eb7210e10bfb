#pragma once

#include "file_error.h"
#include "files.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The category the user chose for a seller the last time invoices were imported, so that the next month's invoices
// of the same shop come preset. Kept in "<folder>/設定/發票商店分類.txt": UTF-8 without a mark, one seller a line,
// "<seller's short name><TAB><category>" and LF; a later line for the same seller wins, a line without a tab is
// skipped. A file of our own, read only by the import.
class SellerMemory {
public:
    static QString filePath(const QString& programFolder);

    // A missing file is an empty memory and no error.
    static SellerMemory load(const QString& programFolder, FileError* error = nullptr);

    QString categoryOf(const QString& seller) const { return m_categories.value(seller); }
    void remember(const QString& seller, const QString& category);
    qsizetype size() const { return m_categories.size(); }

    // Writes the whole file atomically, creating the settings folder when it is missing.
    FileError save(const QString& programFolder, const FileFaults& faults = NoFileFaults()) const;

    static SellerMemory parse(const QByteArray& bytes);
    QByteArray bytes() const;

private:
    QHash<QString, QString> m_categories;
    QStringList m_order; // sellers in the order first remembered, so that the file keeps its order
};
