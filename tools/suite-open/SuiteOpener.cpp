#include "SuiteOpener.h"

#include "ChildProcess.h"
#include "InfoPlist.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

const char kBundleSuffix[] = ".app";
const std::size_t kBundleSuffixLength = sizeof kBundleSuffix - 1;

bool isAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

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

bool endsWithBundleSuffix(const std::string &name)
{
    return name.size() >= kBundleSuffixLength &&
           name.compare(name.size() - kBundleSuffixLength, kBundleSuffixLength, kBundleSuffix) == 0;
}

// A name that stays inside Contents/MacOS.
bool isPlainFileName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A relative path that a program could read as an option or as a web address
// is handed on as "./path".
std::string unambiguousPath(const std::string &path)
{
    if (!path.empty() && path[0] != '/' && (path[0] == '-' || SuiteOpener::hasUriScheme(path)))
        return "./" + path;
    return path;
}

std::string failure(const char *verb, const std::string &target, const std::string &reason)
{
    return std::string("cannot ") + verb + " " + SuiteOpener::quoted(target) + ": " + reason;
}

} // namespace

bool SuiteOpener::hasUriScheme(const std::string &text)
{
    if (text.empty() || !isAsciiAlpha(text[0]))
        return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == ':')
            return true;
        if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

std::string SuiteOpener::quoted(const std::string &text)
{
    return "\"" + escaped(text) + "\"";
}

std::string SuiteOpener::escaped(const std::string &text)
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

int SuiteOpener::run(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: suite-open TARGET (a web address, an application bundle or a file)\n",
                   stderr);
        return 2;
    }
    std::string message;
    if (open(argv[1], message))
        return 0;
    std::fprintf(stderr, "suite-open: %s\n", message.c_str());
    return 1;
}

bool SuiteOpener::open(const std::string &target, std::string &message)
{
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) {
        int err = errno;
        // A path that exists is never taken for a web address.
        if (hasUriScheme(target))
            return openWithXdg(target, target, message);
        message = failure("open", target, std::strerror(err));
        return false;
    }
    const std::string path = unambiguousPath(target);
    if (S_ISDIR(st.st_mode) && endsWithBundleSuffix(lastComponent(target)))
        return startBundle(target, path, message);
    return openWithXdg(target, path, message);
}

bool SuiteOpener::openWithXdg(const std::string &target, const std::string &argument,
                              std::string &message)
{
    int status = 0;
    int err = ChildProcess::run("xdg-open", argument, status);
    if (err == ENOENT) {
        message = failure("open", target, "xdg-open was not found on the search path");
        return false;
    }
    if (err != 0) {
        message =
            failure("open", target, std::string("cannot run xdg-open: ") + std::strerror(err));
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (WIFSIGNALED(status))
        message = failure("open", target,
                          "xdg-open was ended by signal " + std::to_string(WTERMSIG(status)));
    else
        message = failure("open", target,
                          "xdg-open exited with status " + std::to_string(WEXITSTATUS(status)));
    return false;
}

bool SuiteOpener::startBundle(const std::string &target, const std::string &bundle,
                              std::string &message)
{
    std::string name;
    std::string reason;
    switch (InfoPlist::executableName(bundle + "/Contents/Info.plist", name, reason)) {
    case InfoPlist::Outcome::Error:
        message = failure("start", target, reason);
        return false;
    case InfoPlist::Outcome::Found:
        if (!isPlainFileName(name)) {
            message = failure("start", target,
                              "Contents/Info.plist names an executable outside Contents/MacOS: " +
                                  quoted(name));
            return false;
        }
        break;
    case InfoPlist::Outcome::NoFile:
    case InfoPlist::Outcome::NoKey: {
        std::string bundleName = lastComponent(target);
        name = bundleName.substr(0, bundleName.size() - kBundleSuffixLength);
        if (!isPlainFileName(name)) {
            message = failure("start", target,
                              "the bundle name gives no executable name and Contents/Info.plist "
                              "has no CFBundleExecutable");
            return false;
        }
        break;
    }
    }

    const std::string relative = "Contents/MacOS/" + name;
    const std::string executable = bundle + "/" + relative;
    const std::string shown = escaped(relative);
    struct stat st;
    if (::stat(executable.c_str(), &st) != 0) {
        int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            message = failure("start", target, shown + " is missing");
        else
            message = failure("start", target, shown + ": " + std::strerror(err));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        message = failure("start", target, shown + " is not a regular file");
        return false;
    }
    int err = ChildProcess::startDetached(executable);
    if (err != 0) {
        message = failure("start", target, shown + " cannot be run: " + std::strerror(err));
        return false;
    }
    return true;
}
