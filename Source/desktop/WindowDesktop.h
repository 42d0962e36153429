#ifndef WINDOWDESKTOP_H
#define WINDOWDESKTOP_H

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class DesktopSeam;
class QWidget;

// The launcher window's dealings with the desktop: coming forward when the
// launcher is started again, and the feedback of what a click starts: the
// busy pointer over the window until the started program shows its window
// (the desktop sees the start end, or the window loses the focus to
// another), or a time passes, as desktops show a program starting. What
// differs between desktops is the seam's (DesktopSeam), made at first use.
class WindowDesktop : public QObject
{
    Q_OBJECT

public:
    explicit WindowDesktop(QWidget *window);
    ~WindowDesktop() override;

    // Shows the window, restored if it was minimised, raised and active, for
    // a launcher of the same suite folder that handed over; startupId is the
    // startup-notification id and token the desktop gave that launcher, if any.
    void bringForward(const QByteArray &startupId, const QByteArray &token);

    // Asks for the activation token that lets what a click starts come
    // forward; ready gets it, empty where the desktop has none, at once or
    // from the event loop within a short time.
    void requestToken(std::function<void(const QByteArray &token)> ready);

    // A start from a click begins: shows the busy pointer for at most mostMs.
    // Returns the id to hand the opener in DESKTOP_STARTUP_ID; empty where
    // there is none.
    QByteArray beginStart(int mostMs);
    // The start is over, or failed: the pointer is as before.
    void endStart();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DesktopSeam &seam();

    QWidget *m_window;
    std::unique_ptr<DesktopSeam> m_seam;
    QTimer m_timer;
    bool m_busy = false;
    QByteArray m_id;
};

#endif // WINDOWDESKTOP_H
