#ifndef LAUNCHERRUN_H
#define LAUNCHERRUN_H

#include "XClient.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// One run of a launcher on an X display: started with the pointer parked
// away from where its window will be, its window waited for, driven with
// pointer events, closed as a window manager's close button would, and waited
// for. Every wait is bounded; the destructor ends whatever is still running.
class LauncherRun
{
public:
    using WindowId = XClient::WindowId;

    // How long each wait lasts unless a run is given its own: a minute, more
    // in the sanitizer build.
    static const int kWaitMs;

    explicit LauncherRun(const QString &display, int waitMs = kWaitMs);
    ~LauncherRun();
    LauncherRun(const LauncherRun &) = delete;
    LauncherRun &operator=(const LauncherRun &) = delete;

    // The test's own environment with DISPLAY, the X11 platform and the
    // locale C.UTF-8, and bin first on the search path when given.
    QProcessEnvironment environment(const QString &bin = QString()) const;
    // Replaces the locale variables with LANG=lang; none at all for a null lang.
    static void setLocale(QProcessEnvironment *env, const QString &lang);

    // Before start: the program's standard error goes to file rather than to
    // the test's output, and a failure to show a window quotes it.
    void setErrorFile(const QString &file);
    // What the program has written there so far; empty without a file.
    QByteArray errorOutput() const;

    // Parks the pointer in the screen's far corner and gives the keyboard
    // focus back to the root window, then starts the program: nothing an
    // earlier window left behind carries over.
    bool start(const QString &program, const QProcessEnvironment &environment, QString *pWhy,
               const QStringList &arguments = QStringList(), const QString &workingDir = QString());
    // Waits for the launcher's mapped windows, until it answers from its
    // event loop, so that a second window made at start-up is among them;
    // fails if it ends first, if none appears, or if the pointer is over one:
    // it would start hovered.
    bool waitForWindows(QString *pWhy);
    // Waits until the launcher answers from its event loop, and has been
    // round it once more: what it did for the events it had before (a click,
    // say), and what that left for the loop's next turn, is done and has
    // reached the server. False if it does not answer in time.
    bool answersFromEventLoop() const;

    QList<WindowId> windows() const { return m_windows; }
    // The first window, which all below work on.
    WindowId window() const { return m_windows.value(0); }
    QString title() const;
    QSize size() const;
    QRect geometry() const; // on the screen
    QImage grab() const;    // one pixel per device pixel; null if none
    // Screenshots until one satisfies ready; null if none does in time.
    QImage grabWhen(const std::function<bool(const QImage &)> &ready) const;

    // Pointer moves (in the window's pixels, or the screen's), waited for
    // until the server has made them, and the first button.
    bool moveTo(const QPoint &inWindow);
    bool moveOnScreen(const QPoint &onScreen);
    bool parkPointer();
    bool click();
    bool press();
    bool release();
    // Gives the window the keyboard focus, as clicking its title bar would,
    // and types keys into it by xdotool's names ("Tab", "shift+Tab", "space").
    bool focusWindow();
    bool key(const QStringList &keys);

    // Sends WM_DELETE_WINDOW and waits for the launcher to end.
    bool closeAndWait(QString *pWhy);

    bool isRunning();

    // Runs xdotool with arguments on display; whether it ended with 0 in time.
    static bool xdotool(const QString &display, const QStringList &arguments, int waitMs = kWaitMs);
    qint64 processId() const { return m_process.processId(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    int exitCode() const { return m_process.exitCode(); }

private:
    bool xdotool(const QStringList &arguments) { return xdotool(m_display, arguments, m_waitMs); }
    bool failQuotingErrors(QString *pWhy, const QString &why) const;

    QString m_display;
    int m_waitMs;
    XClient m_x;
    QProcess m_process;
    QString m_errorFile;
    QList<WindowId> m_windows;
};

#endif // LAUNCHERRUN_H
