/*
 * Reads the state, program and environment of processes from /proc, so it works for processes the
 * test did not start. killAllFrom signals what runningFrom lists, then polls that same list until
 * it is empty.
 */
#include "TestProcess.h"

#include "TestWait.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <csignal>
#include <sys/types.h>

namespace TestProcess {

bool isRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The state follows the name, which is in parentheses and may hold any byte.
    const QByteArray line = stat.readAll();
    // The last parenthesis ends the name even if the name holds one: in "12 (a) b) S" it is at 8
    // and the state at 10.
    const auto close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return false;
    const char state = line.at(close + 2);
    return state != 'Z' && state != 'X';
}

QList<qint64> runningFrom(const QString &executable)
{
    // The exe link names the resolved path, so links in executable must be resolved before
    // comparing.
    const QString wanted = QFileInfo(executable).canonicalFilePath();
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && isRunning(pid) &&
            QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == wanted)
            found.append(pid);
    }
    return found;
}

bool killAllFrom(const QString &executable)
{
    // The list is taken once: a process started after it is not signalled, and the wait below
    // would then time out.
    for (qint64 pid : runningFrom(executable))
        ::kill(pid_t(pid), SIGKILL);
    return TestWait::until([&] { return runningFrom(executable).isEmpty(); });
}

QByteArray startEnvironment(qint64 pid, const QByteArray &variable)
{
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly))
        return QByteArray();
    // The equals sign keeps "PATH" from matching "PATHEXT=...".
    const QByteArray prefix = variable + '=';
    for (const QByteArray &entry : environ.readAll().split('\0'))
        if (entry.startsWith(prefix))
            return entry.mid(prefix.size());
    return QByteArray();
}

} // namespace TestProcess
