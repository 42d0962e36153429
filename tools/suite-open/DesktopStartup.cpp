/*
 * Carries one startup id from the launch of a program to the end of its startup notice on an X11
 * display. id() picks the id, announce() publishes it and exports it, and watch() then follows the
 * process. An empty id means there is nothing to track, and announce(), watch() and end() return
 * at once on it. No X11Desktop outlives the call that made it, so the calls share only the id and
 * the environment variable.
 */
#include "DesktopStartup.h"

#include "StartupNotice.h"
#include "X11Desktop.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kIdVariable[] = "DESKTOP_STARTUP_ID";
// As desktops wait for a program that never says it has started.
const std::chrono::seconds kMostStartup(DesktopStartup::kMostStartupSeconds);
const int kPollMs = 100;

bool hasDisplay()
{
    const char *display = std::getenv("DISPLAY");
    return display && *display;
}

} // namespace

std::string DesktopStartup::givenId()
{
    const char *given = std::getenv(kIdVariable);
    // It goes into messages and environments: only an id like ours is taken.
    if (given && StartupNotice::isUsableId(given))
        return given;
    return std::string();
}

std::string DesktopStartup::id()
{
    if (!hasDisplay())
        return std::string();
    const std::string given = givenId();
    if (!given.empty())
        return given;
    X11Desktop desktop;
    if (!desktop.isConnected())
        return std::string();
    return desktop.newStartupId("suite-open", 0);
}

// Without a connection the environment stays as it was; otherwise a program started afterwards
// inherits the id.
void DesktopStartup::announce(const std::string &id, const std::string &name)
{
    if (id.empty())
        return;
    X11Desktop desktop;
    if (!desktop.isConnected())
        return;
    // Handled before the product can end it.
    desktop.sendStartupMessage(StartupNotice::newMessage(id, name, desktop.screenNumber()));
    ::setenv(kIdVariable, id.c_str(), 1);
}

void DesktopStartup::watch(long pid, const std::string &id)
{
    if (id.empty())
        return;
    X11Desktop desktop;
    if (!desktop.isConnected())
        return;
    desktop.watchStartupMessages();
    const auto deadline = std::chrono::steady_clock::now() + kMostStartup;
    for (;;) {
        if (desktop.sawStartupEnd(id))
            return;
        int status = 0;
        // 0 means the child still runs. Its pid (now reaped, status dropped) or -1, as for a
        // process that is no child of ours, ends the wait.
        const pid_t ended = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
        if (ended != 0 || !desktop.windowsOf(pid).empty() ||
            std::chrono::steady_clock::now() >= deadline)
            break;
        // The timeout matters: a child's exit does not wake this descriptor, so it is noticed up
        // to 100 ms late.
        pollfd fd = {desktop.fileDescriptor(), POLLIN, 0};
        if (::poll(&fd, 1, kPollMs) < 0 && errno != EINTR)
            break;
    }
    desktop.endStartup(id);
}

DesktopStartup::Forward DesktopStartup::bringForward(const std::vector<long> &pids,
                                                     const std::string &id)
{
    if (!hasDisplay())
        return Forward::CannotTell;
    X11Desktop desktop;
    if (!desktop.isConnected())
        return Forward::CannotTell;
    // The first pid with a window wins; NoWindow means that none of them had one.
    for (long pid : pids) {
        const std::vector<X11Desktop::Window> windows = desktop.windowsOf(pid);
        if (!windows.empty()) {
            desktop.activateForStart(windows.front(), id);
            desktop.sync();
            return Forward::Brought;
        }
    }
    return Forward::NoWindow;
}

void DesktopStartup::end(const std::string &id)
{
    if (id.empty())
        return;
    X11Desktop desktop;
    desktop.endStartup(id);
}
