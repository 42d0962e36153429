// system-libraries NAME...: prints, one a line, each library file name that
// the system list holds. The build's staging of the packed run-time asks this
// program, so that one matcher decides for the packer and for suite-check.
#include "SystemLibraries.h"

#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (SystemLibraries::contains(QFile::decodeName(argv[i])))
            std::printf("%s\n", argv[i]);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
