#ifndef XGRABBER_H
#define XGRABBER_H

#include <QImage>
#include <QSize>
#include <QString>

// Screenshots of a window straight from the X server.
class XGrabber
{
public:
    explicit XGrabber(const QString &display);
    ~XGrabber();
    XGrabber(const XGrabber &) = delete;
    XGrabber &operator=(const XGrabber &) = delete;

    bool isConnected() const { return m_display != nullptr; }

    QSize size(unsigned long window);
    // The window's pixels as RGB32; null if it cannot be read.
    QImage grab(unsigned long window);

private:
    struct _XDisplay *m_display;
};

#endif // XGRABBER_H
