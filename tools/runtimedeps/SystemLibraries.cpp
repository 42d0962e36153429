/*
 * Matches a library's file name, in the file system's encoding, against the shell patterns
 * compiled into the program; the first that fits settles it.
 */
#include "SystemLibraries.h"

#include <QFile>

#include <fnmatch.h>

namespace {

// Generated from system-libraries.txt at build time.
const char *const kPatterns[] = {
#include "SystemLibrariesList.inc"
};

} // namespace

bool SystemLibraries::contains(const QString &fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    for (const char *pattern : kPatterns)
        if (::fnmatch(pattern, name.constData(), 0) == 0)
            return true;
    return false;
}
