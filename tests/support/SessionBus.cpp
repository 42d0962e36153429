/*
 * Runs dbus-daemon as a child process and takes its address from the first line it prints. start()
 * launches it directly or through the caller's starter, and a failure on the way goes through
 * stop(), which ends the process and clears the address. stop() may also be called when nothing
 * runs.
 */
#include "SessionBus.h"

#include "TestWait.h"

SessionBus::~SessionBus()
{
    stop();
}

bool SessionBus::start(QString *pError, const Starter &starter)
{
    const auto fail = [&](const QString &why) {
        if (pError)
            *pError = why;
        stop();
        return false;
    };
    // Without forking, the daemon stays the child that was started, so its state can be watched
    // and stop() reaches it.
    const QStringList arguments{QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address")};
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (starter)
        starter(m_process, QStringLiteral("dbus-daemon"), arguments);
    else
        m_process.start(QStringLiteral("dbus-daemon"), arguments);
    if (!m_process.waitForStarted(TestWait::kDefaultMs))
        return fail(QStringLiteral("cannot start dbus-daemon: ") + m_process.errorString());
    // The wait also ends when the daemon dies, hence the second look for a full line.
    if (!TestWait::until(
            [&] { return m_process.canReadLine() || m_process.state() != QProcess::Running; }) ||
        !m_process.canReadLine())
        return fail(QStringLiteral("dbus-daemon told no address"));
    m_address = QString::fromUtf8(m_process.readLine()).trimmed();
    if (m_address.isEmpty())
        return fail(QStringLiteral("dbus-daemon told no address"));
    return true;
}

void SessionBus::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(TestWait::kDefaultMs)) {
            m_process.kill();
            m_process.waitForFinished(TestWait::kDefaultMs);
        }
    }
    m_address.clear();
}
