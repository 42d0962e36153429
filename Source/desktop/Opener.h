#ifndef OPENER_H
#define OPENER_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>

#include <deque>
#include <functional>

class QSocketNotifier;
class QTimer;

// Runs the system's opener (macOS "open", elsewhere "suite-open") with one
// argument, without a shell. "open" is found through the search path;
// "suite-open" is taken from the application directory when it lies there,
// so that a suite folder carries its own, else from the path. The window
// never waits for it: its end is seen from the event loop.
class Opener : public QObject
{
    Q_OBJECT

public:
    explicit Opener(QObject *parent = nullptr);
    ~Opener() override;

    static const char *program();

    // Runs the opener on argument now, or once those asked for before have
    // ended: one at a time, so that impatient clicks start a product once.
    // directory: the application directory, as its bytes on disk. token: the
    // activation token to hand it in XDG_ACTIVATION_TOKEN (none when empty;
    // the one the launcher was started with is never handed on). begin() is
    // called as it starts and gives the startup-notification id to hand it in
    // DESKTOP_STARTUP_ID (none when empty); failed() is called when it could
    // not start or ended with other than status 0.
    void open(const QByteArray &argument, const QByteArray &directory, const QByteArray &token,
              const std::function<QByteArray()> &begin, const std::function<void()> &failed);

    // Whether an opener runs or waits to.
    bool isBusy() const { return m_pid != 0 || !m_waiting.empty(); }

    // The opener gets the variable as it is now, whatever the launcher sets
    // it to later for itself alone: called before that change.
    static void keepOriginal(const QByteArray &name);

private:
    struct Request
    {
        QByteArray argument;
        QByteArray directory;
        QByteArray token;
        std::function<QByteArray()> begin;
        std::function<void()> failed;
    };

    void startNext();
    void checkEnded();

    std::deque<Request> m_waiting;
    long m_pid = 0;
    std::function<void()> m_failed;
    QSocketNotifier *m_pNotifier = nullptr;
    int m_endFd = -1;
    QTimer *m_pPoll = nullptr;

    // Each kept variable's "NAME=", and its entry as it was, or none.
    static QList<QPair<QByteArray, QByteArray>> s_originals;
};

#endif // OPENER_H
