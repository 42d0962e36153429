/*
 * Listens on its own X connection for startup messages broadcast to the root window and reads the
 * pointer's image. Messages arrive as client messages of 20 bytes each; drain() joins them per
 * sending window and moves finished ones to a list that only grows. Both query methods for
 * messages go through drain(), so events are read only when a caller asks.
 */
#include "DesktopWatch.h"

#include "TestWait.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

DesktopWatch::DesktopWatch(const QString &display) : m_display(XOpenDisplay(display.toLocal8Bit()))
{
    if (!m_display)
        return;
    int event = 0;
    int error = 0;
    XFixesQueryExtension(m_display, &event, &error);
    // Startup messages go to the root window with this mask.
    XSelectInput(m_display, DefaultRootWindow(m_display), PropertyChangeMask);
    // Waits until the server has handled the event selection, so that a message sent once the
    // constructor has returned is not missed.
    XSync(m_display, False);
}

DesktopWatch::~DesktopWatch()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void DesktopWatch::drain()
{
    if (!m_display)
        return;
    const Atom begin = XInternAtom(m_display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(m_display, "_NET_STARTUP_INFO", False);
    // Brings in what the server has already sent; False keeps those events in the queue for the
    // loop below.
    XSync(m_display, False);
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != ClientMessage || event.xclient.format != 8)
            continue;
        const Atom type = event.xclient.message_type;
        // A continuation counts only if its window has a message open; one whose beginning was not
        // seen is dropped.
        if (type != begin && (type != more || !m_partial.count(event.xclient.window)))
            continue;
        QByteArray &partial = m_partial[event.xclient.window];
        if (type == begin)
            partial.clear();
        const QByteArray piece(event.xclient.data.b, 20);
        // A zero byte ends the message. One of 45 bytes takes three pieces, 20, 20 and 5; one of
        // exactly 40 also takes three, the last adding nothing.
        const int end = piece.indexOf('\0');
        partial += end < 0 ? piece : piece.left(end);
        if (end >= 0) {
            m_messages.append(partial);
            m_partial.erase(event.xclient.window);
        }
    }
}

QList<QByteArray> DesktopWatch::startupMessages()
{
    drain();
    return m_messages;
}

bool DesktopWatch::waitForStartupMessage(const std::function<bool(const QByteArray &)> &match,
                                         int timeoutMs)
{
    return TestWait::until(
        [&] {
            // Goes through the whole list on each poll, so a message that came before the call can
            // match too.
            for (const QByteArray &message : startupMessages())
                if (match(message))
                    return true;
            return false;
        },
        timeoutMs);
}

QByteArray DesktopWatch::cursorImage() const
{
    if (!m_display)
        return QByteArray();
    XFixesCursorImage *image = XFixesGetCursorImage(m_display);
    if (!image)
        return QByteArray();
    QByteArray bytes;
    for (const int value :
         {int(image->width), int(image->height), int(image->xhot), int(image->yhot)})
        bytes += QByteArray::number(value) + ' ';
    // The pixels come in longs, one 32-bit ARGB value each.
    for (int i = 0; i < image->width * image->height; ++i)
        bytes += QByteArray::number(quint32(image->pixels[i]), 16) + ' ';
    XFree(image);
    return bytes;
}
