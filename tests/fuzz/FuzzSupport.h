#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

// Small helpers shared by the fuzz targets.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

// A broken property aborts, so that libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(cond, what)                                                                     \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__, __LINE__);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace fuzz {

// A fresh directory under $TMPDIR, else /dev/shm, else /tmp; removed again at
// exit. Memory-backed by default: on a disk file system rewriting the input
// file for every run costs more than the run itself.
inline std::string makeTempDir(const char *pName)
{
    const char *base = std::getenv("TMPDIR");
    if (!base || !*base)
        base = ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/" + pName + ".XXXXXX";
    if (!::mkdtemp(&pattern[0])) {
        std::perror("mkdtemp");
        std::abort();
    }
    static std::string s_root;
    s_root = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(s_root, ec);
    });
    return pattern;
}

// Replaces the file's contents with the bytes given.
inline void writeFile(const std::string &path, const void *data, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FUZZ_CHECK(fd >= 0, "cannot create the input file");
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        FUZZ_CHECK(n > 0, "cannot write the input file");
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or
// code points past U+10FFFF).
inline bool isValidUtf8(const unsigned char *s, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        std::size_t len;
        unsigned long c;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2, c = b & 0x1Fu;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, c = b & 0x0Fu;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, c = b & 0x07u;
        } else {
            return false;
        }
        if (n - i < len)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (s[i + k] & 0x3Fu);
        }
        static const unsigned long kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

inline bool isValidUtf8(const std::string &s)
{
    return isValidUtf8(reinterpret_cast<const unsigned char *>(s.data()), s.size());
}

} // namespace fuzz

#endif // FUZZSUPPORT_H
