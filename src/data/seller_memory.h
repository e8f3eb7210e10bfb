#pragma once

#include "file_error.h"
#include "files.h"

#include <QHash>
#include <QString>
#include <QStringList>

// What the user chose for a seller the last time invoices were imported, so that the next month's invoices of the
// same shop come preset: the category, and the description when the user gave one instead of the name offered.
// Kept in "<folder>/設定/發票商店分類.txt": UTF-8 without a mark, one seller a line,
// "<seller's short name><TAB><category>[<TAB><description>]" and LF (the category may be empty when only a
// description is kept; files of two fields, as earlier versions wrote them, read as they are). A later line for the
// same seller wins for each field it gives; a line without a tab is skipped. A file of our own, read only by the
// import.
class SellerMemory {
public:
    static QString filePath(const QString& programFolder);

    // A missing file is an empty memory and no error.
    static SellerMemory load(const QString& programFolder, FileError* error = nullptr);

    QString categoryOf(const QString& seller) const { return m_entries.value(seller).category; }
    QString descriptionOf(const QString& seller) const { return m_entries.value(seller).description; }
    // An empty category or description leaves what was kept.
    void remember(const QString& seller, const QString& category);
    void rememberDescription(const QString& seller, const QString& description);
    qsizetype size() const { return m_entries.size(); }

    // Writes the whole file atomically, creating the settings folder when it is missing.
    FileError save(const QString& programFolder, const FileFaults& faults = NoFileFaults()) const;

    static SellerMemory parse(const QByteArray& bytes);
    QByteArray bytes() const;

private:
    struct Entry {
        QString category;
        QString description;
    };
    Entry* entry(const QString& seller);

    QHash<QString, Entry> m_entries;
    QStringList m_order; // sellers in the order first remembered, so that the file keeps its order
};
