#include "TestProcess.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace TestProcess {

bool isRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The state follows the name, which is in parentheses and may hold any byte.
    const QByteArray line = stat.readAll();
    const auto close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return false;
    const char state = line.at(close + 2);
    return state != 'Z' && state != 'X';
}

} // namespace TestProcess
