#pragma once

#include "codec.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

// The reading rule of every data file, one field at a time, as views into the text (no copies).
//
// Fields are separated by commas and line ends (CR LF, a lone CR or a lone LF: files edited elsewhere may have
// any). A field that begins with a double quote runs to the next double quote, across commas and line ends, and
// whatever stands between its closing quote and the next separator is dropped; an unbalanced quote runs to the
// end of the text. An unquoted field runs to the next separator and loses the blanks (spaces, tabs) around it.
// A comma always ends a field, so "a," at the end of a line gives "a" and an empty field; a line end directly
// after another (a blank line) separates nothing and is skipped.
//
// It reads decoded text (QStringView) or the code-page-950 bytes themselves (QByteArrayView): quotes, commas,
// blanks and line ends are all below 40, where no byte of a two-byte character ever lies, so both split alike.
template <typename View> class BasicFieldReader {
public:
    using ViewType = View;

    explicit BasicFieldReader(View text) : m_text(text) {}

    // The next field, or false at the end of the text.
    bool next(View* field) {
        const qsizetype size = m_text.size();
        for (;;) {
            while (m_at < size && isBlank(at(m_at)))
                ++m_at;
            if (m_at >= size) {
                if (!m_fieldPending)
                    return false;
                m_fieldPending = false;
                *field = {};
                return true;
            }
            const char16_t c = at(m_at);
            if (!isLineEnd(c))
                break;
            if (m_fieldPending) {
                m_fieldPending = false;
                *field = {};
                m_at += (c == u'\r' && m_at + 1 < size && at(m_at + 1) == u'\n') ? 2 : 1;
                return true;
            }
            ++m_at; // a blank line, or the LF of a CR LF
        }

        if (at(m_at) == u'"') {
            const qsizetype start = m_at + 1;
            qsizetype end = start; // fields are short: a plain loop beats a call into a vectorised search
            while (end < size && at(end) != u'"')
                ++end;
            *field = m_text.sliced(start, end - start);
            m_at = std::min(end + 1, size);
            while (m_at < size && !isSeparator(at(m_at)))
                ++m_at;
        } else {
            const qsizetype start = m_at;
            while (m_at < size && !isSeparator(at(m_at)))
                ++m_at;
            qsizetype end = m_at;
            while (end > start && isBlank(at(end - 1)))
                --end;
            *field = m_text.sliced(start, end - start);
        }

        m_fieldPending = false;
        if (m_at < size) {
            const char16_t c = at(m_at);
            if (c == u',') {
                m_fieldPending = true;
                ++m_at;
            } else if (c == u'\r') {
                m_at += (m_at + 1 < size && at(m_at + 1) == u'\n') ? 2 : 1;
            } else {
                ++m_at;
            }
        }
        return true;
    }

private:
    static bool isLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }
    static bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }
    static bool isSeparator(char16_t c) { return c == u',' || c == u'\r' || c == u'\n'; }

    char16_t at(qsizetype i) const {
        if constexpr (std::is_same_v<View, QStringView>)
            return m_text[i].unicode();
        else
            return char16_t(std::uint8_t(m_text[i]));
    }

    View m_text;
    qsizetype m_at = 0;
    bool m_fieldPending = false; // a comma was read: a field follows even if the line or the text ends
};

using FieldReader = BasicFieldReader<QStringView>;
using ByteFieldReader = BasicFieldReader<QByteArrayView>;

// Hands out one shared string for fields that repeat: a month repeats its days, categories and many descriptions
// and amounts thousands of times, and sharing them saves a decode and an allocation per field and most of the
// memory. A direct-mapped cache keyed by the field's bytes: a field that misses simply takes its slot.
class FieldTextCache {
public:
    FieldTextCache() : m_slots(std::make_unique<std::array<Slot, Slots>>()) {}

    QString get(QByteArrayView bytes) {
        if (bytes.isEmpty())
            return {};
        if (bytes.size() >= qsizetype(sizeof(Key))) // long texts rarely repeat
            return DecodeCp950(bytes, &m_undecodable);
        // The key is the length and the bytes, zero-padded, compared as three words.
        Key key{};
        auto* keyBytes = reinterpret_cast<unsigned char*>(key.words);
        keyBytes[0] = std::uint8_t(bytes.size());
        std::uint32_t hash = 2166136261u; // FNV-1a: cheap for a few bytes, and spreads them well enough
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto b = std::uint8_t(bytes[i]);
            keyBytes[i + 1] = b;
            hash = (hash ^ b) * 16777619u;
        }
        Slot& slot = (*m_slots)[(hash ^ (hash >> 15)) & (Slots - 1)];
        if (slot.key.words[0] != key.words[0] || slot.key.words[1] != key.words[1] ||
            slot.key.words[2] != key.words[2]) {
            slot.key = key;
            slot.text = DecodeCp950(bytes, &m_undecodable);
        }
        return slot.text;
    }

    // Whether some field handed out so far held bytes that could not be decoded (they stand as U+FFFD).
    bool undecodable() const { return m_undecodable; }

private:
    struct Key {
        std::uint64_t words[3];
    };
    struct Slot {
        Key key{};
        QString text;
    };
    static constexpr std::size_t Slots = 4096;
    std::unique_ptr<std::array<Slot, Slots>> m_slots;
    bool m_undecodable = false;
};
