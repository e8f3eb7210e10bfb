/*
 * Keeps a category and a description for each seller and turns them into tab-separated lines and
 * back. Loading passes the fields of each line through the same two setters that take new choices,
 * so text from the file is cleaned just as new text is. Entries are created in one place, which
 * keeps the hash and the order list in step; writing follows the order list.
 */
#include "seller_memory.h"

#include "settings.h"

namespace {

// A tab or a line break inside a name would break the line apart.
QString Clean(const QString& text) {
    QString clean = text;
    for (QChar& c : clean)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return clean.trimmed();
}

} // namespace

QString SellerMemory::filePath(const QString& programFolder) {
    return SettingsFolderPath(programFolder) + QStringLiteral("/發票商店分類.txt");
}

SellerMemory SellerMemory::load(const QString& programFolder, FileError* error) {
    return parse(ReadWholeFile(filePath(programFolder), error));
}

SellerMemory SellerMemory::parse(const QByteArray& bytes) {
    SellerMemory memory;
    const QString text = QString::fromUtf8(bytes);
    // The LF that ends the last line leaves an empty piece behind it, which has one field and is
    // skipped below.
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QList<QStringView> fields = line.split(u'\t');
        if (fields.size() < 2 || fields[0].isEmpty())
            continue;
        const QString seller = fields[0].toString();
        memory.remember(seller, fields[1].toString());
        if (fields.size() > 2)
            memory.rememberDescription(seller, fields[2].toString());
    }
    return memory;
}

// Finds the entry or makes an empty one; null when the name is blank after cleaning. The pointer
// leads into the hash, so use it before another entry is made.
SellerMemory::Entry* SellerMemory::entry(const QString& seller) {
    const QString key = Clean(seller);
    if (key.isEmpty())
        return nullptr;
    if (!m_entries.contains(key))
        m_order.append(key);
    return &m_entries[key];
}

void SellerMemory::remember(const QString& seller, const QString& category) {
    const QString value = Clean(category);
    if (value.isEmpty())
        return;
    if (Entry* kept = entry(seller))
        kept->category = value;
}

void SellerMemory::rememberDescription(const QString& seller, const QString& description) {
    const QString value = Clean(description);
    if (value.isEmpty())
        return;
    if (Entry* kept = entry(seller))
        kept->description = value;
}

QByteArray SellerMemory::bytes() const {
    QString text;
    for (const QString& seller : m_order) {
        const Entry& kept = m_entries[seller];
        // The tab stands even without a category: "Shop" with only the description "Lunch" becomes
        // the name, two tabs and Lunch, so that parse finds it in field 2.
        text += seller + u'\t' + kept.category;
        if (!kept.description.isEmpty())
            text += u'\t' + kept.description;
        text += u'\n';
    }
    return text.toUtf8();
}

FileError SellerMemory::save(const QString& programFolder, const FileFaults& faults) const {
    if (!MakeFolder(SettingsFolderPath(programFolder)))
        return FileError::make(FileError::Kind::CannotWrite, filePath(programFolder));
    return WriteWholeFile(filePath(programFolder), bytes(), faults);
}
