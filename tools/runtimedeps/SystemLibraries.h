#ifndef SYSTEMLIBRARIES_H
#define SYSTEMLIBRARIES_H

#include <QString>

// The libraries that a suite folder leaves to the customer's system, as
// tools/runtimedeps/system-libraries.txt lists them (compiled in from it).
class SystemLibraries
{
public:
    // Whether a library's file name (its soname) matches one of them, as
    // fnmatch(3) matches.
    static bool contains(const QString &fileName);
};

#endif // SYSTEMLIBRARIES_H
