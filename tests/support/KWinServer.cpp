/*
 * Runs a headless compositor as a child process and questions it by making it run small scripts
 * whose printed lines are read back from its output. start() makes the temporary folder, the bus
 * and the compositor in that order, since each needs the ones before it, and stop() takes them
 * down in reverse, also after a failed start. evaluate() underlies the queries: it writes a script
 * file, loads and runs it over the bus, and looks in the collected output for a mark that belongs
 * to that script alone. It and clientEnvironment() use the folder, so they work only between
 * start() and stop().
 */
#include "KWinServer.h"

#include "TestWait.h"

#include <QDir>
#include <QFile>

namespace {

const int kWaitMs = 30000 * kTestTimeScale;
const char kSocket[] = "wayland-test";

} // namespace

KWinServer::~KWinServer()
{
    stop();
}

bool KWinServer::start(QString *pError)
{
    // The message is put together before stop() runs, so the output or error text it quotes is
    // still there to be read.
    const auto fail = [&](const QString &why) {
        if (pError)
            *pError = why;
        stop();
        return false;
    };
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid() || !QDir().mkdir(m_dir->filePath(QStringLiteral("runtime"))) ||
        !QFile::setPermissions(m_dir->filePath(QStringLiteral("runtime")),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ExeOwner))
        return fail(QStringLiteral("cannot make a runtime folder"));
    // A plain copy: no file capability. KWin's platform plugin takes only a
    // program of that name.
    const QString kwin = m_dir->filePath(QStringLiteral("kwin_wayland"));
    if (!QFile::copy(QStringLiteral("/usr/bin/kwin_wayland"), kwin))
        return fail(QStringLiteral("cannot copy /usr/bin/kwin_wayland"));

    QString why;
    if (!m_bus.start(&why))
        return fail(why);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The session the tests run in may have a display of its own; without these variables KWin
    // does not connect to it.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    // What scripts print.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kwin_scripting.debug=true"));
    m_kwin.setProcessEnvironment(env);
    // One channel carries both script output and errors, so evaluate() finds its line whichever
    // stream it was printed to.
    m_kwin.setProcessChannelMode(QProcess::MergedChannels);
    m_kwin.start(kwin,
                 {QStringLiteral("--virtual"), QStringLiteral("--no-lockscreen"),
                  QStringLiteral("--socket"), QLatin1String(kSocket), QStringLiteral("--width"),
                  QStringLiteral("1280"), QStringLiteral("--height"), QStringLiteral("800")});
    if (!m_kwin.waitForStarted(kWaitMs))
        return fail(QStringLiteral("cannot start kwin_wayland: ") + m_kwin.errorString());
    const QString socket = m_dir->filePath(QStringLiteral("runtime/")) + QLatin1String(kSocket);
    // The wait also ends when the process dies, so the state is checked once more to tell that
    // from a socket that appeared.
    if (!TestWait::until(
            [&] { return m_kwin.state() != QProcess::Running || QFile::exists(socket); },
            kWaitMs) ||
        m_kwin.state() != QProcess::Running)
        return fail(QStringLiteral("kwin_wayland did not start: ") +
                    QString::fromLocal8Bit(m_kwin.readAll()));
    // The socket can exist before scripting answers on the bus, so a trivial expression is tried
    // until it yields something. Each try uses up a script number.
    if (!TestWait::until([&] { return !evaluate("1").isNull(); }, kWaitMs))
        return fail(QStringLiteral("kwin_wayland does not run scripts: ") +
                    QString::fromLocal8Bit(m_output));
    return true;
}

void KWinServer::stop()
{
    // KWin must be gone before the bus and the folder it uses are. One that ignores the polite
    // request for 10 seconds is killed.
    if (m_kwin.state() != QProcess::NotRunning) {
        m_kwin.terminate();
        if (!m_kwin.waitForFinished(10000)) {
            m_kwin.kill();
            m_kwin.waitForFinished(10000);
        }
    }
    m_bus.stop();
    m_dir.reset();
}

QProcessEnvironment KWinServer::clientEnvironment(const QProcessEnvironment &base) const
{
    QProcessEnvironment env = base;
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(kSocket));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    return env;
}

QByteArray KWinServer::evaluate(const QByteArray &expression)
{
    // The first call gives "result-1 ". The space at the end keeps that mark from matching
    // "result-12 ", and as stop() leaves the counter alone, marks do not repeat after a restart.
    const QByteArray mark = "result-" + QByteArray::number(++m_scripts) + ' ';
    const QString path = m_dir->filePath(QStringLiteral("script-%1.js").arg(m_scripts));
    QFile script(path);
    // For the expression 1 the first script reads print("result-1 " + (1)); and the brackets keep
    // an operator such as ?: inside the expression from taking in the mark.
    const QByteArray text = "print(\"" + mark + "\" + (" + expression + "));\n";
    if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size())
        return QByteArray();
    script.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    const auto call = [&](const QStringList &arguments) {
        QProcess gdbus;
        gdbus.setProcessEnvironment(env);
        gdbus.start(QStringLiteral("gdbus"),
                    QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                QStringLiteral("--dest"), QStringLiteral("org.kde.KWin")} +
                        arguments);
        return gdbus.waitForFinished(kWaitMs) && gdbus.exitCode() == 0
                   ? gdbus.readAllStandardOutput()
                   : QByteArray();
    };
    // "(N,)": the script's number, its object path.
    const QByteArray loaded =
        call({QStringLiteral("--object-path"), QStringLiteral("/Scripting"),
              QStringLiteral("--method"), QStringLiteral("org.kde.kwin.Scripting.loadScript"), path,
              QStringLiteral("script-%1").arg(m_scripts)});
    // For "(3,)" the comma is at 2, so one character from position 1 is taken: "3". A negative
    // number counts as a failed load.
    const QByteArray number = loaded.mid(1, loaded.indexOf(',') - 1);
    if (loaded.isEmpty() || number.toInt() < 0 ||
        call({QStringLiteral("--object-path"), QLatin1Char('/') + QString::fromLatin1(number),
              QStringLiteral("--method"), QStringLiteral("org.kde.kwin.Script.run")})
            .isNull())
        return QByteArray();
    const QByteArray printed = "js: " + mark;
    QByteArray result;
    TestWait::until(
        [&] {
            // The line counts only once its newline has come, so a half-read result is not taken.
            // With "js: result-1 1" and a newline at 14, the text sought is 13 long and starts at
            // 0, which leaves the one character "1".
            m_output += m_kwin.readAll();
            const auto at = m_output.indexOf(printed);
            const auto end = m_output.indexOf('\n', at);
            if (at < 0 || end < 0)
                return false;
            result = m_output.mid(at + printed.size(), end - at - printed.size());
            return true;
        },
        kWaitMs);
    return result.isNull() ? QByteArray() : result;
}

qint64 KWinServer::activePid()
{
    return evaluate("workspace.activeClient ? workspace.activeClient.pid : 0").toLongLong();
}

bool KWinServer::demandsAttention(qint64 pid)
{
    // The script prints "true" or "false"; a failed call gives a null array, which equals neither
    // and so reads as false.
    return evaluate("workspace.clientList().some(function (c) { return c.pid == " +
                    QByteArray::number(pid) + " && c.demandsAttention; })") == "true";
}
