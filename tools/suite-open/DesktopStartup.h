#ifndef DESKTOPSTARTUP_H
#define DESKTOPSTARTUP_H

#include <string>
#include <vector>

// What suite-open tells an X11 desktop about a product it starts or brings
// forward, so that the desktop shows the start as for its own programs and
// lets the product's window take the focus. Without an X display every step
// does nothing.
class DesktopStartup
{
public:
    // The startup-notification id to use: the one suite-open was given in
    // DESKTOP_STARTUP_ID (the launcher's), else a new one; empty without X.
    static std::string id();
    // The id suite-open was given in DESKTOP_STARTUP_ID, when usable, with or
    // without X: a product asked to come forward on the session bus takes it
    // as well (GTK uses it as its activation token on Wayland).
    static std::string givenId();

    // Tells the desktop that the product called name starts, under id, and
    // puts id in the environment the product inherits.
    static void announce(const std::string &id, const std::string &name);
    // In the product's parent, until its window shows (the product ends the
    // notification itself, or its window appears), it ends, or 20 s pass;
    // ends the notification where the product did not.
    static void watch(long pid, const std::string &id);

    // Ends the notification of id: the start failed.
    static void end(const std::string &id);

    // How long a start may take: a start is shown at most this long, and a
    // copy that has shown no window after it is taken for one that shows none.
    static constexpr int kMostStartupSeconds = 20;

    enum class Forward
    {
        Brought,   // a window was activated, and the notification of id ended
        NoWindow,  // none of pids has a window
        CannotTell // there is no X
    };
    // Activates the first window of the first of pids that has one, and ends
    // the notification of id; otherwise the notification is the caller's.
    static Forward bringForward(const std::vector<long> &pids, const std::string &id);
};

#endif // DESKTOPSTARTUP_H
