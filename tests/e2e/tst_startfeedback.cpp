#include "DesktopWatch.h"
#include "LauncherRun.h"
#include "SuiteFolder.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "WindowLayout.h"
#include "XvfbServer.h"

#include <QFile>
#include <QSet>
#include <QtTest>

#include <X11/Xlib.h>

#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// The process's CPU time so far, in clock ticks; -1 if unknown.
long long cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command, which may hold spaces: utime and stime
    // are the 14th and 15th of the line.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

// The children of the root window, by their X ids.
QSet<unsigned long> rootChildren(Display *display)
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    QSet<unsigned long> ids;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            ids.insert(children[i]);
        XFree(children);
    }
    return ids;
}

} // namespace

// The busy pointer of a click, and what another client on the display can
// do to the connection the launcher watches the start on.
class tst_StartFeedback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void killedConnectionEndsTheStart();

private:
    SuiteFolder m_folder;
    XvfbServer m_xvfb;
    Display *m_display = nullptr;
    std::unique_ptr<LauncherRun> m_run;
};

void tst_StartFeedback::initTestCase()
{
    QString why;
    QVERIFY2(m_folder.copyDemo(&why), qPrintable(why));
    // An opener that starts nothing: no window ends the start.
    QVERIFY(TestFiles::writeProgram(m_folder.filePath(QStringLiteral("suite-open")),
                                    "#!/bin/sh\nexit 0\n"));
    QVERIFY2(m_xvfb.start(&why), qPrintable(why));
    m_display = XOpenDisplay(QFile::encodeName(m_xvfb.display()).constData());
    QVERIFY(m_display);
    m_run = std::make_unique<LauncherRun>(m_xvfb.display());
    QVERIFY2(
        m_run->start(m_folder.filePath(QStringLiteral("Launcher")), m_run->environment(), &why),
        qPrintable(why));
    QVERIFY2(m_run->waitForWindows(&why), qPrintable(why));
}

void tst_StartFeedback::cleanupTestCase()
{
    m_run.reset();
    if (m_display)
        XCloseDisplay(m_display);
    m_xvfb.stop();
}

// Any client may kill another's connection. The launcher's own for watching
// starts ends what it watched, the busy pointer included, without spinning;
// the next click watches on a new one.
void tst_StartFeedback::killedConnectionEndsTheStart()
{
    DesktopWatch watch(m_xvfb.display());
    const QPoint dvd = WindowLayout::button(WindowLayout::ButtonId::Dvd).geometry.center();
    QVERIFY(m_run->moveTo(dvd));
    QVERIFY(m_run->answersFromEventLoop());
    const QByteArray normal = watch.cursorImage();
    QVERIFY(!normal.isEmpty());
    const QSet<unsigned long> before = rootChildren(m_display);

    QVERIFY(m_run->click());
    QVERIFY2(TestWait::until([&] { return watch.cursorImage() != normal; }, LauncherRun::kWaitMs),
             "the pointer did not turn busy");
    // The window of the connection the click opened: the launcher's new one
    // that is not of its main connection.
    const unsigned long mask = ~0x1fffffUL;
    QList<unsigned long> made;
    for (const unsigned long id : rootChildren(m_display)) {
        if (!before.contains(id) && (id & mask) != (m_run->window() & mask))
            made.append(id);
    }
    QCOMPARE(made.size(), 1);
    XKillClient(m_display, made.first());
    XSync(m_display, False);

    // Well before the 10 s a product's start may take.
    QVERIFY2(TestWait::until([&] { return watch.cursorImage() == normal; }, 3000),
             "the pointer stayed busy");
    const long long spent = cpuTicks(m_run->processId());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long long ticks = cpuTicks(m_run->processId()) - spent;
    QVERIFY2(spent >= 0 && ticks < ::sysconf(_SC_CLK_TCK) / 5,
             qPrintable(QStringLiteral("%1 ticks of CPU in 2 s").arg(ticks)));
    QVERIFY(m_run->answersFromEventLoop());

    QVERIFY(m_run->moveTo(dvd + QPoint(1, 0)));
    QVERIFY(m_run->click());
    QVERIFY2(TestWait::until([&] { return watch.cursorImage() != normal; }, LauncherRun::kWaitMs),
             "the next click showed no busy pointer");
}

QTEST_MAIN(tst_StartFeedback)
#include "tst_startfeedback.moc"
