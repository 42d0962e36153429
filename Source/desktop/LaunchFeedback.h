#ifndef LAUNCHFEEDBACK_H
#define LAUNCHFEEDBACK_H

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>

class QSocketNotifier;
class QWidget;
class X11Desktop;

// The busy pointer over the launcher's window from a click until what the
// click started shows its window, or a time passes, as desktops show a
// program starting. On X11 the opener is handed a startup-notification id,
// and the end of that notification on the root window (sent by the product,
// or by the opener once the product's window is up) ends the busy pointer;
// anywhere, so does the window losing the focus to another.
class LaunchFeedback : public QObject
{
    Q_OBJECT

public:
    explicit LaunchFeedback(QWidget *window);
    ~LaunchFeedback() override;

    // Shows the busy pointer for at most mostMs. Returns the id to hand the
    // opener in DESKTOP_STARTUP_ID; empty where there is none (not X11).
    QByteArray begin(int mostMs);
    void end();
    bool isBusy() const { return m_busy; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QByteArray makeId();
    void readDesktop();

    QWidget *m_window;
    QTimer m_timer;
    bool m_busy = false;
    QByteArray m_id;
    unsigned m_sequence = 0;
    // Made at the first click, not at start-up.
    std::unique_ptr<X11Desktop> m_desktop;
    QSocketNotifier *m_notifier = nullptr;
};

#endif // LAUNCHFEEDBACK_H
