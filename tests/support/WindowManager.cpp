#include "WindowManager.h"

#include "TestPaths.h"
#include "TestWait.h"
#include "XClient.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// New windows take the focus, and a click into a window focuses and raises
// it, as on a desktop; one desktop, no keyboard bindings, and a minimised
// window goes at once, without an animation.
const char kConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><animateIconify>no</animateIconify></theme>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

// Without a menu file of its own it would look in the system's folders.
const char kMenu[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_menu xmlns="http://openbox.org/3.4/menu">
  <menu id="root-menu" label="Openbox"/>
</openbox_menu>
)";

bool writeFile(const QString &path, const char *contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == qint64(qstrlen(contents));
}

const char kProbeTitle[] = "window-manager-probe";

} // namespace

WindowManager::~WindowManager()
{
    stop();
}

bool WindowManager::writeConfig() const
{
    const QString dir = m_home.filePath(QStringLiteral("config/openbox"));
    return QDir().mkpath(dir) && writeFile(dir + QStringLiteral("/rc.xml"), kConfig) &&
           writeFile(dir + QStringLiteral("/menu.xml"), kMenu);
}

QString WindowManager::output() const
{
    QFile file(m_home.filePath(QStringLiteral("output")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll().right(4000).trimmed());
}

bool WindowManager::start(const QString &display, QString *pError)
{
    const auto fail = [&](const QString &why) {
        if (pError)
            *pError = why;
        stop();
        return false;
    };
    if (!m_home.isValid() || !writeConfig())
        return fail(QStringLiteral("cannot write the window manager's configuration"));

    // Every folder it reads settings, themes or a session from is private.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    m_process.setProcessEnvironment(env);
    m_process.setProgram(QStringLiteral("openbox"));
    m_process.setArguments({QStringLiteral("--sm-disable"), QStringLiteral("--config-file"),
                            m_home.filePath(QStringLiteral("config/openbox/rc.xml"))});
    m_process.setStandardOutputFile(m_home.filePath(QStringLiteral("output")));
    m_process.setStandardErrorFile(m_home.filePath(QStringLiteral("output")), QIODevice::Append);
    m_process.start();
    if (!m_process.waitForStarted(10000 * kTestTimeScale))
        return fail(QStringLiteral("cannot start openbox: ") + m_process.errorString());

    XClient x(display);
    if (!x.isConnected())
        return fail(QStringLiteral("cannot open display ") + display);
    TestWait::until([&] {
        m_process.waitForFinished(0);
        return !isRunning() || x.hasWindowManager();
    });
    if (!isRunning() || !x.hasWindowManager())
        return fail(QStringLiteral("openbox did not take over the screen: ") + output());
    if (!managesWindows(display))
        return fail(QStringLiteral("openbox does not manage new windows: ") + output());
    return true;
}

// Openbox may leave the first window mapped after its start unmapped until
// something else wakes it (seen: for 20 s, until a startup message came). A
// window of ours is mapped, and the root's properties touched, until openbox
// has framed it: after that it handles each request as it comes.
bool WindowManager::managesWindows(const QString &display) const
{
    Display *own = XOpenDisplay(QFile::encodeName(display).constData());
    if (!own)
        return false;
    const Window root = DefaultRootWindow(own);
    const Window probe = XCreateSimpleWindow(own, root, 0, 0, 1, 1, 0, 0, 0);
    XStoreName(own, probe, kProbeTitle);
    XMapWindow(own, probe);
    XSync(own, False);
    const Atom nudge = XInternAtom(own, "_LAUNCHER_TEST_NUDGE", False);
    XClient x(display);
    const bool managed = TestWait::until([&] {
        if (!x.windowsTitled(QString::fromLatin1(kProbeTitle)).isEmpty())
            return true;
        XChangeProperty(own, root, nudge, XA_CARDINAL, 32, PropModeReplace, nullptr, 0);
        XSync(own, False);
        return false;
    });
    XDestroyWindow(own, probe);
    XDeleteProperty(own, root, nudge);
    XSync(own, False);
    // Gone from the client list again before any test looks at it.
    const bool gone = TestWait::until(
        [&] { return x.windowsTitled(QString::fromLatin1(kProbeTitle)).isEmpty(); });
    XCloseDisplay(own);
    return managed && gone;
}

void WindowManager::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000 * kTestTimeScale)) {
        m_process.kill();
        m_process.waitForFinished(10000 * kTestTimeScale);
    }
}
