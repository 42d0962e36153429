#ifndef BUNDLECHECK_H
#define BUNDLECHECK_H

#include <QByteArray>

class Findings;
class LauncherView;

// Checks the two product bundles that the product buttons open.
class BundleCheck
{
public:
    static void run(const QByteArray &folder, const LauncherView &view, Findings &findings);
    // The window made for one language, whose file names the products in
    // its own words: only the bundles that base, made for none, does not open.
    static void runLanguage(const QByteArray &folder, const LauncherView &view,
                            const LauncherView &base, Findings &findings);

private:
    // named: where the product's name comes from, for the finding.
    static void check(const QByteArray &folder, const QByteArray &bundle, const QString &named,
                      const char *button, const QString &remedy, Findings &findings);
};

#endif // BUNDLECHECK_H
