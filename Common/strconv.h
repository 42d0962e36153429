#ifndef STRCONV_H
#define STRCONV_H

// Conversions between wide text (32-bit code points), 8-bit text and QString.
// UTF-8 is the one 8-bit encoding, whatever the C library's locale: it is what
// file names use on macOS and on Linux desktops, and it holds every character.

#include <cstddef>
#include <string>

#ifdef QT_CORE_LIB
#include <QString>
#endif

namespace strconv {

// Buffers of paths and values: 511 characters (or bytes) plus terminator.
constexpr std::size_t kBufferSize = 512;

// Wide to UTF-8 into dst (dstSize bytes, terminator included). Stops before a
// character whose bytes would not all fit, so the result is never a cut
// sequence. Invalid code points become U+FFFD. Returns the bytes written.
std::size_t wideToUtf8(const wchar_t *src, char *dst, std::size_t dstSize);

// UTF-8 to wide into dst (dstSize elements, terminator included). Each byte
// of an invalid sequence becomes U+FFFD. Returns the characters written.
std::size_t utf8ToWide(const char *src, wchar_t *dst, std::size_t dstSize);

// Unbounded forms, for whole configuration values.
std::wstring utf8ToWide(const char *src, std::size_t length);
std::string wideToUtf8(const wchar_t *src);

// Copies or appends src to the terminated dst of dstSize elements, cutting at
// the capacity. Returns the length of dst afterwards.
std::size_t copyWide(wchar_t *dst, std::size_t dstSize, const wchar_t *src);
std::size_t appendWide(wchar_t *dst, std::size_t dstSize, const wchar_t *src);

#ifdef QT_CORE_LIB
// Wide text as the launcher shows it: through at most 511 bytes of UTF-8.
inline QString toQString(const wchar_t *src)
{
    char sz_conv_temp[kBufferSize];
    wideToUtf8(src, sz_conv_temp, sizeof sz_conv_temp);
    return QString::fromUtf8(sz_conv_temp);
}
#endif

} // namespace strconv

#endif // STRCONV_H
