#ifndef XCLIENT_H
#define XCLIENT_H

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

// A connection to an X display for tests: finds top-level windows, reads
// their titles, places and pixels, closes them as a window manager would, and
// sees where the pointer is. Under a reparenting window manager it finds the
// programs' own windows inside the manager's frames.
class XClient
{
public:
    using WindowId = unsigned long;

    explicit XClient(const QString &display);
    ~XClient();
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    bool isConnected() const { return m_display != nullptr; }

    QSize screenSize() const;

    // Whether a window manager runs on the display: the root's
    // _NET_SUPPORTING_WM_CHECK names a window that names itself, as EWMH has it.
    bool hasWindowManager() const;
    // The window the window manager has made active (_NET_ACTIVE_WINDOW); 0 if
    // none, or without a window manager.
    WindowId activeWindow() const;

    // The mapped top-level windows of process pid (_NET_WM_PID).
    QList<WindowId> windowsOf(qint64 pid) const;
    // Polls until process pid has a mapped top-level window, until stop()
    // says to stop, or until timeoutMs has passed; empty if none.
    QList<WindowId> waitForWindowsOf(qint64 pid, int timeoutMs,
                                     const std::function<bool()> &stop = {}) const;
    // The mapped top-level windows titled `title`.
    QList<WindowId> windowsTitled(const QString &title) const;
    // The first mapped top-level window titled `title`, polled for as long;
    // 0 if none.
    WindowId waitForTitle(const QString &title, int timeoutMs) const;

    // The window's title: _NET_WM_NAME (UTF-8), else WM_NAME.
    QString title(WindowId window) const;
    // Where the window is on the screen, in pixels; null if it cannot be read.
    QRect geometry(WindowId window) const;
    // A screenshot of the window, one image pixel per device pixel; null if
    // the window cannot be read.
    QImage grab(WindowId window) const;
    // Where the pointer is, in the window's pixels, or the screen's.
    QPoint pointerIn(WindowId window) const;
    QPoint pointerOnScreen() const;

    // Gives the keyboard focus to whatever window is under the pointer, as
    // a server has it when it starts.
    void resetFocus() const;

    // Asks the window's program to close it (WM_PROTOCOLS / WM_DELETE_WINDOW),
    // which lets it shut down cleanly, unlike destroying the window.
    bool close(WindowId window) const;

    // Sends the window a _NET_WM_PING and waits for its program to answer,
    // which it does from its event loop: everything the program did before
    // it came back to the loop has reached the server by then.
    bool ping(WindowId window, int timeoutMs) const;

private:
    // The programs' top-level windows that are mapped and match: the window
    // manager's client list when one runs, else the root's children.
    QList<WindowId> mappedTopLevels(const std::function<bool(WindowId)> &match) const;
    // The windows of a window-list property of window; empty if unset.
    QList<WindowId> windowList(WindowId window, const char *property) const;

    struct _XDisplay *m_display;
};

#endif // XCLIENT_H
