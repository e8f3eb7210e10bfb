/*
 * Converts between the UTF-8 text file and a seller-to-category map. Parsed lines and new choices
 * both enter through remember, which cleans them, so whatever bytes writes out can be split again
 * by parse.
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
    // A name of nothing but blanks, tabs or breaks ends up empty here, which remember then
    // refuses.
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
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype tab = line.indexOf(u'\t');
        // -1 means no tab, 0 an empty seller.
        if (tab <= 0)
            continue;
        // The first tab splits the line; any further tab lands in the category and becomes a
        // space.
        memory.remember(line.left(tab).toString(), line.mid(tab + 1).toString());
    }
    return memory;
}

void SellerMemory::remember(const QString& seller, const QString& category) {
    const QString key = Clean(seller);
    const QString value = Clean(category);
    if (key.isEmpty() || value.isEmpty())
        return;
    // Tested before the insert below, which would make every key look known; a repeated seller
    // keeps its place and gets one line.
    if (!m_categories.contains(key))
        m_order.append(key);
    m_categories.insert(key, value);
}

QByteArray SellerMemory::bytes() const {
    QString text;
    for (const QString& seller : m_order)
        text += seller + u'\t' + m_categories.value(seller) + u'\n';
    return text.toUtf8();
}

FileError SellerMemory::save(const QString& programFolder, const FileFaults& faults) const {
    if (!MakeFolder(SettingsFolderPath(programFolder)))
        return FileError::make(FileError::Kind::CannotWrite, filePath(programFolder));
    return WriteWholeFile(filePath(programFolder), bytes(), faults);
}
