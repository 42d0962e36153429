#ifndef TESTPROCESS_H
#define TESTPROCESS_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// What the tests see of a process that is not their child.
namespace TestProcess {

// Whether the process exists and has not ended: a zombie has ended.
bool isRunning(qint64 pid);

// The running processes whose program is the file at executable, by what
// /proc/PID/exe names.
QList<qint64> runningFrom(const QString &executable);

// Kills every process running from executable and waits until none is left;
// whether none is.
bool killAllFrom(const QString &executable);

// The value of variable in the environment the process started with; null
// if it had none or it cannot be read.
QByteArray startEnvironment(qint64 pid, const QByteArray &variable);

} // namespace TestProcess

#endif // TESTPROCESS_H
