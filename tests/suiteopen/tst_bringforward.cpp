// suite-open on a real X server with a product that runs already: it brings
// the product's own window forward (the server says whose a window is), with
// a window manager or without one, and starts nothing; where it cannot tell
// or cannot raise, it still starts nothing, unless the running program is
// not the bundle's (another file, or another user's process). A product that
// does not end the desktop's startup notification itself has it ended for
// it. The products are plain X programs (bare-window) and a script.
#include "DesktopWatch.h"
#include "LauncherRun.h"
#include "TestPaths.h"
#include "TestProcess.h"
#include "TestWait.h"
#include "WindowManager.h"
#include "XClient.h"
#include "XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <QElapsedTimer>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class tst_BringForward : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void raisesWithoutWindowManager();
    void activatesUnderWindowManager();
    void otherClientsClaimIsNotBelieved();
    void forgedClientListCostsLittle();
    void startsNothingWithoutItsWindow_data();
    void startsNothingWithoutItsWindow();
    void replacedProgramStartsAnew();
    void otherUsersProcessIsNotOurs();
    void notificationEndsForPlainProducts_data();
    void notificationEndsForPlainProducts();

private:
    QString program(const QString &bundle) const;
    // Runs suite-open on the bundle; its exit code, or -1 if it crashed or hung.
    int open(const QString &bundle, const QProcessEnvironment &env) const;
    int open(const QString &bundle) const { return open(bundle, environment()); }
    QProcessEnvironment environment() const;
    // Starts the bundle through suite-open and waits for its window.
    XClient::WindowId start(const QString &bundle, qint64 *pPid) const;

    QTemporaryDir m_dir;
    XvfbServer m_xvfb;
};

void tst_BringForward::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Readable by everyone: another user runs a product from it.
    QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0);
    for (const QString &bundle : {QStringLiteral("Kit"), QStringLiteral("Cover")}) {
        QVERIFY(QDir().mkpath(m_dir.filePath(bundle + ".app/Contents/MacOS")));
        QVERIFY(QFile::copy(QStringLiteral(BARE_WINDOW_PATH), program(bundle)));
    }
    // A product that ends at once, before any window.
    QVERIFY(QDir().mkpath(m_dir.filePath("Quick.app/Contents/MacOS")));
    QFile quick(program("Quick"));
    QVERIFY(quick.open(QIODevice::WriteOnly) && quick.write("#!/bin/sh\nexit 0\n") > 0);
    quick.close();
    QVERIFY(quick.setPermissions(quick.permissions() | QFileDevice::ExeOwner));
    QString why;
    QVERIFY2(m_xvfb.start(&why), qPrintable(why));
}

void tst_BringForward::cleanupTestCase()
{
    m_xvfb.stop();
}

void tst_BringForward::cleanup()
{
    for (const QString &bundle : {QStringLiteral("Kit"), QStringLiteral("Cover")})
        QVERIFY(TestProcess::killAllFrom(program(bundle)));
}

QString tst_BringForward::program(const QString &bundle) const
{
    return m_dir.filePath(bundle + ".app/Contents/MacOS/" + bundle);
}

QProcessEnvironment tst_BringForward::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_xvfb.display());
    env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    env.remove(QStringLiteral("BARE_WINDOW_NO_PID"));
    return env;
}

int tst_BringForward::open(const QString &bundle, const QProcessEnvironment &env) const
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(SUITE_OPEN_PATH), {m_dir.filePath(bundle + ".app")});
    if (!p.waitForFinished(30000 * kTestTimeScale) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitCode();
}

XClient::WindowId tst_BringForward::start(const QString &bundle, qint64 *pPid) const
{
    if (open(bundle) != 0)
        return 0;
    const QList<qint64> running = TestProcess::runningFrom(program(bundle));
    if (running.size() != 1)
        return 0;
    *pPid = running.first();
    XClient x(m_xvfb.display());
    return x.waitForWindowsOf(*pPid, 30000 * kTestTimeScale).value(0);
}

// With nobody to manage the windows, suite-open maps, raises and focuses the
// product's window itself.
void tst_BringForward::raisesWithoutWindowManager()
{
    qint64 kit = 0;
    qint64 cover = 0;
    const XClient::WindowId kitWindow = start("Kit", &kit);
    const XClient::WindowId coverWindow = start("Cover", &cover);
    QVERIFY(kitWindow && coverWindow);

    Display *display = XOpenDisplay(QFile::encodeName(m_xvfb.display()).constData());
    QVERIFY(display);
    auto closeDisplay = qScopeGuard([&] { XCloseDisplay(display); });
    XSetInputFocus(display, coverWindow, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    // The topmost of the two in the root's stacking order, bottom first.
    auto topmost = [&] {
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        XClient::WindowId top = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i)
                if (children[i] == kitWindow || children[i] == coverWindow)
                    top = children[i];
            XFree(children);
        }
        return top;
    };
    auto focused = [&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return XClient::WindowId(focus);
    };
    QCOMPARE(topmost(), coverWindow);

    QCOMPARE(open("Kit"), 0);
    QCOMPARE(topmost(), kitWindow);
    QCOMPARE(focused(), kitWindow);
    QCOMPARE(TestProcess::runningFrom(program("Kit")), QList<qint64>{kit});
}

void tst_BringForward::activatesUnderWindowManager()
{
    WindowManager wm;
    QString why;
    QVERIFY2(wm.start(m_xvfb.display(), &why), qPrintable(why));
    qint64 kit = 0;
    qint64 cover = 0;
    const XClient::WindowId kitWindow = start("Kit", &kit);
    QVERIFY(kitWindow && start("Cover", &cover));
    XClient x(m_xvfb.display());
    QVERIFY(TestWait::until([&] { return x.activeWindow() != kitWindow; }));

    QCOMPARE(open("Kit"), 0);
    QVERIFY(TestWait::until([&] { return x.activeWindow() == kitWindow; }));
    QCOMPARE(TestProcess::runningFrom(program("Kit")), QList<qint64>{kit});
}

// Any client may write _NET_WM_PID: a window of another client that names
// the product's process is not the product's, however early it comes in the
// window manager's list.
void tst_BringForward::otherClientsClaimIsNotBelieved()
{
    WindowManager wm;
    QString why;
    QVERIFY2(wm.start(m_xvfb.display(), &why), qPrintable(why));
    qint64 cover = 0;
    const XClient::WindowId coverWindow = start("Cover", &cover);
    QVERIFY(coverWindow);
    Display *display = XOpenDisplay(QFile::encodeName(m_xvfb.display()).constData());
    QVERIFY(display);
    auto closeDisplay = qScopeGuard([&] { XCloseDisplay(display); });
    // Mapped before the product's, so that it comes first in _NET_CLIENT_LIST.
    const Window impostor =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    XStoreName(display, impostor, "Impostor");
    XMapWindow(display, impostor);
    XSync(display, False);
    XClient x(m_xvfb.display());
    QVERIFY(x.waitForTitle(QStringLiteral("Impostor"), 30000 * kTestTimeScale));

    qint64 kit = 0;
    const XClient::WindowId kitWindow = start("Kit", &kit);
    QVERIFY(kitWindow);
    const unsigned long claimed = static_cast<unsigned long>(kit);
    XChangeProperty(display, impostor, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&claimed), 1);
    XSync(display, False);
    QVERIFY(LauncherRun::xdotool(m_xvfb.display(),
                                 {QStringLiteral("windowactivate"), QString::number(coverWindow)}));
    QVERIFY(TestWait::until([&] { return x.activeWindow() == coverWindow; }));

    QCOMPARE(open("Kit"), 0);
    // Openbox names no window for a moment while the focus moves.
    QVERIFY2(TestWait::until([&] {
                 const XClient::WindowId active = x.activeWindow();
                 return active == kitWindow || active == impostor;
             }),
             "neither window became the active one");
    QCOMPARE(x.activeWindow(), kitWindow);
    QCOMPARE(TestProcess::runningFrom(program("Kit")), QList<qint64>{kit});
}

// A client list that any client can overwrite with 65,536 windows: looking
// the product's window up stays quick.
void tst_BringForward::forgedClientListCostsLittle()
{
    WindowManager wm;
    QString why;
    QVERIFY2(wm.start(m_xvfb.display(), &why), qPrintable(why));
    qint64 kit = 0;
    const XClient::WindowId kitWindow = start("Kit", &kit);
    QVERIFY(kitWindow);

    Display *display = XOpenDisplay(QFile::encodeName(m_xvfb.display()).constData());
    QVERIFY(display);
    auto closeDisplay = qScopeGuard([&] { XCloseDisplay(display); });
    // The product's window first, then ids of this client that name no window.
    const Window own =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    std::vector<unsigned long> forged{kitWindow};
    while (forged.size() < 65536)
        forged.push_back(own + forged.size());
    XChangeProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(forged.data()),
                    static_cast<int>(forged.size()));
    XSync(display, False);

    QElapsedTimer took;
    took.start();
    QCOMPARE(open("Kit"), 0);
    const qint64 ms = took.elapsed();
    QVERIFY2(ms < 1000 * kTestTimeScale,
             qPrintable(QStringLiteral("suite-open took %1 ms").arg(ms)));
    QCOMPARE(TestProcess::runningFrom(program("Kit")), QList<qint64>{kit});
}

void tst_BringForward::startsNothingWithoutItsWindow_data()
{
    QTest::addColumn<bool>("withPid");
    QTest::addColumn<bool>("withDisplay");
    // The window does not say whose it is; the X server does.
    QTest::newRow("window without _NET_WM_PID") << false << true;
    // No X display to raise it on, as on a Wayland desktop.
    QTest::newRow("no X display") << true << false;
}

void tst_BringForward::startsNothingWithoutItsWindow()
{
    QFETCH(bool, withPid);
    QFETCH(bool, withDisplay);
    WindowManager wm;
    QString why;
    QVERIFY2(wm.start(m_xvfb.display(), &why), qPrintable(why));

    QProcessEnvironment env = environment();
    if (!withPid)
        env.insert(QStringLiteral("BARE_WINDOW_NO_PID"), QStringLiteral("1"));
    QCOMPARE(open("Kit", env), 0);
    XClient x(m_xvfb.display());
    QVERIFY(x.waitForTitle(QStringLiteral("Kit"), 30000 * kTestTimeScale) != 0);
    const QList<qint64> running = TestProcess::runningFrom(program("Kit"));
    QCOMPARE(running.size(), 1);

    if (!withDisplay) {
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    }
    QCOMPARE(open("Kit", env), 0);
    QCOMPARE(TestProcess::runningFrom(program("Kit")), running);
}

// A bundle whose program was replaced while the old one runs: the new
// program is another, and starts.
void tst_BringForward::replacedProgramStartsAnew()
{
    qint64 old = 0;
    QVERIFY(start("Kit", &old));
    const QString fresh = program("Kit") + ".new";
    QVERIFY(QFile::copy(QStringLiteral(BARE_WINDOW_PATH), fresh));
    QVERIFY(::rename(QFile::encodeName(fresh).constData(),
                     QFile::encodeName(program("Kit")).constData()) == 0);

    QCOMPARE(open("Kit"), 0);
    const QList<qint64> running = TestProcess::runningFrom(program("Kit"));
    QCOMPARE(running.size(), 1);
    QVERIFY(running.first() != old);
    QVERIFY(TestProcess::isRunning(old));
    ::kill(pid_t(old), SIGKILL);
}

// Another user runs the same program: that copy is not ours to bring forward.
void tst_BringForward::otherUsersProcessIsNotOurs()
{
    if (::getuid() != 0)
        QSKIP("only root can run a program as another user");
    QProcess other;
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("DISPLAY"));
    other.setProcessEnvironment(env);
    other.start(QStringLiteral("setpriv"),
                {"--reuid=65534", "--regid=65534", "--clear-groups", program("Kit")});
    QVERIFY(other.waitForStarted());
    auto stopOther = qScopeGuard([&] {
        other.kill();
        other.waitForFinished();
    });
    QVERIFY(TestWait::until([&] { return TestProcess::runningFrom(program("Kit")).size() == 1; }));

    QCOMPARE(open("Kit"), 0);
    QVERIFY(TestWait::until([&] { return TestProcess::runningFrom(program("Kit")).size() == 2; }));
}

void tst_BringForward::notificationEndsForPlainProducts_data()
{
    QTest::addColumn<QString>("bundle");
    QTest::newRow("window shows") << "Kit";
    QTest::newRow("ends before any window") << "Quick";
}

// The launcher's id is taken over: the desktop sees one start, begun and
// ended, under the id the click made.
void tst_BringForward::notificationEndsForPlainProducts()
{
    QFETCH(QString, bundle);
    DesktopWatch watch(m_xvfb.display());
    QVERIFY(watch.isConnected());
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("Launcher-1-test-7_TIME42"));
    QCOMPARE(open(bundle, env), 0);

    const QByteArray removal = "remove: ID=Launcher-1-test-7_TIME42";
    QVERIFY(watch.waitForStartupMessage([&](const QByteArray &m) { return m == removal; },
                                        30000 * kTestTimeScale));
    const QList<QByteArray> messages = watch.startupMessages();
    const QByteArray begun =
        "new: ID=Launcher-1-test-7_TIME42 NAME=" + bundle.toUtf8() + " SCREEN=0";
    QVERIFY2(messages.contains(begun), messages.join('\n').constData());
    QVERIFY(messages.indexOf(begun) < messages.indexOf(removal));
}

QTEST_GUILESS_MAIN(tst_BringForward)
#include "tst_bringforward.moc"
