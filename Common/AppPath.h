#ifndef APPPATH_H
#define APPPATH_H

#include <cstddef>

// Finds the application directory from the program's first argument.
class AppPath
{
public:
    // Writes the directory as UTF-8 into szPath (size bytes, terminated):
    // the working directory when pArg0 begins with ".", else the directory
    // part of pArg0. When pArg0 is missing, has no "/", or does not fit, the
    // directory of the running executable.
    static void fromArgument(const char *pArg0, char *szPath, std::size_t size);

    // The directory of the running executable, cut to fit; empty if unknown.
    static void executableDirectory(char *szPath, std::size_t size);

private:
    static void cutAtLastSlash(char *szPath);
    static void copyCut(char *szPath, std::size_t size, const char *src, std::size_t length);
};

#endif // APPPATH_H
