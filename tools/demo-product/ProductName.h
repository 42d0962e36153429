#ifndef PRODUCTNAME_H
#define PRODUCTNAME_H

#include <QString>

// Which product this copy of demo-product plays: the bundle it sits in
// (<Name>.app/Contents/MacOS/<exe> gives <Name>), else its program name.
class ProductName
{
public:
    // argv0 as the program was started; executablePath the file actually run.
    // argv0 comes first so that a bundle reached through a link keeps its name.
    static QString forProgram(const QString &argv0, const QString &executablePath);

    // <Name> when path is <...>/<Name>.app/Contents/MacOS/<exe>, else empty.
    static QString bundleName(const QString &path);
};

#endif // PRODUCTNAME_H
