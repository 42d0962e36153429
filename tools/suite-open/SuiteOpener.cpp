#include "SuiteOpener.h"

#include "AppBundle.h"
#include "ApplicationActivation.h"
#include "ChildProcess.h"
#include "DesktopStartup.h"
#include "RunningProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// How long xdg-open is waited for, to report a quick failure. Where a desktop
// is recognised, it hands the target over and ends well within this; on
// others it may run a browser in the foreground, which is then left to run.
const int kXdgOpenWaitMs = 2000;

bool isAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A relative path that a program could read as an option or as a web address
// is handed on as "./path".
std::string unambiguousPath(const std::string &path)
{
    if (!path.empty() && path[0] != '/' && (path[0] == '-' || SuiteOpener::hasUriScheme(path)))
        return "./" + path;
    return path;
}

// "Disc Kit" of ".../Disc Kit.app/", as the desktop shows the start.
std::string bundleName(const std::string &bundle)
{
    std::string name = bundle;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const std::string::size_type slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::string suffix = ".app";
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return name;
}

// Whether a copy among running may still be starting: younger than a start
// takes, or of an age that cannot be read.
bool isStarting(const std::vector<long> &running)
{
    for (long pid : running) {
        // An age that cannot be read is -1.
        if (RunningProcess::secondsRunning(pid) < DesktopStartup::kMostStartupSeconds)
            return true;
    }
    return false;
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
    return AppBundle::quoted(text);
}

std::string SuiteOpener::escaped(const std::string &text)
{
    return AppBundle::escaped(text);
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
    if (S_ISDIR(st.st_mode) && AppBundle::hasBundleName(target))
        return startBundle(target, message);
    return openWithXdg(target, unambiguousPath(target), message);
}

bool SuiteOpener::openWithXdg(const std::string &target, const std::string &argument,
                              std::string &message)
{
    bool ended = false;
    int status = 0;
    const int err = ChildProcess::start("xdg-open", argument, kXdgOpenWaitMs, ended, status);
    if (err == ENOENT) {
        message = failure("open", target, "xdg-open was not found on the search path");
        return false;
    }
    if (err != 0) {
        message =
            failure("open", target, std::string("cannot run xdg-open: ") + std::strerror(err));
        return false;
    }
    // Still running: it runs what it opens in the foreground, which has started.
    if (!ended || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return true;
    if (WIFSIGNALED(status))
        message = failure("open", target,
                          "xdg-open was ended by signal " + std::to_string(WTERMSIG(status)));
    else
        message = failure("open", target,
                          "xdg-open exited with status " + std::to_string(WEXITSTATUS(status)));
    return false;
}

bool SuiteOpener::startBundle(const std::string &target, std::string &message)
{
    std::string executable;
    if (!AppBundle::executable(target, executable, message))
        return false;
    // As the system's own opener does: a product that runs already is
    // brought forward (its window may be a child's, when its program is a
    // script), or, with no window yet or none that can be raised, left to
    // come up by itself. A copy that has run without a window for longer
    // than a start takes shows none (started headless): ours starts.
    const std::string id = DesktopStartup::id();
    const std::vector<long> running = RunningProcess::of(executable);
    if (!running.empty()) {
        const DesktopStartup::Forward forward =
            DesktopStartup::bringForward(RunningProcess::withDescendants(running), id);
        if (forward == DesktopStartup::Forward::Brought)
            return true;
        // Without a window on X it may still come forward by itself, asked
        // on the session bus (on Wayland the only way); if not, we say why.
        std::string why;
        if (ApplicationActivation::activate(target, RunningProcess::withDescendants(running), id,
                                            why)) {
            DesktopStartup::end(id);
            return true;
        }
        if (forward == DesktopStartup::Forward::CannotTell || isStarting(running)) {
            DesktopStartup::end(id);
            std::fprintf(stderr, "suite-open: %s\n", why.c_str());
            return true;
        }
    }
    int err = 0;
    if (id.empty()) {
        err = ChildProcess::startDetached(executable);
    } else {
        DesktopStartup::announce(id, bundleName(target));
        err = ChildProcess::startWatched(executable,
                                         [&id](long pid) { DesktopStartup::watch(pid, id); });
        if (err != 0)
            DesktopStartup::end(id);
    }
    if (err != 0) {
        message = AppBundle::startFailure(target, executable, err);
        return false;
    }
    return true;
}
