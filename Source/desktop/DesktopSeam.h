#ifndef DESKTOPSEAM_H
#define DESKTOPSEAM_H

#include <QByteArray>

#include <functional>
#include <memory>

class QWidget;

// What the window needs from the desktop it runs on, one implementation per
// platform: activating the window for a start of the launcher, and the
// start-notification ids of what a click starts. The platform is chosen when
// the seam is first asked for, never at start-up.
class DesktopSeam
{
public:
    virtual ~DesktopSeam();

    // The seam of the desktop this application runs on. startEnded is called
    // with the id of a start that the desktop has seen end.
    static std::unique_ptr<DesktopSeam>
    forThisDesktop(std::function<void(const QByteArray &id)> startEnded);

    // Whether the window shows a busy pointer while a start runs; where the
    // desktop shows starts itself (the Dock), it does not.
    virtual bool showsBusyPointer() const { return true; }
    // A new id for a start from a click, to hand the opener in
    // DESKTOP_STARTUP_ID; empty where the desktop has none.
    virtual QByteArray newStartId() { return QByteArray(); }
    // Asks the desktop for an activation token that lets what a click starts
    // come forward, for the input event just given; ready gets it (empty
    // where there is none) now or from the event loop, within a short time.
    virtual void requestToken(QWidget *window, std::function<void(const QByteArray &)> ready);
    // The window has been shown and raised for a launcher started again with
    // startupId and token (either may be empty): activates it, asking the
    // desktop to let it come forward, and ends the notification of that
    // start, which no window of its own ends.
    virtual void activate(QWidget *window, const QByteArray &startupId, const QByteArray &token);
};

#endif // DESKTOPSEAM_H
