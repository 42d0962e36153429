#include "AppPath.h"

#include <cstring>
#include <string>
#include <unistd.h>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

void AppPath::cutAtLastSlash(char *szPath)
{
    char *slash = std::strrchr(szPath, '/');
    if (slash)
        *slash = '\0';
}

// Copies at most size - 1 bytes, never ending inside a UTF-8 sequence.
void AppPath::copyCut(char *szPath, std::size_t size, const char *src, std::size_t length)
{
    if (length > size - 1) {
        length = size - 1;
        while (length > 0 && (static_cast<unsigned char>(src[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(szPath, src, length);
    szPath[length] = '\0';
}

void AppPath::executableDirectory(char *szPath, std::size_t size)
{
    if (!szPath || size == 0)
        return;
    szPath[0] = '\0';
    std::string exe;
#ifdef __APPLE__
    uint32_t length = 0;
    _NSGetExecutablePath(nullptr, &length);
    exe.resize(length);
    if (_NSGetExecutablePath(&exe[0], &length) != 0)
        return;
    exe.resize(std::strlen(exe.c_str()));
#else
    exe.resize(4096);
    const ssize_t n = ::readlink("/proc/self/exe", &exe[0], exe.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= exe.size())
        return;
    exe.resize(static_cast<std::size_t>(n));
#endif
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return;
    // "/Launcher" lies in the root: the empty directory, as for a first argument.
    copyCut(szPath, size, exe.data(), slash);
}

void AppPath::fromArgument(const char *pArg0, char *szPath, std::size_t size)
{
    if (!szPath || size == 0)
        return;
    szPath[0] = '\0';
    if (pArg0 && pArg0[0] == '.') {
        // The working directory itself, also when it is "/".
        if (::getcwd(szPath, size - 1))
            return;
        szPath[0] = '\0';
    } else if (pArg0 && std::strchr(pArg0, '/') && std::strlen(pArg0) < size) {
        std::strcpy(szPath, pArg0);
        cutAtLastSlash(szPath);
        return;
    }
    executableDirectory(szPath, size);
}
