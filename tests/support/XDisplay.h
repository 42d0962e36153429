#ifndef XDISPLAY_H
#define XDISPLAY_H

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// A private Xvfb server for one test program, on a display number the server
// picks itself, so that parallel tests never collide.
class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    // Starts the server, its screen `width` x `height` pixels, and waits until
    // it accepts clients. On failure returns false and says why in *pError.
    bool start(QString *pError = nullptr, int width = 1024, int height = 768);
    void stop();

    // ":N", for DISPLAY; empty until started.
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// Finds top-level windows on an X display and closes them as a window
// manager would: with a WM_DELETE_WINDOW message, which lets the program shut
// down cleanly (unlike destroying the window or killing the client).
class XWindowCloser
{
public:
    using WindowId = unsigned long;

    explicit XWindowCloser(const QString &display);
    ~XWindowCloser();
    XWindowCloser(const XWindowCloser &) = delete;
    XWindowCloser &operator=(const XWindowCloser &) = delete;

    bool isConnected() const { return m_display != nullptr; }

    // The first mapped top-level window whose title is `title`, or of process
    // `pid` (_NET_WM_PID); polls until timeoutMs has passed, 0 if none.
    WindowId findByTitle(const QString &title, int timeoutMs);
    WindowId findByPid(qint64 pid, int timeoutMs);

    // The window's title: _NET_WM_NAME (UTF-8), else WM_NAME.
    QString title(WindowId window);

    // Asks the window's program to close it (WM_PROTOCOLS / WM_DELETE_WINDOW).
    bool close(WindowId window);

    // Sends the window a _NET_WM_PING and waits for its program to answer,
    // which it does from its event loop: everything the program did before
    // it came back to the loop has reached the server by then.
    bool ping(WindowId window, int timeoutMs);

private:
    template <typename Match> WindowId find(Match match, int timeoutMs);

    struct _XDisplay *m_display = nullptr;
};

// Starts `program` on the server's display (platform xcb) with `bin` first on
// the search path and the given extra variables, its output forwarded, and
// waits for its first window. Returns the window, or 0 and says why in *pError.
XWindowCloser::WindowId startOnDisplay(QProcess &process, const XvfbServer &xvfb,
                                       const QString &program, const QString &bin,
                                       const QProcessEnvironment &extra, int timeoutMs,
                                       QString *pError);

#endif // XDISPLAY_H
