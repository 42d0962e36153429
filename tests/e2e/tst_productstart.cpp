// Products started from the launcher as a desktop starts programs, on a real X
// server with a real window manager: impatient clicks start one copy, a click
// on a running product brings its window forward, the desktop is told of the
// start, and the pointer shows it until the product's window is up.
#include "DesktopWatch.h"
#include "LauncherRun.h"
#include "SuiteFolder.h"
#include "TestPaths.h"
#include "TestProcess.h"
#include "TestWait.h"
#include "WindowLayout.h"
#include "WindowManager.h"
#include "XClient.h"
#include "XvfbServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

// Qt 5 asks for it in a test's data table.
Q_DECLARE_METATYPE(WindowLayout::ButtonId)

namespace {

QPoint centreOf(WindowLayout::ButtonId id)
{
    return WindowLayout::button(id).geometry.center();
}

// Stands in for xdg-open: a browser that never shows a window.
const char kSilentXdgOpen[] = "#!/bin/sh\nexit 0\n";

// As long as suite-open lets a start take.
const int kMostStartupMs = 20000;

bool writeScript(const QString &path, const QByteArray &text)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size())
        return false;
    script.close();
    return script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

} // namespace

class tst_ProductStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void clicksStartOneCopy_data();
    void clicksStartOneCopy();
    void runningProductComesForward_data();
    void runningProductComesForward();
    void desktopIsToldOfTheStart();
    void pointerBusyUntilWindowShows_data();
    void pointerBusyUntilWindowShows();
    void windowAnswersWhileOpenerRuns();
    void scriptProductStartsOnce();
    void windowlessCopyDoesNotHoldClicks();

private:
    QString executable(const QString &product) const;
    // Clicks the product's button and waits for the one copy's window.
    XClient::WindowId startProduct(WindowLayout::ButtonId button, const QString &product,
                                   qint64 *pPid);

    SuiteFolder m_folder{QStringLiteral("Suite \u00e9")};
    QString m_bin;
    XvfbServer m_xvfb;
    WindowManager m_wm;
    std::unique_ptr<LauncherRun> m_run;
};

void tst_ProductStart::initTestCase()
{
    QString why;
    QVERIFY2(m_folder.isValid() && m_folder.copyDemo(&why), qPrintable(why));
    QVERIFY(m_folder.installOpener());
    m_bin = m_folder.scratchPath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(m_bin));
    QFile xdg(m_bin + QStringLiteral("/xdg-open"));
    QVERIFY(xdg.open(QIODevice::WriteOnly) && xdg.write(kSilentXdgOpen) > 0);
    xdg.close();
    QVERIFY(xdg.setPermissions(xdg.permissions() | QFileDevice::ExeOwner));

    QVERIFY2(m_xvfb.start(&why), qPrintable(why));
    QVERIFY2(m_wm.start(m_xvfb.display(), &why), qPrintable(why));
    m_run = std::make_unique<LauncherRun>(m_xvfb.display());
    QProcessEnvironment env = m_run->environment(m_bin);
    QVERIFY2(m_run->start(m_folder.filePath("Launcher"), env, &why), qPrintable(why));
    QVERIFY2(m_run->waitForWindows(&why), qPrintable(why));
}

void tst_ProductStart::cleanupTestCase()
{
    m_run.reset();
    m_wm.stop();
    m_xvfb.stop();
}

// Each test starts with no product running.
void tst_ProductStart::cleanup()
{
    for (const QString &product : {QStringLiteral("Disc Kit"), QStringLiteral("Film Kit")})
        QVERIFY(TestProcess::killAllFrom(executable(product)));
    QVERIFY(m_run->parkPointer());
}

QString tst_ProductStart::executable(const QString &product) const
{
    return m_folder.filePath(product + QStringLiteral(".app/Contents/MacOS/demo-product"));
}

XClient::WindowId tst_ProductStart::startProduct(WindowLayout::ButtonId button,
                                                 const QString &product, qint64 *pPid)
{
    XClient x(m_xvfb.display());
    if (!m_run->moveTo(centreOf(button)) || !m_run->click())
        return 0;
    QList<qint64> running;
    if (!TestWait::until(
            [&] { return !(running = TestProcess::runningFrom(executable(product))).isEmpty(); },
            LauncherRun::kWaitMs))
        return 0;
    *pPid = running.first();
    const QList<XClient::WindowId> windows = x.waitForWindowsOf(*pPid, LauncherRun::kWaitMs);
    return windows.value(0);
}

void tst_ProductStart::clicksStartOneCopy_data()
{
    QTest::addColumn<WindowLayout::ButtonId>("button");
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("clicks");
    for (int clicks : {2, 5}) {
        const QByteArray n = QByteArray::number(clicks);
        QTest::newRow("DVD x" + n) << WindowLayout::ButtonId::Dvd << "Disc Kit" << clicks;
        QTest::newRow("Video x" + n) << WindowLayout::ButtonId::Video << "Film Kit" << clicks;
    }
}

void tst_ProductStart::clicksStartOneCopy()
{
    QFETCH(WindowLayout::ButtonId, button);
    QFETCH(QString, product);
    QFETCH(int, clicks);

    QVERIFY(m_run->moveTo(centreOf(button)));
    for (int i = 0; i < clicks; ++i)
        QVERIFY(m_run->click());
    // The openers run one after another: each finds the copy the first started.
    XClient x(m_xvfb.display());
    QVERIFY(
        TestWait::until([&] { return !TestProcess::runningFrom(executable(product)).isEmpty(); },
                        LauncherRun::kWaitMs));
    const qint64 pid = TestProcess::runningFrom(executable(product)).value(0);
    QVERIFY(!x.waitForWindowsOf(pid, LauncherRun::kWaitMs).isEmpty());
    QCOMPARE(TestProcess::runningFrom(executable(product)), QList<qint64>{pid});

    // Once it has ended, the next click starts it again.
    QVERIFY(TestProcess::killAllFrom(executable(product)));
    qint64 again = 0;
    QVERIFY(startProduct(button, product, &again) != 0);
    QVERIFY(again != pid);
}

void tst_ProductStart::runningProductComesForward_data()
{
    QTest::addColumn<bool>("minimise");
    QTest::newRow("behind the launcher") << false;
    QTest::newRow("minimised") << true;
}

void tst_ProductStart::runningProductComesForward()
{
    QFETCH(bool, minimise);

    qint64 pid = 0;
    const XClient::WindowId product = startProduct(WindowLayout::ButtonId::Dvd, "Disc Kit", &pid);
    QVERIFY(product != 0);
    XClient x(m_xvfb.display());
    QVERIFY(TestWait::until([&] { return x.activeWindow() == product; }, LauncherRun::kWaitMs));

    if (minimise) {
        QVERIFY(LauncherRun::xdotool(m_xvfb.display(),
                                     {QStringLiteral("windowminimize"), QString::number(product)}));
        QVERIFY(TestWait::until([&] { return x.windowsOf(pid).isEmpty(); }, LauncherRun::kWaitMs));
    }
    // The launcher's window in front, as a click on it would have it.
    QVERIFY(LauncherRun::xdotool(
        m_xvfb.display(), {QStringLiteral("windowactivate"), QString::number(m_run->window())}));
    QVERIFY(
        TestWait::until([&] { return x.activeWindow() == m_run->window(); }, LauncherRun::kWaitMs));

    QVERIFY(m_run->moveTo(centreOf(WindowLayout::ButtonId::Dvd)));
    QVERIFY(m_run->click());
    QVERIFY2(TestWait::until([&] { return x.activeWindow() == product; }, LauncherRun::kWaitMs),
             "the product's window did not become the active one");
    QVERIFY(!x.windowsOf(pid).isEmpty());
    QCOMPARE(TestProcess::runningFrom(executable("Disc Kit")), QList<qint64>{pid});
}

void tst_ProductStart::desktopIsToldOfTheStart()
{
    DesktopWatch watch(m_xvfb.display());
    QVERIFY(watch.isConnected());
    qint64 pid = 0;
    QVERIFY(startProduct(WindowLayout::ButtonId::Video, "Film Kit", &pid) != 0);

    const QByteArray id = TestProcess::startEnvironment(pid, "DESKTOP_STARTUP_ID");
    QVERIFY2(!id.isEmpty(), "the product was given no startup id");
    const QByteArray newPrefix = "new: ID=" + id + ' ';
    const QByteArray removal = "remove: ID=" + id;
    QVERIFY(watch.waitForStartupMessage([&](const QByteArray &m) { return m == removal; },
                                        LauncherRun::kWaitMs));
    const QList<QByteArray> messages = watch.startupMessages();
    int begun = -1;
    for (int i = 0; i < messages.size() && begun < 0; ++i)
        if (messages[i].startsWith(newPrefix))
            begun = i;
    QVERIFY2(begun >= 0, messages.join('\n').constData());
    QVERIFY(messages[begun].contains("NAME=\"Film Kit\""));
    QVERIFY(messages[begun].contains("SCREEN=0"));
    QVERIFY(messages.indexOf(removal) > begun);
}

void tst_ProductStart::pointerBusyUntilWindowShows_data()
{
    QTest::addColumn<WindowLayout::ButtonId>("button");
    QTest::newRow("product") << WindowLayout::ButtonId::Dvd;
    QTest::newRow("web page, no window ever") << WindowLayout::ButtonId::HomePage;
}

void tst_ProductStart::pointerBusyUntilWindowShows()
{
    QFETCH(WindowLayout::ButtonId, button);
    const bool product = button == WindowLayout::ButtonId::Dvd;

    // A product that shows its window only when the test lets it.
    const QString gate = m_folder.scratchPath(QStringLiteral("gate"));
    QFile::remove(gate);
    const QString real = executable("Disc Kit");
    const QString held = real + QStringLiteral("-held");
    QFile::remove(held);
    QVERIFY(QFile::rename(real, held));
    QFile script(real);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nwhile [ ! -e \"" + QFile::encodeName(gate) +
                 "\" ]; do sleep 0.05; done\nexec \"" + QFile::encodeName(held) + "\"\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    auto restore = qScopeGuard([&] {
        QFile(gate).open(QIODevice::WriteOnly);
        QFile::remove(real);
        QFile::rename(held, real);
    });

    DesktopWatch watch(m_xvfb.display());
    QVERIFY(m_run->moveTo(centreOf(button)));
    QVERIFY(m_run->answersFromEventLoop());
    const QByteArray normal = watch.cursorImage();
    QVERIFY(!normal.isEmpty());
    QVERIFY(m_run->click());
    QVERIFY2(TestWait::until([&] { return watch.cursorImage() != normal; }, LauncherRun::kWaitMs),
             "the pointer did not turn busy");

    if (product) {
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        QVERIFY(TestWait::until([&] { return !TestProcess::runningFrom(held).isEmpty(); },
                                LauncherRun::kWaitMs));
        XClient x(m_xvfb.display());
        QVERIFY(!x.waitForWindowsOf(TestProcess::runningFrom(held).first(), LauncherRun::kWaitMs)
                     .isEmpty());
        // The launcher in front again, so that the pointer is over it and
        // not over the product's window.
        QVERIFY(LauncherRun::xdotool(
            m_xvfb.display(), {QStringLiteral("windowraise"), QString::number(m_run->window())}));
    }
    // Over the launcher's window the pointer is as before: at once once the
    // product's window is up, well before the 10 s a start may take; after
    // 5 s for a page whose browser shows nothing.
    QVERIFY(m_run->moveTo(centreOf(button)));
    QVERIFY2(TestWait::until([&] { return watch.cursorImage() == normal; },
                             product ? 8000 : LauncherRun::kWaitMs),
             "the pointer stayed busy");
    if (product)
        QVERIFY(TestProcess::killAllFrom(held));
}

// An opener that takes its time and then fails: meanwhile the window answers
// the pointer at once, and once it has failed the pointer is as before.
void tst_ProductStart::windowAnswersWhileOpenerRuns()
{
    const QString opener = m_folder.filePath("suite-open");
    const QString held = m_folder.scratchPath(QStringLiteral("suite-open-held"));
    const QString started = m_folder.scratchPath(QStringLiteral("opener-started"));
    const QString gate = m_folder.scratchPath(QStringLiteral("opener-gate"));
    const QString ended = m_folder.scratchPath(QStringLiteral("opener-ended"));
    for (const QString &file : {held, started, gate, ended})
        QFile::remove(file);
    QVERIFY(QFile::rename(opener, held));
    auto restore = qScopeGuard([&] {
        QFile(gate).open(QIODevice::WriteOnly);
        TestWait::until([&] { return QFile::exists(ended); }, LauncherRun::kWaitMs);
        QFile::remove(opener);
        QFile::rename(held, opener);
    });
    // Waits for the gate, a minute at most.
    QVERIFY(writeScript(opener, "#!/bin/sh\n: > \"" + QFile::encodeName(started) +
                                    "\"\nn=0\nwhile [ ! -e \"" + QFile::encodeName(gate) +
                                    "\" ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n"
                                    ": > \"" +
                                    QFile::encodeName(ended) + "\"\nexit 1\n"));

    DesktopWatch watch(m_xvfb.display());
    QVERIFY(m_run->moveTo(centreOf(WindowLayout::ButtonId::Dvd)));
    QVERIFY(m_run->answersFromEventLoop());
    const QByteArray normal = watch.cursorImage();
    const QRect labels =
        WindowLayout::label(WindowLayout::LabelId::Title)
            .geometry.united(WindowLayout::label(WindowLayout::LabelId::Description).geometry);
    const QImage dvdTexts = m_run->grab().copy(labels);
    QVERIFY(!dvdTexts.isNull());
    QVERIFY(m_run->click());
    QVERIFY2(TestWait::until([&] { return QFile::exists(started); }, LauncherRun::kWaitMs),
             "the opener did not start");
    QVERIFY2(TestWait::until([&] { return watch.cursorImage() != normal; }, LauncherRun::kWaitMs),
             "the pointer did not turn busy");

    QVERIFY(m_run->moveTo(centreOf(WindowLayout::ButtonId::Video)));
    QElapsedTimer took;
    took.start();
    QVERIFY2(TestWait::until([&] { return m_run->grab().copy(labels) != dvdTexts; },
                             1000 * kTestTimeScale, 50),
             "the window did not show the Video texts while the opener ran");
    QVERIFY(!QFile::exists(ended));
    qInfo("the hover showed in %lld ms while the opener ran", took.elapsed());

    QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
    QVERIFY(TestWait::until([&] { return QFile::exists(ended); }, LauncherRun::kWaitMs));
    // At once, well before the 10 s a start may show.
    QVERIFY2(TestWait::until([&] { return watch.cursorImage() == normal; }, 3000 * kTestTimeScale),
             "the pointer stayed busy after the opener failed");
}

// A bundle whose program is a script that runs the real program: the
// interpreter runs the bundle's file, and a second click starts no copy.
void tst_ProductStart::scriptProductStartsOnce()
{
    const QString real = executable("Disc Kit");
    const QString held = real + QStringLiteral("-real");
    QFile::remove(held);
    QVERIFY(QFile::rename(real, held));
    auto restore = qScopeGuard([&] {
        TestProcess::killAllFrom(held);
        QFile::remove(real);
        QFile::rename(held, real);
    });
    QVERIFY(writeScript(real, "#!/bin/sh\n\"" + QFile::encodeName(held) + "\" \"$@\"\n"));

    DesktopWatch watch(m_xvfb.display());
    auto removals = [&] {
        int count = 0;
        for (const QByteArray &message : watch.startupMessages())
            count += message.startsWith("remove:") ? 1 : 0;
        return count;
    };
    QVERIFY(m_run->moveTo(centreOf(WindowLayout::ButtonId::Dvd)));
    QVERIFY(m_run->click());
    QList<qint64> running;
    QVERIFY(TestWait::until([&] { return !(running = TestProcess::runningFrom(held)).isEmpty(); },
                            LauncherRun::kWaitMs));
    XClient x(m_xvfb.display());
    QVERIFY(!x.waitForWindowsOf(running.first(), LauncherRun::kWaitMs).isEmpty());
    QVERIFY(TestWait::until([&] { return removals() == 1; }, LauncherRun::kWaitMs));

    QVERIFY(m_run->click());
    // The second click's start is over: brought forward, or a copy's window up.
    QVERIFY(TestWait::until([&] { return removals() == 2; }, LauncherRun::kWaitMs));
    QCOMPARE(TestProcess::runningFrom(held), running);
}

// A copy that runs without any window, started by someone else, past the
// time a start takes: a click starts the product, with its window.
void tst_ProductStart::windowlessCopyDoesNotHoldClicks()
{
    QProcess windowless;
    QProcessEnvironment env = m_run->environment(m_bin);
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    windowless.setProcessEnvironment(env);
    windowless.start(executable("Film Kit"), QStringList());
    QVERIFY(windowless.waitForStarted());
    auto stop = qScopeGuard([&] {
        windowless.kill();
        windowless.waitForFinished();
    });
    QElapsedTimer age;
    age.start();
    QVERIFY(TestWait::until([&] { return age.elapsed() > kMostStartupMs + 500; },
                            kMostStartupMs + 10000, 100));
    QCOMPARE(TestProcess::runningFrom(executable("Film Kit")),
             QList<qint64>{windowless.processId()});

    QVERIFY(m_run->moveTo(centreOf(WindowLayout::ButtonId::Video)));
    QVERIFY(m_run->click());
    QList<qint64> running;
    QVERIFY2(TestWait::until(
                 [&] {
                     return (running = TestProcess::runningFrom(executable("Film Kit"))).size() ==
                            2;
                 },
                 LauncherRun::kWaitMs),
             "the click started no copy");
    running.removeAll(windowless.processId());
    XClient x(m_xvfb.display());
    QVERIFY(!x.waitForWindowsOf(running.value(0), LauncherRun::kWaitMs).isEmpty());
}

QTEST_MAIN(tst_ProductStart)
#include "tst_productstart.moc"
