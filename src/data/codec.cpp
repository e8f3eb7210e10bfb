#include "codec.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace {

// ICU's Windows table. "cp950" would be IBM-950, which lacks the euro.
constexpr const char* CodePageName = "windows-950";

// What the code page does with each UTF-16 code unit: its byte count, or 0 when it cannot hold the character.
// Built once from the converter itself, so that widths and the refusal of text always agree with what a write
// would produce, and DisplayWidth costs a table look-up per character instead of a converter call per cell.
struct CodeUnitTable {
    std::array<std::uint8_t, 0x10000> bytes{};
    // The reverse for decoding: the character of each pair (lead << 8 | trail), 0 for a pair that the converter
    // must judge itself (invalid, or a one-way mapping). Decoding by table is several times quicker than the
    // converter, and whole months are decoded at every reading.
    std::array<char16_t, 0x10000> pairs{};
    bool tableDecodes = false;

    CodeUnitTable() {
        // Every character followed by a line feed, which is never part of a pair: the converter writes nothing
        // at all for some characters (format characters it ignores), so the output is walked segment by segment.
        QString all;
        all.reserve(2 * 0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            all.append(QChar(char16_t(c >= 0xD800 && c < 0xE000 ? u'?' : c)));
            all.append(u'\n');
        }
        QStringEncoder encoder(CodePageName, QStringConverter::Flag::Stateless);
        const QByteArray out = encoder(all);
        bool walked = true;
        qsizetype at = 0;
        for (char32_t c = 0; c < 0x10000 && walked; ++c) {
            qsizetype end = at;
            if (c == u'\n')
                ++end; // the character itself
            while (end < out.size() && out[end] != '\n')
                ++end;
            if (end >= out.size()) {
                walked = false;
                break;
            }
            const qsizetype length = end - at;
            const auto lead = length > 0 ? std::uint8_t(out[at]) : 0;
            if (length == 0 || (length == 1 && lead == '?' && c != u'?')) {
                bytes[c] = 0; // a '?' in its place, or nothing
            } else if (length == 1) {
                bytes[c] = 1;
            } else if (length == 2 && lead >= 0x81 && lead <= 0xFE) {
                bytes[c] = 2;
                pairs[std::size_t(lead) << 8 | std::uint8_t(out[at + 1])] = char16_t(c);
            } else {
                walked = false;
            }
            at = end + 1;
        }
        if (!walked || at != out.size()) {
            pairs.fill(0);
            buildOneByOne();
        } else {
            checkPairsAgainstDecoder();
        }
        for (char32_t c = 0xD800; c < 0xE000; ++c)
            bytes[c] = 0; // surrogates: a pair is one character outside the page, a lone one is no character
    }

    // Every pair in the table must decode to its character through the converter, and the single bytes below 80
    // to themselves; a pair that does not is left to the converter.
    void checkPairsAgainstDecoder() {
        QByteArray all;
        QList<std::size_t> keys;
        for (std::size_t key = 0; key < pairs.size(); ++key) {
            if (pairs[key] != 0) {
                keys.append(key);
                all.append(char(key >> 8));
                all.append(char(key & 0xFF));
            }
        }
        for (int b = 0; b < 0x80; ++b)
            all.append(char(b));
        QStringDecoder decoder(CodePageName, QStringConverter::Flag::Stateless);
        const QString text = decoder(all);
        if (text.size() != keys.size() + 0x80) {
            pairs.fill(0);
            return;
        }
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (text[i].unicode() != pairs[keys[i]])
                pairs[keys[i]] = 0;
        }
        bool ascii = true;
        for (int b = 0; b < 0x80; ++b)
            ascii = ascii && text[keys.size() + b].unicode() == b;
        tableDecodes = ascii;
    }

    // Slow but sure, for a converter whose output cannot be walked as above.
    void buildOneByOne() {
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            QStringEncoder encoder(CodePageName);
            const QChar ch{char16_t(c)};
            const QByteArray out = encoder(QStringView(&ch, 1));
            bytes[c] = encoder.hasError() ? 0 : std::uint8_t(out.size());
        }
    }
};

const CodeUnitTable& Table() {
    static const CodeUnitTable table;
    return table;
}

// Whether the bytes end in the first half of a pair. The converter keeps such a byte for a next call that never
// comes, and a cut-off file would lose it without a trace. Bytes below 40 are never part of a pair, so the walk
// starts after the last of them.
bool EndsInLeadByte(QByteArrayView bytes) {
    qsizetype at = bytes.size();
    while (at > 0 && std::uint8_t(bytes[at - 1]) >= 0x40)
        --at;
    bool lead = false;
    for (; at < bytes.size(); ++at) {
        const auto b = std::uint8_t(bytes[at]);
        if (lead)
            lead = false;
        else
            lead = b >= 0x81 && b <= 0xFE;
    }
    return lead;
}

// Decodes by the table; false when a byte sequence needs the converter's judgement.
bool DecodeByTable(QByteArrayView bytes, QString* out) {
    const CodeUnitTable& table = Table();
    if (!table.tableDecodes)
        return false;
    // Short texts (fields) go through the stack, so that the string is allocated once at its size.
    char16_t local[64];
    const bool small = bytes.size() <= qsizetype(std::size(local));
    if (!small)
        out->resize(bytes.size()); // never more characters than bytes
    char16_t* const begin = small ? local : reinterpret_cast<char16_t*>(out->data());
    char16_t* o = begin;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const std::uint8_t b = *p;
        if (b < 0x80) {
            *o++ = b;
            ++p;
            continue;
        }
        if (p + 1 < end) {
            const char16_t c = table.pairs[std::size_t(b) << 8 | p[1]];
            if (c != 0) {
                *o++ = c;
                p += 2;
                continue;
            }
        }
        return false;
    }
    if (small)
        *out = QString(reinterpret_cast<const QChar*>(local), o - begin);
    else
        out->truncate(o - begin);
    return true;
}

} // namespace

bool EncodeCp950(QStringView text, QByteArray* out) {
    if (!IsCp950Text(text))
        return false;
    QStringEncoder encoder(CodePageName, QStringConverter::Flag::Stateless);
    *out = encoder(text);
    return !encoder.hasError();
}

QByteArray EncodeCp950Lossy(QStringView text) {
    QStringEncoder encoder(CodePageName, QStringConverter::Flag::Stateless);
    // The converter keeps a high surrogate at the very end for a next call and would drop it.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        return encoder(text.chopped(1)) + '?';
    return encoder(text);
}

QString DecodeCp950(QByteArrayView bytes, bool* undecodable) {
    // Stateless: a lead byte at the very end (a cut-off file) becomes U+FFFD instead of vanishing as a byte
    // "waiting" for a next call that never comes.
    QString text;
    if (DecodeByTable(bytes, &text))
        return text;
    QStringDecoder decoder(CodePageName, QStringConverter::Flag::Stateless);
    text = decoder(bytes);
    const bool cutOff = EndsInLeadByte(bytes);
    if (cutOff)
        text += QChar::ReplacementCharacter;
    if (undecodable && (cutOff || decoder.hasError()))
        *undecodable = true;
    return text;
}

void AppendCp950(QByteArrayView bytes, QString& text, bool* undecodable) {
    const qsizetype at = text.size();
    const CodeUnitTable& table = Table();
    if (table.tableDecodes) {
        // Never more characters than bytes; the room grows as an append's would.
        if (at + bytes.size() > text.capacity())
            text.reserve(std::max(2 * text.capacity(), at + bytes.size()));
        text.resize(at + bytes.size());
        char16_t* o = reinterpret_cast<char16_t*>(text.data()) + at;
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const auto* const end = p + bytes.size();
        bool decoded = true;
        while (p < end) {
            const std::uint8_t b = *p;
            if (b < 0x80) {
                *o++ = b;
                ++p;
                continue;
            }
            const char16_t c = p + 1 < end ? table.pairs[std::size_t(b) << 8 | p[1]] : char16_t(0);
            if (c == 0) {
                decoded = false;
                break;
            }
            *o++ = c;
            p += 2;
        }
        if (decoded) {
            text.resize(o - reinterpret_cast<const char16_t*>(text.constData()));
            return;
        }
        text.resize(at);
    }
    text.append(DecodeCp950(bytes, undecodable));
}

namespace {

enum class Utf8Check { AsciiOnly, Valid, Invalid };

// Strict UTF-8 (no overlong forms, no surrogates, nothing beyond U+10FFFF). Stops at the first bad byte, which in
// a file of code page 950 is almost always its first Chinese character, so the check costs next to nothing there.
Utf8Check CheckUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const qsizetype n = bytes.size();
    bool beyondAscii = false;
    for (qsizetype i = 0; i < n;) {
        const std::uint8_t b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        beyondAscii = true;
        int length = 0;
        std::uint8_t low = 0x80, high = 0xBF; // the allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        } else {
            return Utf8Check::Invalid;
        }
        if (i + length > n || p[i + 1] < low || p[i + 1] > high)
            return Utf8Check::Invalid;
        for (int k = 2; k < length; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return Utf8Check::Invalid;
        }
        i += length;
    }
    return beyondAscii ? Utf8Check::Valid : Utf8Check::AsciiOnly;
}

bool IsValidCp950(QByteArrayView bytes) {
    QStringDecoder decoder(CodePageName, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError() && !EndsInLeadByte(bytes);
}

} // namespace

DataFileEncoding DetectDataFileEncoding(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return DataFileEncoding::Utf8WithMark;
    if (bytes.startsWith("\xFF\xFE"))
        return DataFileEncoding::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return DataFileEncoding::Utf16BE;
    if (CheckUtf8(bytes) == Utf8Check::Valid && !IsValidCp950(bytes))
        return DataFileEncoding::Utf8;
    return DataFileEncoding::Cp950;
}

QString DecodeDataFile(QByteArrayView bytes, bool* undecodable) {
    const DataFileEncoding encoding = DetectDataFileEncoding(bytes);
    switch (encoding) {
    case DataFileEncoding::Cp950:
        break;
    case DataFileEncoding::Utf8:
        return QString::fromUtf8(bytes); // valid, or it would not have been taken for UTF-8
    case DataFileEncoding::Utf8WithMark: {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = decoder(bytes.sliced(3));
        if (undecodable && decoder.hasError())
            *undecodable = true;
        return text;
    }
    case DataFileEncoding::Utf16LE:
    case DataFileEncoding::Utf16BE: {
        QStringDecoder decoder(encoding == DataFileEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                                     : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        const QByteArrayView units = bytes.sliced(2);
        QString text = decoder(units); // a cut-off last unit becomes U+FFFD, without an error
        if (undecodable && (decoder.hasError() || units.size() % 2 != 0))
            *undecodable = true;
        return text;
    }
    }
    return DecodeCp950(bytes, undecodable);
}

bool EncodeForDataFile(QStringView text, DataFileEncoding encoding, QByteArray* out) {
    switch (encoding) {
    case DataFileEncoding::Cp950:
        break;
    case DataFileEncoding::Utf8:
    case DataFileEncoding::Utf8WithMark:
        *out = text.toUtf8();
        return true;
    case DataFileEncoding::Utf16LE:
    case DataFileEncoding::Utf16BE: {
        QStringEncoder encoder(encoding == DataFileEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                                     : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        *out = encoder(text);
        return true;
    }
    }
    return EncodeCp950(text, out);
}

bool IsCp950Text(QStringView text) {
    const auto& table = Table().bytes;
    for (QChar ch : text) {
        if (table[ch.unicode()] == 0)
            return false;
    }
    return true;
}

int DisplayWidth(QStringView text) {
    const auto* table = Table().bytes.data();
    int width = 0;
    const qsizetype n = text.size();
    // Plain code units: a list line may be megabytes long, and a call per character shows in an unoptimised build.
    const char16_t* p = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u < 0x80) {
            ++width;
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            ++i; // a character beyond the page's reach: one '?'
            ++width;
            continue;
        }
        const std::uint8_t b = table[u];
        width += b == 0 ? 1 : b;
    }
    return width;
}

QString FirstNonCp950Character(QStringView text) {
    const auto& table = Table().bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (table[u] != 0)
            continue;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            return text.sliced(i, 2).toString();
        return text.sliced(i, 1).toString();
    }
    return {};
}
