/*
 * Queries and drives the windows of an X display through one Xlib connection held in m_display.
 * Searches run through mappedTopLevels, which collects candidates from the window manager's client
 * list or the root's children and passes the viewable ones to a match by process or title; the
 * waiting variants repeat such a search until a deadline. A failed connection leaves m_display
 * null, and the methods then answer with an empty, zero or false result. The first object built
 * installs an error handler for the whole process, so a window that vanishes between two calls
 * makes a request fail rather than end the program.
 */
#include "XClient.h"

#include <QDeadlineTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Pause between two searches in the waiting methods, in milliseconds; a wait can overrun its
// timeout by about this much.
const int kPollMs = 50;

// The handler that was in place before ours. Xlib keeps one handler per process, not per
// connection, so this is shared by all XClient objects.
XErrorHandler s_previousHandler = nullptr;

// A window may go away between finding it and reading it (a launcher that
// ends, or is killed); the call then fails instead of ending the test.
int ignoreGoneWindows(Display *display, XErrorEvent *error)
{
    // BadMatch belongs here too: XGetImage raises it for a window that is no longer viewable or
    // lies partly off the screen. The return value is ignored by Xlib; the failed call reports
    // through its own result.
    if (error->error_code == BadWindow || error->error_code == BadDrawable ||
        error->error_code == BadMatch)
        return 0;
    // Other errors are real mistakes and go on to the earlier handler; Xlib's default one prints
    // the error and exits.
    return s_previousHandler ? s_previousHandler(display, error) : 0;
}

// Extracts one colour component of a pixel and scales it to 0..255, whatever its width in the
// visual. With mask 0xf800 the shift is 11 and max is 31, so a component of 16 gives 16 * 255 / 31
// = 131 and one of 31 gives 255.
int channel(unsigned long pixel, unsigned long mask)
{
    // Without a set bit the loop below would never find an end, and max would be 0 in the
    // division.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long max = mask >> shift;
    return int(((pixel & mask) >> shift) * 255 / max);
}

} // namespace

XClient::XClient(const QString &display) : m_display(XOpenDisplay(display.toLocal8Bit()))
{
    // A static initialiser runs once per process. Installing the handler again would store
    // ignoreGoneWindows as its own predecessor, and an error it passes on would then recurse
    // without end.
    static const bool s_installed = [] {
        s_previousHandler = XSetErrorHandler(ignoreGoneWindows);
        return true;
    }();
    Q_UNUSED(s_installed);
}

XClient::~XClient()
{
    if (m_display)
        XCloseDisplay(m_display);
}

QSize XClient::screenSize() const
{
    if (!m_display)
        return QSize();
    const int screen = DefaultScreen(m_display);
    return QSize(DisplayWidth(m_display, screen), DisplayHeight(m_display, screen));
}

// Reads at most 4096 window ids, as the length is given in 32-bit units. An unset property, one of
// another type and a failed request all give an empty list.
QList<XClient::WindowId> XClient::windowList(WindowId window, const char *property) const
{
    QList<WindowId> windows;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    if (!m_display || !window ||
        XGetWindowProperty(m_display, window, XInternAtom(m_display, property, False), 0, 4096,
                           False, XA_WINDOW, &type, &format, &items, &after, &data) != Success ||
        !data)
        return windows;
    if (type == XA_WINDOW && format == 32) {
        // Xlib hands out format 32 data as an array of long, which is 8 bytes per item on 64-bit
        // Linux, so reading it as 32-bit integers would split each id.
        const auto *ids = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i < items; ++i)
            windows.append(ids[i]);
    }
    XFree(data);
    return windows;
}

bool XClient::hasWindowManager() const
{
    if (!m_display)
        return false;
    // A window manager that ended leaves the root's property naming a window
    // that is gone.
    const QList<WindowId> check =
        windowList(DefaultRootWindow(m_display), "_NET_SUPPORTING_WM_CHECK");
    // The second read is what detects a stale property: if the named window is gone, its list
    // comes back empty and differs from check.
    return check.size() == 1 && windowList(check.first(), "_NET_SUPPORTING_WM_CHECK") == check;
}

XClient::WindowId XClient::activeWindow() const
{
    if (!m_display)
        return 0;
    // value(0) takes the first entry and gives 0 for an empty list, so an unset property needs no
    // case of its own.
    return windowList(DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW").value(0);
}

QList<XClient::WindowId> XClient::mappedTopLevels(const std::function<bool(WindowId)> &match) const
{
    QList<WindowId> found;
    if (!m_display)
        return found;
    QList<WindowId> candidates;
    if (hasWindowManager()) {
        // The root's children are the manager's frames; the programs'
        // windows lie inside them.
        candidates = windowList(DefaultRootWindow(m_display), "_NET_CLIENT_LIST");
    } else {
        // Without a manager the programs' windows are direct children of the root. XQueryTree
        // lists them from the bottom of the stack to the top, which fixes the order of the result.
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return found;
        for (unsigned int i = 0; i < count; ++i)
            candidates.append(children[i]);
        if (children)
            XFree(children);
    }
    for (const WindowId w : qAsConst(candidates)) {
        // IsViewable means that the window and all its ancestors are mapped, so a client inside an
        // unmapped frame is left out. The match runs last, and costs requests only for windows
        // that can be seen.
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_display, w, &attributes) && attributes.map_state == IsViewable &&
            match(w))
            found.append(w);
    }
    return found;
}

QList<XClient::WindowId> XClient::windowsOf(qint64 pid) const
{
    if (!m_display)
        return {};
    const Atom netWmPid = XInternAtom(m_display, "_NET_WM_PID", False);
    return mappedTopLevels([&](WindowId w) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        bool same = false;
        if (XGetWindowProperty(m_display, w, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data) {
            // A property stored with another type comes back with no items, so the count has to be
            // tested before the value is read.
            same = format == 32 && items == 1 &&
                   qint64(*reinterpret_cast<unsigned long *>(data)) == pid;
            XFree(data);
        }
        return same;
    });
}

// Searches once before looking at the deadline, so a timeout of 0 still makes one attempt. Windows
// found in a round are returned even if stop() would have ended the wait.
QList<XClient::WindowId> XClient::waitForWindowsOf(qint64 pid, int timeoutMs,
                                                   const std::function<bool()> &stop) const
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QList<WindowId> windows = windowsOf(pid);
        if (!windows.isEmpty() || !m_display || (stop && stop()) || deadline.hasExpired())
            return windows;
        QThread::msleep(kPollMs);
    }
}

QList<XClient::WindowId> XClient::windowsTitled(const QString &wanted) const
{
    return mappedTopLevels([&](WindowId w) { return title(w) == wanted; });
}

XClient::WindowId XClient::waitForTitle(const QString &wanted, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QList<WindowId> windows = windowsTitled(wanted);
        if (!windows.isEmpty())
            return windows.first();
        if (!m_display || deadline.hasExpired())
            return 0;
        QThread::msleep(kPollMs);
    }
}

// Prefers the UTF-8 property and falls back to the Latin-1 one if the first is unset or has
// another type or format. An untitled window gives an empty string.
QString XClient::title(WindowId window) const
{
    if (!m_display || !window)
        return QString();
    const Atom netWmName = XInternAtom(m_display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(m_display, window, netWmName, 0, 4096, False, utf8, &type, &format,
                           &items, &after, &data) == Success &&
        data) {
        // The length comes from the item count, which equals bytes only for format 8; the name is
        // therefore used only after the check below.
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

// The position in the attributes is relative to the parent, which is the manager's frame when
// there is one. Translating the window's own (0, 0) to the root gives the place on the screen; the
// size excludes the border.
QRect XClient::geometry(WindowId window) const
{
    XWindowAttributes a;
    Window child = 0;
    int x = 0, y = 0;
    if (!m_display || !window || !XGetWindowAttributes(m_display, window, &a) ||
        !XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y,
                               &child))
        return QRect();
    return QRect(x, y, a.width, a.height);
}

// Relies on geometry() to reject a null connection, a zero id or a vanished window, each of which
// yields an empty size.
QImage XClient::grab(WindowId window) const
{
    const QSize s = geometry(window).size();
    if (s.isEmpty())
        return QImage();
    // The window can still disappear or be unmapped after its size was read; XGetImage then
    // returns null because the error handler swallows the error.
    XImage *x = XGetImage(m_display, window, 0, 0, unsigned(s.width()), unsigned(s.height()),
                          AllPlanes, ZPixmap);
    if (!x)
        return QImage();
    QImage image(s, QImage::Format_RGB32);
    for (int y = 0; y < s.height(); ++y) {
        for (int xx = 0; xx < s.width(); ++xx) {
            // XGetPixel hides the image's depth and byte order, and the masks tell where each
            // colour lies in the value.
            const unsigned long p = XGetPixel(x, xx, y);
            image.setPixel(
                xx, y,
                qRgb(channel(p, x->red_mask), channel(p, x->green_mask), channel(p, x->blue_mask)));
        }
    }
    XDestroyImage(x);
    return image;
}

QPoint XClient::pointerIn(WindowId window) const
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    // XQueryPointer returns false when the pointer is on another screen. Otherwise x and y count
    // from the window's origin and may lie outside the window.
    if (!m_display || !window ||
        !XQueryPointer(m_display, window, &root, &child, &rootX, &rootY, &x, &y, &buttons))
        return QPoint(-1, -1);
    return QPoint(x, y);
}

QPoint XClient::pointerOnScreen() const
{
    return m_display ? pointerIn(DefaultRootWindow(m_display)) : QPoint(-1, -1);
}

void XClient::resetFocus() const
{
    if (!m_display)
        return;
    XSetInputFocus(m_display, PointerRoot, RevertToPointerRoot, CurrentTime);
    // Waits until the server has processed the request, so input sent afterwards over another
    // connection meets the new focus.
    XSync(m_display, False);
}

bool XClient::close(WindowId window) const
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
    // With an empty event mask the server delivers the message to the client that created the
    // window. The result says only that the message was sent, not that the program closed
    // anything.
    const bool sent = XSendEvent(m_display, window, False, NoEventMask, &event) != 0;
    XFlush(m_display);
    return sent;
}

bool XClient::ping(WindowId window, int timeoutMs) const
{
    if (!m_display || !window)
        return false;
    const Window root = DefaultRootWindow(m_display);
    const Atom protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
    const Atom netWmPing = XInternAtom(m_display, "_NET_WM_PING", False);
    // Each ping gets its own number, so an answer that arrives late from a ping that timed out,
    // say number 1, is not taken for the answer to number 2.
    static long s_nextStamp = 1;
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
            // XNextEvent blocks while the queue is empty, which would defeat the deadline; it is
            // called only when an event is waiting.
            if (!XPending(m_display)) {
                QThread::msleep(10);
                continue;
            }
            XEvent reply;
            XNextEvent(m_display, &reply);
            // The root also reports other events, which are read and dropped here. The mask undoes
            // any sign extension of the 32-bit value into a 64-bit long.
            answered = reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                       reply.xclient.data.l[0] == long(netWmPing) &&
                       (reply.xclient.data.l[1] & 0xffffffffL) == stamp;
        }
    }
    // Ends the selection made above, then discards what is still queued, so nothing left from this
    // ping reaches the next one.
    XSelectInput(m_display, root, NoEventMask);
    XSync(m_display, True);
    return answered;
}
