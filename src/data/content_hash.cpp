#include "content_hash.h"

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Long inputs go through eight 64-bit accumulators, 64 bytes (a stripe) at a time: each word is mixed with a key by
// one 32×32→64 multiply of its halves, and also added as it is into another accumulator, so that a word whose half
// meets its key (a product of 0) still counts, and no change of one word can cancel out in one accumulator. SSE2
// makes two such products at once, and eight independent accumulators keep it busy. The keys slide by two words a
// stripe, so that a word counts differently in each of the 16 places of a 1 KiB block; after each block every
// accumulator is scrambled (a bijection), so that blocks count in the order they are taken. Short inputs are mixed
// whole by 64×64→128 multiplies. The keys are drawn from digits of pi.

namespace {

constexpr quint64 Avalanche(quint64 h) {
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

constexpr quint64 SplitMix(quint64& state) {
    state += 0x9E3779B97F4A7C15ull;
    return Avalanche(state);
}

template <std::size_t N> constexpr std::array<quint64, N> MakeKeys(quint64 seed) {
    std::array<quint64, N> keys{};
    for (quint64& key : keys)
        key = SplitMix(seed);
    return keys;
}

constexpr int Lanes = 8;
constexpr qsizetype StripeBytes = 8 * Lanes;
constexpr int BlockStripes = 16;
constexpr qsizetype BlockBytes = StripeBytes * BlockStripes;
constexpr qsizetype ShortMax = 128;
constexpr quint64 SizeFactor = 0x9E3779B97F4A7C15ull;
constexpr quint64 ScrambleFactor = 0x9E3779B1u; // odd, so that the multiply is a bijection

alignas(16) constexpr auto InitKeys = MakeKeys<Lanes>(0x243F6A8885A308D3ull);
alignas(16) constexpr auto StripeKeys = MakeKeys<2 * BlockStripes + Lanes - 2>(0x13198A2E03707344ull);
alignas(16) constexpr auto LastKeys = MakeKeys<Lanes>(0xA4093822299F31D0ull);
alignas(16) constexpr auto ScrambleKeys = MakeKeys<Lanes>(0x082EFA98EC4E6C89ull);
alignas(16) constexpr auto MergeKeys = MakeKeys<Lanes>(0x452821E638D01377ull);
constexpr auto ShortKeys = MakeKeys<2 * (ShortMax / 16) + 4>(0xBE5466CF34E90C6Cull);

quint64 Read64(const char* p) {
    quint64 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

quint32 Read32(const char* p) {
    quint32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The 128-bit product of a and b, its two halves folded into one.
template <bool Native> quint64 MulFold(quint64 a, quint64 b) {
#if defined(__SIZEOF_INT128__)
    if constexpr (Native) {
        const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
        return quint64(p) ^ quint64(p >> 64);
    }
#endif
    const quint64 aLo = a & 0xFFFFFFFFu, aHi = a >> 32, bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const quint64 ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const quint64 mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    const quint64 lo = (mid << 32) | (ll & 0xFFFFFFFFu);
    const quint64 hi = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
    return lo ^ hi;
}

template <bool Native> quint64 ShortHash(const char* p, qsizetype size) {
    const quint64 n = quint64(size);
    if (size > 16) {
        // 16-byte chunks from the front, and the last 16 bytes (which may overlap the chunk before).
        quint64 h = n * SizeFactor;
        const qsizetype chunks = (size - 1) / 16;
        for (qsizetype i = 0; i < chunks; ++i)
            h += MulFold<Native>(Read64(p + 16 * i) ^ ShortKeys[2 * i], Read64(p + 16 * i + 8) ^ ShortKeys[2 * i + 1]);
        h += MulFold<Native>(Read64(p + size - 16) ^ ShortKeys[2 * (ShortMax / 16)],
                             Read64(p + size - 8) ^ ShortKeys[2 * (ShortMax / 16) + 1]);
        return Avalanche(h);
    }
    constexpr std::size_t Small = 2 * (ShortMax / 16) + 2;
    if (size > 8) {
        const quint64 a = Read64(p) ^ ShortKeys[Small], b = Read64(p + size - 8) ^ ShortKeys[Small + 1];
        return Avalanche(n * SizeFactor + a + (b << 29 | b >> 35) + MulFold<Native>(a, b));
    }
    // Up to 8 bytes fit in one word, read from both ends (overlapping): for each size a bijection of it.
    quint64 v;
    if (size >= 4)
        v = quint64(Read32(p)) << 32 | Read32(p + size - 4);
    else if (size > 0)
        v = quint64(quint8(p[0])) | quint64(quint8(p[size / 2])) << 8 | quint64(quint8(p[size - 1])) << 16;
    else
        v = 0;
    return Avalanche((v ^ ShortKeys[Small]) + n * SizeFactor);
}

struct PortableLanes {
    quint64 acc[Lanes];

    PortableLanes() {
        for (int l = 0; l < Lanes; ++l)
            acc[l] = InitKeys[l];
    }
    void stripe(const char* p, const quint64* keys) {
        for (int l = 0; l < Lanes; ++l) {
            const quint64 word = Read64(p + 8 * l);
            const quint64 keyed = word ^ keys[l];
            acc[l] += (keyed & 0xFFFFFFFFu) * (keyed >> 32);
            acc[(l + 6) % Lanes] += word;
        }
    }
    void scramble() {
        for (int l = 0; l < Lanes; ++l)
            acc[l] = (acc[l] ^ (acc[l] >> 47) ^ ScrambleKeys[l]) * ScrambleFactor;
    }
    void store(quint64* out) const { std::memcpy(out, acc, sizeof acc); }
};

#if defined(__SSE2__)
// The same lanes two to a register: lane l's word goes into lane l + 6, its register's neighbour.
struct Sse2Lanes {
    __m128i acc[Lanes / 2];
    static __m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static __m128i loadAligned(const quint64* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }

    Sse2Lanes() {
        for (int j = 0; j < Lanes / 2; ++j)
            acc[j] = loadAligned(InitKeys.data() + 2 * j);
    }
    void stripe(const char* p, const quint64* keys) {
        for (int j = 0; j < Lanes / 2; ++j) {
            const __m128i words = load(p + 16 * j);
            const __m128i keyed = _mm_xor_si128(words, loadAligned(keys + 2 * j));
            const __m128i highs = _mm_shuffle_epi32(keyed, _MM_SHUFFLE(3, 3, 1, 1));
            acc[j] = _mm_add_epi64(acc[j], _mm_mul_epu32(keyed, highs));
            acc[(j + 3) % 4] = _mm_add_epi64(acc[(j + 3) % 4], words);
        }
    }
    void scramble() {
        const __m128i factor = _mm_set1_epi32(int(ScrambleFactor));
        for (int j = 0; j < Lanes / 2; ++j) {
            __m128i a = _mm_xor_si128(acc[j], _mm_srli_epi64(acc[j], 47));
            a = _mm_xor_si128(a, loadAligned(ScrambleKeys.data() + 2 * j));
            // A 64-bit lane times a 32-bit factor from two 32×32→64 products.
            const __m128i low = _mm_mul_epu32(a, factor);
            const __m128i high = _mm_mul_epu32(_mm_srli_epi64(a, 32), factor);
            acc[j] = _mm_add_epi64(low, _mm_slli_epi64(high, 32));
        }
    }
    void store(quint64* out) const {
        for (int j = 0; j < Lanes / 2; ++j)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j), acc[j]);
    }
};
using NativeLanes = Sse2Lanes;
#else
using NativeLanes = PortableLanes;
#endif

// Two runs of bytes hashed as one (a file written as the bytes around a line cut out of it).
// `at` gives `size` bytes from `offset` on in one piece, copied into `scratch` where they cross from one run into
// the other.
class Pieces {
public:
    Pieces(QByteArrayView first, QByteArrayView second) : m_first(first), m_second(second) {}
    qsizetype size() const { return m_first.size() + m_second.size(); }
    const char* at(qsizetype offset, qsizetype size, char* scratch) const {
        const qsizetype split = m_first.size();
        if (offset + size <= split)
            return m_first.data() + offset;
        if (offset >= split)
            return m_second.data() + (offset - split);
        std::memcpy(scratch, m_first.data() + offset, size_t(split - offset));
        std::memcpy(scratch + (split - offset), m_second.data(), size_t(offset + size - split));
        return scratch;
    }

private:
    QByteArrayView m_first, m_second;
};

// One run, with no look for a split: short inputs are mostly the hash's fixed cost.
class OneRun {
public:
    explicit OneRun(QByteArrayView bytes) : m_bytes(bytes) {}
    qsizetype size() const { return m_bytes.size(); }
    const char* at(qsizetype offset, qsizetype, char*) const { return m_bytes.data() + offset; }

private:
    QByteArrayView m_bytes;
};

template <class LaneSet, bool Native, class Bytes> quint64 LongHash(const Bytes& bytes) {
    LaneSet lanes;
    const qsizetype size = bytes.size();
    alignas(16) char scratch[BlockBytes];
    // The last stripe is always the input's last 64 bytes, taken apart with keys of its own; the rest goes in
    // whole stripes before it.
    const qsizetype blocks = (size - 1) / BlockBytes;
    const auto block = [&](qsizetype b) {
        const char* at = bytes.at(b * BlockBytes, BlockBytes, scratch);
        for (int s = 0; s < BlockStripes; ++s)
            lanes.stripe(at + s * StripeBytes, StripeKeys.data() + 2 * s);
        lanes.scramble();
    };
    // One stream of reads gets a fraction of what memory can bring (each waits on the one before it): the blocks go
    // a block from each quarter of the bytes in turn, which brings a month not in cache about twice as fast.
    const qsizetype quarter = blocks / 4;
    for (qsizetype i = 0; i < quarter; ++i) {
        for (int q = 0; q < 4; ++q)
            block(q * quarter + i);
    }
    for (qsizetype b = 4 * quarter; b < blocks; ++b)
        block(b);
    const qsizetype rest = blocks * BlockBytes;
    const qsizetype stripes = (size - 1 - rest) / StripeBytes;
    for (qsizetype s = 0; s < stripes; ++s)
        lanes.stripe(bytes.at(rest + s * StripeBytes, StripeBytes, scratch), StripeKeys.data() + 2 * s);
    lanes.stripe(bytes.at(size - StripeBytes, StripeBytes, scratch), LastKeys.data());

    quint64 acc[Lanes];
    lanes.store(acc);
    quint64 h = quint64(size) * SizeFactor;
    for (int l = 0; l < Lanes; l += 2)
        h += MulFold<Native>(acc[l] ^ MergeKeys[l], acc[l + 1] ^ MergeKeys[l + 1]);
    return Avalanche(h);
}

template <class LaneSet, bool Native, class Bytes> quint64 Hash(const Bytes& bytes) {
    const qsizetype size = bytes.size();
    if (size > ShortMax)
        return LongHash<LaneSet, Native>(bytes);
    char scratch[ShortMax];
    return ShortHash<Native>(size > 0 ? bytes.at(0, size, scratch) : scratch, size);
}

} // namespace

quint64 ContentHash(QByteArrayView bytes) {
    return Hash<NativeLanes, true>(OneRun(bytes));
}

quint64 ContentHash(QByteArrayView first, QByteArrayView second) {
    if (first.isEmpty() || second.isEmpty())
        return ContentHash(first.isEmpty() ? second : first);
    return Hash<NativeLanes, true>(Pieces(first, second));
}

quint64 PortableContentHash(QByteArrayView bytes) {
    return Hash<PortableLanes, false>(OneRun(bytes));
}
