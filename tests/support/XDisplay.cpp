/*
 * Runs a private Xvfb server, starts programs on it and finds, pings and closes their windows.
 * XvfbServer must be started first, since its display name comes from the number the server
 * prints; startOnDisplay puts that name in the program's environment and opens an XWindowCloser on
 * the same display to wait for the window. XWindowCloser holds its own Xlib connection, and both
 * of its finders share one polling loop over the root's children. That loop does not consult a
 * window manager's client list, so it suits a display where the programs' windows are direct
 * children of the root.
 */
#include "XDisplay.h"

#include <QDeadlineTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// QProcess must not be destroyed with its child still running, so the server is ended and reaped
// first.
XvfbServer::~XvfbServer()
{
    stop();
}

bool XvfbServer::start(QString *pError, int width, int height)
{
    // The message is built before stop() runs, so it can still quote the error output of a server
    // that is then ended.
    const auto fail = [&](const QString &why) {
        if (pError)
            *pError = why;
        stop();
        return false;
    };
    // -displayfd 1: the server picks a free display and writes its number to
    // standard output once it accepts connections. -noreset: by default the
    // server resets when its last client leaves, and refuses or drops the
    // clients that connect meanwhile, such as the next launcher of a test.
    m_process.setProgram(QStringLiteral("Xvfb"));
    // With the default size the last argument becomes 1024x768x24: width, height and colour depth.
    m_process.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                            QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("%1x%2x24").arg(width).arg(height)});
    // Standard output carries the display number, so error messages must not be mixed into it;
    // they are read separately if the start fails.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return fail(QStringLiteral("cannot start Xvfb: ") + m_process.errorString());
    QByteArray out;
    const QDeadlineTimer deadline(30000);
    // The number may arrive in pieces, so the output is gathered until the newline shows that it
    // is complete. Stopping earlier could take "1" for a display that is really 12.
    while (!out.contains('\n')) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return fail(QStringLiteral("Xvfb gave no display: ") +
                        QString::fromLocal8Bit(m_process.readAllStandardError()));
        // Waits in short steps, so that a server that has died or an expired deadline is noticed
        // soon.
        m_process.waitForReadyRead(200);
        out += m_process.readAllStandardOutput();
    }
    // Output of "99" and a newline gives ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
    return true;
}

// Asks the server to end, and kills it if it has not done so within 10 seconds. Calling it again,
// or before start(), does no harm: only the display name is cleared.
void XvfbServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    m_display.clear();
}

XWindowCloser::XWindowCloser(const QString &display)
{
    m_display = XOpenDisplay(display.toLocal8Bit().constData());
}

XWindowCloser::~XWindowCloser()
{
    if (m_display)
        XCloseDisplay(m_display);
}

// Returns the first viewable child of the root that match accepts, or 0 after the timeout.
// XQueryTree lists children from the bottom of the stack up, so the lowest of several matches
// wins. As a template defined here, it can be used only by the finders in this source file.
template <typename Match> XWindowCloser::WindowId XWindowCloser::find(Match match, int timeoutMs)
{
    if (!m_display)
        return 0;
    const QDeadlineTimer deadline(timeoutMs);
    // The test comes at the end, so even a timeout of 0 searches once.
    do {
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children,
                       &count)) {
            WindowId found = 0;
            for (unsigned int i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes;
                // A window is matched only once it is viewable; a program often creates its
                // window, title and process id included, before mapping it.
                if (XGetWindowAttributes(m_display, children[i], &attributes) &&
                    attributes.map_state == IsViewable && match(children[i]))
                    found = children[i];
            }
            // The list belongs to the caller and is freed in each round, before a find returns; it
            // is null when the root has no children.
            if (children)
                XFree(children);
            if (found)
                return found;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return 0;
}

XWindowCloser::WindowId XWindowCloser::findByTitle(const QString &wanted, int timeoutMs)
{
    return find([&](Window w) { return title(w) == wanted; }, timeoutMs);
}

// Matches the id the program itself wrote on its window, so a window opened by a child of that
// process is not found.
XWindowCloser::WindowId XWindowCloser::findByPid(qint64 pid, int timeoutMs)
{
    const Atom netWmPid = XInternAtom(m_display, "_NET_WM_PID", False);
    return find(
        [&](Window w) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char *data = nullptr;
            bool same = false;
            if (XGetWindowProperty(m_display, w, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                                   &items, &after, &data) == Success &&
                data) {
                // One 32-bit item is expected, and Xlib stores it in a full long, hence the cast.
                // A missing property leaves data null and counts as no match.
                same = format == 32 && items == 1 &&
                       qint64(*reinterpret_cast<unsigned long *>(data)) == pid;
                XFree(data);
            }
            return same;
        },
        timeoutMs);
}

// Reads the UTF-8 name first, and the older Latin-1 name if that is unset or not stored as
// UTF8_STRING with 8-bit items.
QString XWindowCloser::title(WindowId window)
{
    if (!m_display || !window)
        return QString();
    const Atom netWmName = XInternAtom(m_display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // The length is in 32-bit units, so up to 16384 bytes of the title are read.
    if (XGetWindowProperty(m_display, window, netWmName, 0, 4096, False, utf8, &type, &format,
                           &items, &after, &data) == Success &&
        data) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), int(items));
        XFree(data);
        if (type == utf8 && format == 8)
            return name;
    }
    char *name = nullptr;
    if (XFetchName(m_display, window, &name) && name) {
        const QString latin = QString::fromLatin1(name);
        XFree(name);
        return latin;
    }
    return QString();
}

bool XWindowCloser::close(WindowId window)
{
    if (!m_display || !window)
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(m_display, window, False, NoEventMask, &event) != 0;
    // No reply is awaited here, so without the flush the message could stay in Xlib's buffer until
    // some later call.
    XFlush(m_display);
    return sent;
}

bool XWindowCloser::ping(WindowId window, int timeoutMs)
{
    if (!m_display || !window)
        return false;
    const Window root = DefaultRootWindow(m_display);
    const Atom protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
    const Atom netWmPing = XInternAtom(m_display, "_NET_WM_PING", False);
    static long s_nextStamp = 1;
    // The counter is shared by all XWindowCloser objects of the process, so their pings carry
    // different numbers and an old answer cannot match a new ping.
    const long stamp = s_nextStamp++;
    // Qt sends the answer to the root window, to the clients that select
    // its structure notifications (or redirect its substructure, as a
    // window manager does).
    XSelectInput(m_display, root, StructureNotifyMask);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(netWmPing);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = long(window);
    bool answered = XSendEvent(m_display, window, False, NoEventMask, &event) != 0;
    XFlush(m_display);
    if (answered) {
        answered = false;
        const QDeadlineTimer deadline(timeoutMs);
        while (!answered && !deadline.hasExpired()) {
            // Sleeps only when nothing is queued, so a run of unrelated events is worked through
            // without delay while the deadline still holds.
            if (!XPending(m_display)) {
                QThread::msleep(10);
                continue;
            }
            XEvent reply;
            XNextEvent(m_display, &reply);
            answered = reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                       reply.xclient.data.l[0] == long(netWmPing) &&
                       (reply.xclient.data.l[1] & 0xffffffffL) == stamp;
        }
    }
    // Selecting no events stops further notifications from the root; the sync then drops those
    // already on their way, along with anything else queued on this connection.
    XSelectInput(m_display, root, NoEventMask);
    XSync(m_display, True);
    return answered;
}

XWindowCloser::WindowId startOnDisplay(QProcess &process, const XvfbServer &xvfb,
                                       const QString &program, const QString &bin,
                                       const QProcessEnvironment &extra, int timeoutMs,
                                       QString *pError)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), xvfb.display());
    // Putting bin in front lets programs in it win over installed ones of the same name.
    env.insert(QStringLiteral("PATH"), bin + ":" + env.value(QStringLiteral("PATH")));
    // Goes in last, so the caller's variables replace those set above, even DISPLAY or PATH.
    env.insert(extra);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, QStringList());
    // timeoutMs applies here and again to the search for the window, so the whole call can take
    // about twice as long.
    if (!process.waitForStarted(timeoutMs)) {
        if (pError)
            *pError = process.errorString();
        return 0;
    }
    // This connection closes on return. The window id stays usable, as it names an object of the
    // server and can be given to another XWindowCloser on the same display.
    XWindowCloser x(xvfb.display());
    const XWindowCloser::WindowId window = x.findByPid(process.processId(), timeoutMs);
    // The process is left running when no window appears; ending it is up to the owner of the
    // QProcess.
    if (!window && pError)
        *pError = QStringLiteral("%1 showed no window").arg(program);
    return window;
}
