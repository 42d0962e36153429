#ifndef XVFBSERVER_H
#define XVFBSERVER_H

#include <QProcess>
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

#endif // XVFBSERVER_H
