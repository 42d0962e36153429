#ifndef DEMOPRODUCT_H
#define DEMOPRODUCT_H

#include <QString>

// demo-product [--quit-after MS]: shows the product window until closed, or
// for MS milliseconds. With DEMO_PRODUCT_RECORD=<file> in the environment it
// first appends "<pid> <product name>\n" to that file, so tests can see which
// product started and find its process. On Linux it serves
// org.freedesktop.Application on the session bus under its bundle's
// CFBundleIdentifier, and comes forward when activated; with
// DEMO_PRODUCT_ACTIVATIONS=<file> it appends "<pid> <token> <startup id>\n"
// to that file for each activation, "-" for what was not given.
class DemoProduct
{
public:
    static int run(int argc, char **argv);

    // Reads --quit-after from the arguments after argv[0]; others are ignored
    // (a desktop may add its own). quitAfterMs stays -1 without the option.
    // Returns false with error set when the option is malformed.
    static bool parseArguments(const QStringList &arguments, int &quitAfterMs, QString &error);

    static bool record(const QString &file, const QString &productName);

    // The CFBundleIdentifier of the bundle that executablePath is the
    // program of; empty when it is none or gives none.
    static QString bundleIdentifier(const QString &executablePath);
};

#endif // DEMOPRODUCT_H
