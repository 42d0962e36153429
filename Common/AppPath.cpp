#include "AppPath.h"

#include "RegularFile.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

bool AppPath::executableFolder(std::string &folder)
{
    std::string exe;
#ifdef __APPLE__
    uint32_t length = 0;
    _NSGetExecutablePath(nullptr, &length);
    exe.resize(length);
    if (_NSGetExecutablePath(&exe[0], &length) != 0)
        return false;
    // The path the program was started by, which may pass through links.
    exe = RegularFile::realPath(exe.c_str());
    if (exe.empty())
        return false;
#else
    // The kernel gives the program file's own path, links resolved.
    exe.resize(4096);
    const ssize_t n = ::readlink("/proc/self/exe", &exe[0], exe.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= exe.size())
        return false;
    exe.resize(static_cast<std::size_t>(n));
#endif
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return false;
    // "/Launcher" lies in the root: the empty directory, as for a first argument.
    folder = exe.substr(0, slash);
    return true;
}

void AppPath::executableDirectory(char *szPath, std::size_t size)
{
    if (!szPath || size == 0)
        return;
    szPath[0] = '\0';
    std::string folder;
    if (executableFolder(folder))
        copyCut(szPath, size, folder.data(), folder.size());
}

// The empty directory is the root, as names appended to it begin with "/".
bool AppPath::sameDirectory(const char *pFirst, const char *pSecond)
{
    struct stat first;
    struct stat second;
    return ::stat(pFirst[0] ? pFirst : "/", &first) == 0 && S_ISDIR(first.st_mode) &&
           ::stat(pSecond[0] ? pSecond : "/", &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

void AppPath::suiteFolder(const char *pArg0, char *szPath, std::size_t size)
{
    fromArgument(pArg0, szPath, size);
    if (!szPath || size == 0)
        return;
    // Started through a link to the program, or from another folder: the
    // argument's folder is not the suite's.
    std::string folder;
    if (executableFolder(folder) && !sameDirectory(szPath, folder.c_str()))
        copyCut(szPath, size, folder.data(), folder.size());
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
