/*
 * Converts between UTF-8 and wide strings, and copies wide strings into fixed buffers. encode()
 * and decode() treat one character at a time and put U+FFFD for what is invalid, so bad input does
 * not stop a conversion. Each wchar_t is taken as a whole code point, as on Linux. The functions
 * that fill a buffer cut the text to fit, terminate it and return its length without the
 * terminator; a null or zero-sized buffer gives 0.
 */
#include "strconv.h"

#include <cwchar>

namespace strconv {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isValidCodePoint(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// Encodes c into out (at least 4 bytes); returns the byte count.
std::size_t encode(char32_t c, char *out)
{
    if (!isValidCodePoint(c))
        c = kReplacement;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: its top 4 bits, then two groups of 6.
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// Decodes one character from s (at most `left` bytes, left > 0). Sets `used`
// to the bytes consumed: the whole sequence, or 1 for an invalid byte.
char32_t decode(const unsigned char *s, std::size_t left, std::size_t &used)
{
    const unsigned char b = s[0];
    // Stays 1 on each failure, so decoding resumes at the very next byte. E2 82 41 gives U+FFFD
    // twice and then "A", which is not swallowed by the broken sequence.
    used = 1;
    if (b < 0x80)
        return b;
    std::size_t n;
    char32_t c;
    char32_t min;
    if ((b & 0xE0) == 0xC0) {
        n = 2, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, c = b & 0x07, min = 0x10000;
    } else {
        return kReplacement;
    }
    if (left < n)
        return kReplacement;
    for (std::size_t k = 1; k < n; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return kReplacement;
        c = (c << 6) | (s[k] & 0x3F);
    }
    // Refuses a character written longer than necessary: C0 AF would decode to 2F, below the
    // two-byte minimum of 80.
    if (c < min || !isValidCodePoint(c))
        return kReplacement;
    used = n;
    return c;
}

template <typename Sink> void decodeAll(const char *src, std::size_t length, Sink sink)
{
    const auto *s = reinterpret_cast<const unsigned char *>(src);
    std::size_t i = 0;
    while (i < length) {
        std::size_t used;
        const char32_t c = decode(s + i, length - i, used);
        if (!sink(c))
            return;
        i += used;
    }
}

} // namespace

std::size_t wideToUtf8(const wchar_t *src, char *dst, std::size_t dstSize)
{
    if (!dst || dstSize == 0)
        return 0;
    std::size_t n = 0;
    for (; src && *src; ++src) {
        char bytes[4];
        const std::size_t len = encode(static_cast<char32_t>(*src), bytes);
        // A character goes in whole or not at all. With dstSize 5, one three-byte character fits
        // and a second would need 6 bytes of 4, so n stays 3.
        if (n + len > dstSize - 1)
            break;
        for (std::size_t k = 0; k < len; ++k)
            dst[n++] = bytes[k];
    }
    dst[n] = '\0';
    return n;
}

std::size_t utf8ToWide(const char *src, wchar_t *dst, std::size_t dstSize)
{
    if (!dst || dstSize == 0)
        return 0;
    std::size_t n = 0;
    if (src) {
        decodeAll(src, std::char_traits<char>::length(src), [&](char32_t c) {
            if (n + 1 > dstSize - 1)
                return false;
            dst[n++] = static_cast<wchar_t>(c);
            return true;
        });
    }
    dst[n] = L'\0';
    return n;
}

std::wstring utf8ToWide(const char *src, std::size_t length)
{
    std::wstring out;
    // Enough for any input, as each character uses at least one byte.
    out.reserve(length);
    decodeAll(src, length, [&](char32_t c) {
        // A NUL inside a value would end it early for every reader.
        if (c == 0)
            return false;
        out.push_back(static_cast<wchar_t>(c));
        return true;
    });
    return out;
}

std::string wideToUtf8(const wchar_t *src)
{
    std::string out;
    for (; src && *src; ++src) {
        char bytes[4];
        // encode() fills `bytes` before append() runs and reads them.
        out.append(bytes, encode(static_cast<char32_t>(*src), bytes));
    }
    return out;
}

std::size_t copyWide(wchar_t *dst, std::size_t dstSize, const wchar_t *src)
{
    if (!dst || dstSize == 0)
        return 0;
    // Emptying dst first turns the append into a copy, so src must not be dst itself.
    dst[0] = L'\0';
    return appendWide(dst, dstSize, src);
}

std::size_t appendWide(wchar_t *dst, std::size_t dstSize, const wchar_t *src)
{
    if (!dst || dstSize == 0)
        return 0;
    std::size_t n = 0;
    // The scan is bounded, so a dst without a terminator counts as full and only its last element
    // is overwritten, with the NUL.
    while (n < dstSize - 1 && dst[n])
        ++n;
    for (; src && *src && n < dstSize - 1; ++src)
        dst[n++] = *src;
    dst[n] = L'\0';
    return n;
}

} // namespace strconv
