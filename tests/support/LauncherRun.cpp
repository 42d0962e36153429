/*
 * Drives one child process through its window as a user would, and reports failures as sentences
 * through an optional pWhy. The calls have an order: start() launches the program,
 * waitForWindows() fills m_windows, and the screenshot, focus, ping and close methods then act on
 * the first of those. Questions go to the X server through m_x, while pointer and key input goes
 * through a separate xdotool process for each action. Before any window is known, window() is 0.
 */
#include "LauncherRun.h"

#include "TestPaths.h"
#include "TestWait.h"

#include <QFile>

namespace {

// Returns false so that a caller can report and leave in one return statement.
bool failBecause(QString *pWhy, const QString &why)
{
    if (pWhy)
        *pWhy = why;
    return false;
}

} // namespace

const int LauncherRun::kWaitMs = 60000 * kTestTimeScale;

LauncherRun::LauncherRun(const QString &display, int waitMs)
    : m_display(display), m_waitMs(waitMs), m_x(display)
{
    // Straight through to the test's output: a pipe nobody reads could fill and stall it.
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
}

LauncherRun::~LauncherRun()
{
    // The wait after kill() lets the process be gone before m_process itself is destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(m_waitMs);
    }
}

QProcessEnvironment LauncherRun::environment(const QString &bin) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    // The launcher speaks the user's language: every run starts from the
    // same one, whatever the machine's, unless the test sets another.
    setLocale(&env, QStringLiteral("C.UTF-8"));
    if (!bin.isEmpty())
        env.insert(QStringLiteral("PATH"),
                   bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    return env;
}

void LauncherRun::setLocale(QProcessEnvironment *env, const QString &lang)
{
    // LC_ variables and LANGUAGE take precedence over LANG, so one left behind would defeat the
    // new value. keys() returns a list of its own, which makes removal inside the loop possible.
    for (const QString &name : env->keys()) {
        if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") ||
            name.startsWith(QLatin1String("LC_")))
            env->remove(name);
    }
    // An empty but non-null lang still sets LANG, to nothing; only a null one leaves it out.
    if (!lang.isNull())
        env->insert(QStringLiteral("LANG"), lang);
}

void LauncherRun::setErrorFile(const QString &file)
{
    m_errorFile = file;
    // A forwarded channel is not redirected.
    m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_process.setStandardErrorFile(file);
}

QByteArray LauncherRun::errorOutput() const
{
    QFile file(m_errorFile);
    if (m_errorFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool LauncherRun::failQuotingErrors(QString *pWhy, const QString &why) const
{
    // The end is where a loader or a crash speaks last.
    const QByteArray errors = errorOutput().right(4000);
    // Output of blanks alone counts as none, so the message does not end in an empty quotation.
    if (errors.trimmed().isEmpty())
        return failBecause(pWhy, why);
    return failBecause(pWhy, why + QStringLiteral("; its standard error:\n") +
                                 QString::fromLocal8Bit(errors.trimmed()));
}

bool LauncherRun::start(const QString &program, const QProcessEnvironment &environment,
                        QString *pWhy, const QStringList &arguments, const QString &workingDir)
{
    // The connection was made in the constructor, which cannot report failure; it shows here
    // first.
    if (!m_x.isConnected())
        return failBecause(pWhy, QStringLiteral("cannot open display ") + m_display);
    if (!parkPointer())
        return failBecause(pWhy, QStringLiteral("cannot move the pointer out of the way"));
    // Done before the program exists, so that it cannot take the focus away from the new window.
    m_x.resetFocus();
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(workingDir);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(m_waitMs))
        return failBecause(pWhy, QStringLiteral("cannot start ") + program + QStringLiteral(": ") +
                                     m_process.errorString());
    return true;
}

bool LauncherRun::waitForWindows(QString *pWhy)
{
    const qint64 pid = m_process.processId();
    // The callback ends the wait early when the process is gone, so an empty list has two causes,
    // told apart below by asking isRunning() again.
    m_windows = m_x.waitForWindowsOf(pid, m_waitMs, [this] { return !isRunning(); });
    if (m_windows.isEmpty()) {
        if (!isRunning())
            return failQuotingErrors(pWhy, QStringLiteral("the launcher ended without a window, "
                                                          "exit status %1, code %2")
                                               .arg(int(m_process.exitStatus()))
                                               .arg(m_process.exitCode()));
        return failQuotingErrors(pWhy, QStringLiteral("no window within %1 ms").arg(m_waitMs));
    }
    // A second window (a message box, say) made during start-up, or on the
    // event loop's first turn, is mapped by then.
    if (!answersFromEventLoop())
        return failBecause(pWhy, QStringLiteral("the launcher did not answer from its event loop"));
    // The first list may hold only the earliest window, so it is read again after the two answers.
    // It can also have become empty meanwhile.
    m_windows = m_x.windowsOf(pid);
    if (m_windows.isEmpty())
        return failBecause(pWhy, QStringLiteral("the window went away again"));
    // The pointer's position is relative to each window. With the pointer parked at (1919, 1079)
    // and an 800 by 600 window at (100, 50), it is (1819, 1029), outside the rectangle from (0, 0)
    // to (799, 599).
    for (const WindowId w : qAsConst(m_windows)) {
        const QPoint pointer = m_x.pointerIn(w);
        if (QRect(QPoint(0, 0), m_x.geometry(w).size()).contains(pointer))
            return failBecause(pWhy, QStringLiteral("the pointer is over the new window, at "
                                                    "(%1, %2) of it: it starts hovered")
                                         .arg(pointer.x())
                                         .arg(pointer.y()));
    }
    return true;
}

QString LauncherRun::title() const
{
    return m_x.title(window());
}

QSize LauncherRun::size() const
{
    return m_x.geometry(window()).size();
}

QRect LauncherRun::geometry() const
{
    return m_x.geometry(window());
}

QImage LauncherRun::grab() const
{
    return m_x.grab(window());
}

QImage LauncherRun::grabWhen(const std::function<bool(const QImage &)> &ready) const
{
    // Holds the latest screenshot, so on success the very image that ready accepted is returned. A
    // null one is never passed to ready, and a rejected one is dropped on timeout.
    QImage shot;
    // A screenshot is costly: fewer of them leave the launcher more time.
    const bool shown = TestWait::until(
        [&] {
            shot = grab();
            return !shot.isNull() && ready(shot);
        },
        m_waitMs, 50);
    return shown ? shot : QImage();
}

bool LauncherRun::answersFromEventLoop() const
{
    // The first answer can come in the same turn of the loop as the events
    // queued with the question, before what their handling posted (a zero
    // timer) has run; the second is asked only after that turn.
    return m_x.ping(window(), m_waitMs) && m_x.ping(window(), m_waitMs);
}

bool LauncherRun::xdotool(const QString &display, const QStringList &arguments, int waitMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("xdotool"), arguments);
    // This is false for a program that could not be started as well as for one that is late;
    // kill() then makes sure that a late one does not go on sending input.
    if (!p.waitForFinished(waitMs)) {
        p.kill();
        p.waitForFinished(waitMs);
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool LauncherRun::moveTo(const QPoint &inWindow)
{
    // The place is asked for anew, since the window may have moved. With its corner at (100, 50),
    // the point (10, 20) becomes (110, 70) on the screen.
    const QRect place = geometry();
    return !place.isNull() && moveOnScreen(place.topLeft() + inWindow);
}

bool LauncherRun::moveOnScreen(const QPoint &onScreen)
{
    // xdotool waits long for a move to where the pointer already is.
    if (m_x.pointerOnScreen() == onScreen)
        return true;
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                    QString::number(onScreen.x()), QString::number(onScreen.y())});
}

bool LauncherRun::parkPointer()
{
    // Pixels count from 0, so on a 1920 by 1080 screen the last one is (1919, 1079).
    const QSize screen = m_x.screenSize();
    return !screen.isEmpty() && moveOnScreen(QPoint(screen.width() - 1, screen.height() - 1));
}

bool LauncherRun::click()
{
    return xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

bool LauncherRun::press()
{
    // The button stays down until release(), so moves made in between are drags.
    return xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
}

bool LauncherRun::release()
{
    return xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

bool LauncherRun::focusWindow()
{
    return xdotool(
        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window())});
}

bool LauncherRun::key(const QStringList &keys)
{
    // No window is named, so the keys go to whichever has the focus; focusWindow() comes first.
    return xdotool(QStringList{QStringLiteral("key")} + keys);
}

bool LauncherRun::closeAndWait(QString *pWhy)
{
    // After a timeout the process is left running, for the destructor to kill. How it ended is not
    // judged here: exitStatus() and exitCode() tell.
    if (!m_x.close(window()))
        return failBecause(pWhy, QStringLiteral("cannot send WM_DELETE_WINDOW"));
    if (!m_process.waitForFinished(m_waitMs))
        return failBecause(
            pWhy, QStringLiteral("the launcher did not end within %1 ms of closing").arg(m_waitMs));
    return true;
}

bool LauncherRun::isRunning()
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    // Sees an end that no event loop has reported yet.
    m_process.waitForFinished(0);
    return m_process.state() != QProcess::NotRunning;
}
