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

private:
    static void check(const QByteArray &folder, const QByteArray &bundle, const char *key,
                      const char *button, Findings &findings);
};

#endif // BUNDLECHECK_H
