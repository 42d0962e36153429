#include "AppBundle.h"

#include "InfoPlist.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kBundleSuffix[] = ".app";
const std::size_t kBundleSuffixLength = sizeof kBundleSuffix - 1;

// The last component of a path, trailing slashes ignored.
std::string lastComponent(const std::string &path)
{
    std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return std::string();
    std::size_t slash = path.rfind('/', end);
    std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(begin, end + 1 - begin);
}

// A name that stays inside Contents/MacOS.
bool isPlainFileName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// A build setting that Xcode fills in when it builds the bundle, such as
// "$(EXECUTABLE_NAME)": left as it is, the bundle was not built properly.
bool isUnexpandedSetting(const std::string &name)
{
    return name.find("$(") != std::string::npos || name.find("${") != std::string::npos;
}

std::string failure(const std::string &bundlePath, const std::string &reason)
{
    return "cannot start " + AppBundle::quoted(bundlePath) + ": " + reason;
}

// The executable's path from Contents/ on, as messages show it: the name
// itself holds no slash, so the last "/Contents/MacOS/" is the bundle's.
std::string shownRelative(const std::string &executablePath)
{
    const std::size_t at = executablePath.rfind("/Contents/MacOS/");
    return AppBundle::escaped(at == std::string::npos ? executablePath
                                                      : executablePath.substr(at + 1));
}

// CFBundleExecutable when Contents/Info.plist gives it, else the bundle's
// name without ".app"; false with the message when neither names a file in
// Contents/MacOS.
bool executableName(const std::string &bundlePath, const std::string &bundle, std::string &name,
                    std::string &message)
{
    std::string reason;
    switch (InfoPlist::executableName(bundle + "/Contents/Info.plist", name, reason)) {
    case InfoPlist::Outcome::Error:
        message = failure(bundlePath, reason);
        return false;
    case InfoPlist::Outcome::Found:
        if (isUnexpandedSetting(name)) {
            message = failure(bundlePath, "Contents/Info.plist gives CFBundleExecutable an "
                                          "unexpanded build setting: " +
                                              AppBundle::quoted(name));
            return false;
        }
        if (!isPlainFileName(name)) {
            message = failure(bundlePath,
                              "Contents/Info.plist names an executable outside Contents/MacOS: " +
                                  AppBundle::quoted(name));
            return false;
        }
        break;
    case InfoPlist::Outcome::NoFile:
    case InfoPlist::Outcome::NoKey: {
        const std::string bundleName = lastComponent(bundlePath);
        name = bundleName.size() >= kBundleSuffixLength
                   ? bundleName.substr(0, bundleName.size() - kBundleSuffixLength)
                   : std::string();
        if (!isPlainFileName(name)) {
            message = failure(bundlePath,
                              "the bundle name gives no executable name and Contents/Info.plist "
                              "has no CFBundleExecutable");
            return false;
        }
        break;
    }
    }
    return true;
}

// An existing regular file that may be run; false with the message when not.
bool isRunnable(const std::string &bundlePath, const std::string &path, const std::string &shown,
                std::string &message)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            message = failure(bundlePath, shown + " is missing");
        else
            message = failure(bundlePath, shown + ": " + std::strerror(err));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        message = failure(bundlePath, shown + " is not a regular file");
        return false;
    }
    if (::access(path.c_str(), X_OK) != 0) {
        message = failure(bundlePath, shown + " cannot be run: " + std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

bool AppBundle::hasBundleName(const std::string &path)
{
    const std::string name = lastComponent(path);
    return name.size() >= kBundleSuffixLength &&
           name.compare(name.size() - kBundleSuffixLength, kBundleSuffixLength, kBundleSuffix) == 0;
}

std::string AppBundle::quoted(const std::string &text)
{
    return "\"" + escaped(text) + "\"";
}

std::string AppBundle::escaped(const std::string &text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string AppBundle::startFailure(const std::string &bundlePath,
                                    const std::string &executablePath, int err)
{
    return failure(bundlePath,
                   shownRelative(executablePath) + " cannot be run: " + std::strerror(err));
}

bool AppBundle::executable(const std::string &bundlePath, std::string &executablePath,
                           std::string &message)
{
    // A relative path that a program could take for an option (argv[0]
    // beginning with "-" means a login shell) is started as "./path".
    const std::string bundle =
        !bundlePath.empty() && bundlePath[0] == '-' ? "./" + bundlePath : bundlePath;

    std::string name;
    if (!executableName(bundlePath, bundle, name, message))
        return false;
    const std::string relative = "Contents/MacOS/" + name;
    const std::string path = bundle + "/" + relative;
    if (!isRunnable(bundlePath, path, escaped(relative), message))
        return false;
    executablePath = path;
    return true;
}
