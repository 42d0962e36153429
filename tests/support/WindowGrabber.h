#ifndef WINDOWGRABBER_H
#define WINDOWGRABBER_H

#include <QImage>
#include <QSize>
#include <QString>

// Screenshots of a window straight from the X server, one image pixel per
// device pixel.
class WindowGrabber
{
public:
    explicit WindowGrabber(const QString &display);
    ~WindowGrabber();
    WindowGrabber(const WindowGrabber &) = delete;
    WindowGrabber &operator=(const WindowGrabber &) = delete;

    bool isConnected() const { return m_display != nullptr; }

    QSize size(unsigned long window);
    // A null image when the window cannot be read.
    QImage grab(unsigned long window);

private:
    struct _XDisplay *m_display;
};

#endif // WINDOWGRABBER_H
