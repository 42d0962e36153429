#ifndef DESKTOPWATCH_H
#define DESKTOPWATCH_H

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <map>

// What a desktop sees of programs starting, for tests: the startup-
// notification messages sent to the root window, as a panel reads them, and
// the pointer's current shape (XFixes), on a connection of its own.
class DesktopWatch
{
public:
    explicit DesktopWatch(const QString &display);
    ~DesktopWatch();
    DesktopWatch(const DesktopWatch &) = delete;
    DesktopWatch &operator=(const DesktopWatch &) = delete;

    bool isConnected() const { return m_display != nullptr; }

    // Every complete startup message received since the watch began, in order.
    QList<QByteArray> startupMessages();
    // Polls until a message satisfies match; false if none does in time.
    bool waitForStartupMessage(const std::function<bool(const QByteArray &)> &match, int timeoutMs);

    // The pointer's shape as the server shows it: its size, hot spot and
    // pixels; empty if it cannot be read.
    QByteArray cursorImage() const;

private:
    void drain();

    struct _XDisplay *m_display;
    std::map<unsigned long, QByteArray> m_partial;
    QList<QByteArray> m_messages;
};

#endif // DESKTOPWATCH_H
