/*
 * Derives a product name from path text alone, without touching the file system. forProgram tries
 * both paths for a bundle name before it falls back to either file name, then to a fixed one.
 */
#include "ProductName.h"

#include <QStringList>

QString ProductName::bundleName(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    const auto n = parts.size();
    // The leading slash counts as an empty part: /A.app/Contents/MacOS/x splits into five, with
    // A.app at 5 - 4 = 1.
    if (n < 4 || parts[n - 1].isEmpty() || parts[n - 2] != QLatin1String("MacOS") ||
        parts[n - 3] != QLatin1String("Contents"))
        return QString();
    const QString bundle = parts[n - 4];
    const QLatin1String suffix(".app");
    if (bundle.size() <= suffix.size() || !bundle.endsWith(suffix))
        return QString();
    return bundle.left(bundle.size() - suffix.size());
}

QString ProductName::forProgram(const QString &argv0, const QString &executablePath)
{
    for (const QString &path : {argv0, executablePath}) {
        const QString name = bundleName(path);
        if (!name.isEmpty())
            return name;
    }
    for (const QString &path : {argv0, executablePath}) {
        const QString base = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (!base.isEmpty())
            return base;
    }
    return QStringLiteral("demo-product");
}
