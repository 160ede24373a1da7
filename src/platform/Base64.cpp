/*
 * Appends bytes to a buffer as padded Base64 text and decodes such text back, refusing a length
 * that is not a multiple of four or a character outside the alphabet. Both directions first run
 * whole blocks through AVX2 where the build and the processor have it; a scalar loop then goes on
 * from where the blocks stopped, and the group that may hold padding is handled apart. The scalar
 * decoder gathers signs of bad characters and judges them once at the end.
 */
#include "platform/Base64.h"

#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define NVL_BASE64_AVX2 1
#endif

namespace nvl::base64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each character's six bits; 0xff for a character outside the alphabet.
constexpr std::array<unsigned char, 256> values = [] {
    std::array<unsigned char, 256> table {};
    // Real values stop at 63, so the top two bits of an entry are set only for a bad character.
    // '=' counts as bad here too, which refuses padding in the middle of a text.
    table.fill(0xff);
    for (unsigned index = 0; index < 64; ++index)
        table[static_cast<unsigned char>(alphabet[index])] = static_cast<unsigned char>(index);
    return table;
}();

#ifdef NVL_BASE64_AVX2

// Decodes blocks of 32 characters into 24 bytes each, 32 at a time, while every character
// of a block is in the alphabet and `out` has room for a whole 32-byte store; returns the
// characters decoded (a multiple of 32). What is left, padding and all, goes the scalar
// way, which also tells a bad character from the end. The method is Muła and Lemire's
// ("Faster Base64 encoding and decoding using AVX2 instructions", 2018).
__attribute__((target("avx2"))) qsizetype decodeBlocksAvx2(
    const unsigned char *in, qsizetype size, unsigned char *out, qsizetype room)
{
    // A character is bad when the entries for its low and high nibble share a bit. 'A' (0x41)
    // gives 0x11 and 0x04, which share none; '=' (0x3d) gives 0x1B and 0x02, which share 0x02.
    const __m256i lowNibbleClasses
        = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B,
            0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i highNibbleClasses
        = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
            0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    // What to add to a character to get its value, picked by high nibble: 'a' (97) has nibble 6,
    // so 97 - 71 = 26. '/' shares nibble 2 with '+', so it is moved down to entry 1: 47 + 16 = 63.
    const __m256i offsets = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
        -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i slash = _mm256_set1_epi8(0x2f);
    const __m256i pairs = _mm256_set1_epi32(0x01400140);
    const __m256i quads = _mm256_set1_epi32(0x00011000);
    const __m256i order = _mm256_setr_epi8(
        2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, -1, -1);
    qsizetype done = 0;
    // Each store writes 32 bytes though only 24 count, so the room is checked as well as the
    // input; the next block overwrites the surplus.
    for (; done + 32 <= size && room >= 32; done += 32, out += 24, room -= 24) {
        __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + done));
        // The mask 0x2f may let through bit 5 of a neighbour, which is harmless: the byte shuffle
        // looks only at bit 7 and the low four bits.
        const __m256i highNibbles = _mm256_and_si256(_mm256_srli_epi32(text, 4), slash);
        const __m256i low = _mm256_shuffle_epi8(lowNibbleClasses, _mm256_and_si256(text, slash));
        const __m256i high = _mm256_shuffle_epi8(highNibbleClasses, highNibbles);
        if (!_mm256_testz_si256(low, high))
            break;
        const __m256i isSlash = _mm256_cmpeq_epi8(text, slash);
        text = _mm256_add_epi8(text, _mm256_shuffle_epi8(offsets, _mm256_add_epi8(isSlash, highNibbles)));
        // Joins four six-bit values a, b, c, d into 24 bits: first a * 64 + b and c * 64 + d, then
        // the first pair * 4096 + the second.
        __m256i bytes = _mm256_madd_epi16(_mm256_maddubs_epi16(text, pairs), quads);
        // The shuffle puts each group's three bytes in output order and drops the empty fourth;
        // the permutation closes the gap between the two 12-byte halves.
        bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(bytes, order), lanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), bytes);
    }
    return done;
}

// Encodes blocks of 24 bytes into 32 characters each while 28 bytes can be read (each
// half of a block is loaded as 16 bytes, of which 12 are used); returns the bytes encoded
// (a multiple of 24). The rest goes the scalar way. After Muła and Lemire, as above.
__attribute__((target("avx2"))) qsizetype encodeBlocksAvx2(const unsigned char *in, qsizetype size, char *out)
{
    // Lays out each three-byte group as bytes 1, 0, 2, 1: the middle byte is doubled because its
    // bits go to two characters.
    const __m256i spread = _mm256_set_epi8(
        10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1, 10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
    const __m256i highMask = _mm256_set1_epi32(0x0fc0fc00);
    // These multiplications stand in for shifts that differ between neighbouring 16-bit words:
    // right by 10 and 6 here, left by 4 and 8 with lowShift.
    const __m256i highShift = _mm256_set1_epi32(0x04000040);
    const __m256i lowMask = _mm256_set1_epi32(0x003f03f0);
    const __m256i lowShift = _mm256_set1_epi32(0x01000010);
    const __m256i offsets = _mm256_setr_epi8(65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0, 65, 71, -4,
        -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0);
    const __m256i fiftyOne = _mm256_set1_epi8(51);
    const __m256i twentyFive = _mm256_set1_epi8(25);
    qsizetype done = 0;
    for (; done + 28 <= size; done += 24, out += 32) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + done));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + done + 12));
        const __m256i bytes
            = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1), spread);
        // The four six-bit values of each group of three bytes, one to a byte.
        const __m256i sixes = _mm256_or_si256(_mm256_mulhi_epu16(_mm256_and_si256(bytes, highMask), highShift),
            _mm256_mullo_epi16(_mm256_and_si256(bytes, lowMask), lowShift));
        // Each value's character: an offset chosen by the value's range.
        __m256i range = _mm256_subs_epu8(sixes, fiftyOne);
        // Subtracting the comparison's -1 adds one for values above 25. So 0 to 25 pick entry 0,
        // 26 to 51 entry 1, digits 2 to 11, 62 entry 12 and 63 entry 13: 62 - 19 = 43, '+'.
        range = _mm256_sub_epi8(range, _mm256_cmpgt_epi8(sixes, twentyFive));
        const __m256i text = _mm256_add_epi8(sixes, _mm256_shuffle_epi8(offsets, range));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), text);
    }
    return done;
}

bool hasAvx2()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

#endif

} // namespace

// Keeps what `out` already holds. `bytes` must not view `out` itself, as the resize may move its
// storage.
void append(QByteArray &out, QByteArrayView bytes)
{
    const qsizetype at = out.size();
    // Rounds up to whole groups: 4 bytes take (4 + 2) / 3 * 4 = 8 characters.
    out.resize(at + (bytes.size() + 2) / 3 * 4);
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const whole = in + bytes.size() / 3 * 3;
    char *o = out.data() + at;
#ifdef NVL_BASE64_AVX2
    if (hasAvx2()) {
        const qsizetype done = encodeBlocksAvx2(in, bytes.size(), o);
        in += done;
        o += done / 3 * 4;
    }
#endif
    // The blocks consume multiples of 24 bytes, so `in` stays on a group boundary and meets
    // `whole` exactly.
    for (; in != whole; in += 3, o += 4) {
        const unsigned group = unsigned(in[0]) << 16 | unsigned(in[1]) << 8 | in[2];
        o[0] = alphabet[group >> 18];
        o[1] = alphabet[(group >> 12) & 63];
        o[2] = alphabet[(group >> 6) & 63];
        o[3] = alphabet[group & 63];
    }
    const qsizetype rest = bytes.size() % 3;
    if (rest > 0) {
        // The second byte is read only if there is one. A lone 'M' (0x4d) gives values 19 and 16,
        // hence "TQ==".
        const unsigned group = unsigned(in[0]) << 16 | (rest == 2 ? unsigned(in[1]) << 8 : 0u);
        o[0] = alphabet[group >> 18];
        o[1] = alphabet[(group >> 12) & 63];
        o[2] = rest == 2 ? alphabet[(group >> 6) & 63] : '=';
        o[3] = '=';
    }
}

// Looks only at the length and the last two characters: "TWE=" gives 3 - 1 = 2. Empty text gives
// 0, and a size does not mean the text is valid.
std::optional<qsizetype> decodedSize(QByteArrayView text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    if (!text.isEmpty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    return text.size() / 4 * 3 - padding;
}

std::optional<QByteArray> decodeStrict(QByteArrayView text)
{
    const std::optional<qsizetype> size = decodedSize(text);
    if (!size)
        return std::nullopt;
    // Left uninitialized because a successful decode fills every byte and a failed one drops the
    // array.
    QByteArray bytes(*size, Qt::Uninitialized);
    if (!decodeStrictInto(text, bytes.data()))
        return std::nullopt;
    return bytes;
}

// `out` needs room for decodedSize() bytes. After a false result it may already have been partly
// written.
bool decodeStrictInto(QByteArrayView text, char *out)
{
    const std::optional<qsizetype> size = decodedSize(text);
    if (!size)
        return false;
    const qsizetype padding = text.size() / 4 * 3 - *size;
    const qsizetype body = text.isEmpty() ? 0 : text.size() - 4; // the last group may hold padding
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    auto *o = reinterpret_cast<unsigned char *>(out);
    qsizetype index = 0;
#ifdef NVL_BASE64_AVX2
    if (hasAvx2()) {
        index = decodeBlocksAvx2(in, body, o, *size);
        o += index / 4 * 3;
    }
#endif
    unsigned invalid = 0;
    for (; index < body; index += 4, o += 3) {
        const unsigned a = values[in[index]], b = values[in[index + 1]], c = values[in[index + 2]],
                       d = values[in[index + 3]];
        invalid |= a | b | c | d;
        const unsigned group = a << 18 | b << 12 | c << 6 | d;
        o[0] = static_cast<unsigned char>(group >> 16);
        o[1] = static_cast<unsigned char>(group >> 8);
        o[2] = static_cast<unsigned char>(group);
    }
    if (!text.isEmpty()) {
        const unsigned char *last = in + body;
        // The first two characters must be real ones, so "====" fails here; padding in the last
        // two places counts as zero instead of being looked up.
        const unsigned a = values[last[0]], b = values[last[1]];
        const unsigned c = padding == 2 ? 0 : values[last[2]];
        const unsigned d = padding >= 1 ? 0 : values[last[3]];
        invalid |= a | b | c | d;
        const unsigned group = a << 18 | b << 12 | c << 6 | d;
        o[0] = static_cast<unsigned char>(group >> 16);
        if (padding < 2)
            o[1] = static_cast<unsigned char>(group >> 8);
        if (padding < 1)
            o[2] = static_cast<unsigned char>(group);
    }
    // One bad character anywhere leaves these two bits set in the gathered value.
    return (invalid & 0xc0) == 0;
}

} // namespace nvl::base64
