/*
 * Connects to an X display, which the object closes when it goes, and copies a window's pixels
 * into a QImage. The colour masks of the fetched image say where each channel lies in a pixel.
 */
#include "WindowGrabber.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

int channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    // Scales any channel width to 0-255: mask 0xf800 gives shift 11 and max 31, so a value of 16
    // becomes 131.
    const unsigned long max = mask >> shift;
    return int(((pixel & mask) >> shift) * 255 / max);
}

} // namespace

WindowGrabber::WindowGrabber(const QString &display) : m_display(XOpenDisplay(display.toLatin1()))
{
}

WindowGrabber::~WindowGrabber()
{
    if (m_display)
        XCloseDisplay(m_display);
}

QSize WindowGrabber::size(unsigned long window)
{
    XWindowAttributes a;
    if (!m_display || !XGetWindowAttributes(m_display, window, &a))
        return QSize();
    return QSize(a.width, a.height);
}

QImage WindowGrabber::grab(unsigned long window)
{
    const QSize s = size(window);
    // An empty size also stands for a missing connection, so m_display is valid below.
    if (s.isEmpty())
        return QImage();
    XImage *x = XGetImage(m_display, window, 0, 0, unsigned(s.width()), unsigned(s.height()),
                          AllPlanes, ZPixmap);
    if (!x)
        return QImage();
    QImage image(s, QImage::Format_RGB32);
    for (int y = 0; y < s.height(); ++y) {
        for (int xx = 0; xx < s.width(); ++xx) {
            const unsigned long p = XGetPixel(x, xx, y);
            image.setPixel(
                xx, y,
                qRgb(channel(p, x->red_mask), channel(p, x->green_mask), channel(p, x->blue_mask)));
        }
    }
    XDestroyImage(x);
    return image;
}
