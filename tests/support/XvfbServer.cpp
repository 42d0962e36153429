#include "XvfbServer.h"

#include <QDeadlineTimer>

XvfbServer::~XvfbServer()
{
    stop();
}

bool XvfbServer::start(QString *pError, int width, int height)
{
    const auto fail = [&](const QString &why) {
        if (pError)
            *pError = why;
        stop();
        return false;
    };
    // -displayfd 1: the server picks a free display and writes its number to
    // standard output once it accepts connections. -noreset: by default the
    // server resets when its last client leaves, and refuses or drops the
    // clients that connect meanwhile, such as the next launcher of a test.
    m_process.setProgram(QStringLiteral("Xvfb"));
    m_process.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                            QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("%1x%2x24").arg(width).arg(height)});
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return fail(QStringLiteral("cannot start Xvfb: ") + m_process.errorString());
    QByteArray out;
    const QDeadlineTimer deadline(30000);
    while (!out.contains('\n')) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return fail(QStringLiteral("Xvfb gave no display: ") +
                        QString::fromLocal8Bit(m_process.readAllStandardError()));
        m_process.waitForReadyRead(200);
        out += m_process.readAllStandardOutput();
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
    return true;
}

void XvfbServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    m_display.clear();
}
