#ifndef SESSIONBUS_H
#define SESSIONBUS_H

#include <QProcess>
#include <QStringList>

#include <functional>

// A private session bus (Debian's dbus-daemon) for one test program, so that
// what its programs own and call on the bus is theirs alone.
class SessionBus
{
public:
    // Starts program with arguments in process: as the test's user, in its
    // environment, unless told otherwise (as a compositor's user, whose
    // clients must reach the bus; with a display for what the bus starts).
    using Starter = std::function<void(QProcess &process, const QString &program,
                                       const QStringList &arguments)>;

    SessionBus() = default;
    ~SessionBus();
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    // Starts the bus and waits until it tells its address. On failure
    // returns false and says why in *pError.
    bool start(QString *pError = nullptr, const Starter &starter = Starter());
    void stop();

    // What clients put in DBUS_SESSION_BUS_ADDRESS; empty until started.
    QString address() const { return m_address; }

private:
    QProcess m_process;
    QString m_address;
};

#endif // SESSIONBUS_H
