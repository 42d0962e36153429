/*
 * Runs sway without a screen and follows it in two ways: its window tree, fetched as JSON through
 * swaymsg, and its protocol log, which handled() searches. start() settles first whether the tests
 * run as root, because asUser(), share() and clientEnvironment() depend on that; it then finds
 * sway's sockets and starts a lasting keyboard client. run() carries the later swaymsg and wtype
 * calls, and its null result means failure while an empty one means success without output.
 */
#include "SwayServer.h"

#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <unistd.h>

namespace {

const int kWaitMs = 30000 * kTestTimeScale;
// The unprivileged user that runs sway and its clients when the tests run as root.
const char kNobody[] = "65534";

// Depth first through sway's tree, floating windows included.
QJsonObject findNode(const QJsonObject &node, const std::function<bool(const QJsonObject &)> &match)
{
    // The node itself is tested before its children, so the outermost match wins.
    if (match(node))
        return node;
    for (const char *key : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(key)).toArray()) {
            // An empty object stands for no match, so the search goes on with the next child.
            const QJsonObject found = findNode(child.toObject(), match);
            if (!found.isEmpty())
                return found;
        }
    }
    return QJsonObject();
}

} // namespace

SwayServer::~SwayServer()
{
    stop();
}

// The first element is the program to start and the rest are its arguments, which is how callers
// split the list. As root, "sway -c f" becomes "setpriv ... -- sway -c f", where the two dashes
// keep setpriv from reading -c as its own option.
QStringList SwayServer::asUser(const QString &program, const QStringList &arguments) const
{
    if (!m_asNobody)
        return QStringList{program} + arguments;
    return QStringList{QStringLiteral("setpriv"),
                       QStringLiteral("--reuid=") + kNobody,
                       QStringLiteral("--regid=") + kNobody,
                       QStringLiteral("--clear-groups"),
                       QStringLiteral("--"),
                       program} +
           arguments;
}

bool SwayServer::share(const QString &path, bool writable) const
{
    if (!m_asNobody)
        return true;
    // Bits are added and none taken away: a file of mode 0600 becomes 0644, or 0666 if writable,
    // and a folder of mode 0700 becomes 0755. Folders above path are not changed, so they must let
    // the other user through already.
    QFile::Permissions add = QFileDevice::ReadOther | QFileDevice::ReadGroup;
    if (QFileInfo(path).isDir() || QFileInfo(path).isExecutable())
        add |= QFileDevice::ExeOther | QFileDevice::ExeGroup;
    if (writable)
        add |= QFileDevice::WriteOther | QFileDevice::WriteGroup;
    return QFile::setPermissions(path, QFile::permissions(path) | add);
}

bool SwayServer::start(const QStringList &configLines, QString *pError)
{
    const auto fail = [&](const QString &why) {
        if (pError)
            *pError = why;
        stop();
        return false;
    };
    m_asNobody = ::geteuid() == 0;
    m_runtime = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/sway-XXXXXX"));
    if (!m_runtime->isValid())
        return fail(QStringLiteral("cannot make a runtime folder"));
    // The runtime folder is the compositor's user's alone, as XDG requires.
    if (m_asNobody && ::chown(QFile::encodeName(m_runtime->path()).constData(), 65534, 65534) != 0)
        return fail(QStringLiteral("cannot give the runtime folder to nobody"));
    QFile config(m_runtime->filePath(QStringLiteral("config")));
    QStringList lines{QStringLiteral("xwayland disable"), QStringLiteral("default_border none")};
    lines += configLines;
    const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    if (!config.open(QIODevice::WriteOnly) || config.write(text) != text.size())
        return fail(QStringLiteral("cannot write sway's configuration"));
    config.close();
    // The file was written by the test's user, so sway's user needs leave to read it.
    share(config.fileName());

    // Built from nothing rather than from the test's environment, so no display or session
    // variable from outside reaches sway.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), m_runtime->path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    // The headless backend and the pixman renderer draw in memory, without a screen, input devices
    // or a graphics card.
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    // Every request sway takes, for handled().
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("server"));
    m_process.setProcessEnvironment(env);
    const QStringList command =
        asUser(QStringLiteral("sway"), {QStringLiteral("-c"), config.fileName()});
    m_process.setProgram(command.first());
    m_process.setArguments(command.mid(1));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return fail(QStringLiteral("cannot start sway: ") + m_process.errorString());
    // sway names its sockets in the runtime folder once it takes clients.
    const QDir runtime(m_runtime->path());
    // A sway that has died ends the wait with true as well, so its state is checked again
    // afterwards.
    const bool ready = TestWait::until(
        [&] {
            if (m_process.state() != QProcess::Running)
                return true;
            // Sockets are neither plain files nor folders; QDir lists them only when asked for
            // system entries.
            const QStringList displays =
                runtime.entryList({QStringLiteral("wayland-*")}, QDir::System);
            const QStringList ipc =
                runtime.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
            for (const QString &name : displays) {
                // Beside a socket such as wayland-1 lies wayland-1.lock, which is no display name.
                if (!name.endsWith(QLatin1String(".lock")))
                    m_display = name;
            }
            if (!ipc.isEmpty())
                m_ipc = runtime.filePath(ipc.first());
            return !m_display.isEmpty() && !m_ipc.isEmpty();
        },
        kWaitMs);
    if (!ready || m_process.state() != QProcess::Running)
        return fail(QStringLiteral("sway did not start: ") +
                    QString::fromLocal8Bit(m_process.readAll()));
    // A socket file can be there before sway answers on it, so a harmless question is repeated
    // until a reply comes.
    if (!TestWait::until(
            [&] {
                return !run(QStringLiteral("swaymsg"),
                            {QStringLiteral("-t"), QStringLiteral("get_version")})
                            .isNull();
            },
            kWaitMs))
        return fail(QStringLiteral("sway does not answer on its IPC socket"));
    // wtype makes a virtual keyboard that lasts as long as it runs. Sleeping 86400000 ms, a day,
    // it keeps one present between calls of pressKeys(); stop() ends it sooner.
    startClient(m_keyboard, QStringLiteral("wtype"),
                {QStringLiteral("-s"), QStringLiteral("86400000")},
                clientEnvironment(QProcessEnvironment::systemEnvironment()));
    if (!m_keyboard.waitForStarted(10000))
        return fail(QStringLiteral("cannot start wtype: ") + m_keyboard.errorString());
    return true;
}

void SwayServer::stop()
{
    // The keyboard client goes before the compositor it is connected to, and the folder with the
    // sockets goes last.
    for (QProcess *process : {&m_keyboard, &m_process}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(10000)) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }
    // start() waits until both names are filled, so names from an earlier run would end its wait
    // too soon.
    m_log.clear();
    m_display.clear();
    m_ipc.clear();
    m_runtime.reset();
}

QProcessEnvironment SwayServer::clientEnvironment(const QProcessEnvironment &base) const
{
    QProcessEnvironment env = base;
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("SWAYSOCK"), m_ipc);
    // The home folder in base is that of root, which the unprivileged user may not be able to use.
    if (m_asNobody)
        env.insert(QStringLiteral("HOME"), m_runtime->path());
    return env;
}

// Returns without waiting: the caller keeps process alive and finds out whether it started.
void SwayServer::startClient(QProcess &process, const QString &program,
                             const QStringList &arguments, const QProcessEnvironment &env) const
{
    const QStringList command = asUser(program, arguments);
    process.setProcessEnvironment(env);
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    process.start();
}

QByteArray SwayServer::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    startClient(process, program, arguments,
                clientEnvironment(QProcessEnvironment::systemEnvironment()));
    if (!process.waitForFinished(kWaitMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QByteArray();
    const QByteArray out = process.readAllStandardOutput();
    // A program may succeed and print nothing; the array made from "" is empty but not null, which
    // keeps it apart from failure.
    return out.isNull() ? QByteArray("") : out;
}

QJsonObject SwayServer::window(qint64 pid) const
{
    const QJsonObject tree =
        QJsonDocument::fromJson(
            run(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")}))
            .object();
    // JSON numbers are read as doubles, which hold a pid exactly. A node without a pid reads as 0,
    // so 0 must not be asked for.
    return findNode(tree, [pid](const QJsonObject &node) {
        return qint64(node.value(QLatin1String("pid")).toDouble()) == pid;
    });
}

bool SwayServer::isFocused(qint64 pid) const
{
    // Without such a window the object is empty and the missing value reads as false.
    return window(pid).value(QLatin1String("focused")).toBool();
}

bool SwayServer::isUrgent(qint64 pid) const
{
    return window(pid).value(QLatin1String("urgent")).toBool();
}

bool SwayServer::focus(qint64 pid) const
{
    // For pid 42 the command is "[pid=42] focus". That sway took it is not enough: the tree must
    // show the window focused.
    return !run(QStringLiteral("swaymsg"), {QStringLiteral("[pid=%1] focus").arg(pid)}).isNull() &&
           TestWait::until([&] { return isFocused(pid); }, kWaitMs);
}

bool SwayServer::pressKeys(const QStringList &keys) const
{
    QStringList arguments;
    // The keys a and Tab become -k a -k Tab, typed one after the other into the focused window.
    for (const QString &key : keys)
        arguments << QStringLiteral("-k") << key;
    return !run(QStringLiteral("wtype"), arguments).isNull();
}

bool SwayServer::handled(const QByteArray &text)
{
    // Adds what has arrived and does not wait, so a caller repeats the question. The log grows
    // until stop(), so a text once seen stays found, even if it came from an earlier action.
    m_log += m_process.readAll();
    return m_log.contains(text);
}
