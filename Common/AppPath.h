#ifndef APPPATH_H
#define APPPATH_H

#include <cstddef>

#include <string>

// Finds the suite folder: the folder of the launcher's program file.
class AppPath
{
public:
    // Writes the suite folder as UTF-8 into szPath (size bytes, terminated):
    // the folder of the running executable, links resolved, however it was
    // started. Where the first argument names that same folder (fromArgument:
    // ./Launcher from its own folder, an absolute path, a relative one, a
    // link to the folder), it is written as the argument gives it.
    static void suiteFolder(const char *pArg0, char *szPath, std::size_t size);

    // Writes the directory as UTF-8 into szPath (size bytes, terminated):
    // the working directory when pArg0 begins with ".", else the directory
    // part of pArg0. When pArg0 is missing, has no "/", or does not fit, the
    // directory of the running executable.
    static void fromArgument(const char *pArg0, char *szPath, std::size_t size);

    // The folder of the running executable, links resolved, uncut; false if
    // unknown.
    static bool executableFolder(std::string &folder);

    // The directory of the running executable, cut to fit; empty if unknown.
    static void executableDirectory(char *szPath, std::size_t size);

private:
    static bool sameDirectory(const char *pFirst, const char *pSecond);
    static void cutAtLastSlash(char *szPath);
    static void copyCut(char *szPath, std::size_t size, const char *src, std::size_t length);
};

#endif // APPPATH_H
