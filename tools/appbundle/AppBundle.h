#ifndef APPBUNDLE_H
#define APPBUNDLE_H

#include <string>

// An application bundle (a directory named *.app) as suite-open starts it:
// Contents/MacOS/<CFBundleExecutable from Contents/Info.plist>, or
// Contents/MacOS/<bundle name without .app> when the key is absent.
class AppBundle
{
public:
    // True with the path of the executable to start for the bundle (exists,
    // a regular file, executable). False with the line suite-open prints
    // for it, without "suite-open: " and newline.
    static bool executable(const std::string &bundlePath, std::string &executablePath,
                           std::string &message);

    // The line for a bundle whose executable was found but could not be started.
    static std::string startFailure(const std::string &bundlePath,
                                    const std::string &executablePath, int err);

    // A directory whose name ends in ".app".
    static bool hasBundleName(const std::string &path);

    // Text for a message: control characters, quotes and backslashes escaped,
    // so that the message stays on one line whatever the name holds.
    static std::string escaped(const std::string &text);
    // The same in double quotes, as targets are shown.
    static std::string quoted(const std::string &text);
};

#endif // APPBUNDLE_H
