// The fixture that every test of the real launcher on X goes through: a
// launcher never starts under the pointer that an earlier one left, and a
// start under the pointer is refused rather than taken for the window's own
// state. Each test runs on the bare server and again under a window manager,
// which puts the window in a frame of its own.

#include "ColourSuite.h"
#include "LauncherRun.h"
#include "SuiteFolder.h"
#include "TestFiles.h"
#include "WindowManager.h"
#include "XvfbServer.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The middle of the Video button and a point of it away from its caption.
const QPoint kVideoMiddle(120, 246);
const QPoint kVideoProbe(3, 213);

// Whether a screenshot shows the picture on the Video button.
std::function<bool(const QImage &)> videoShows(const char *picture)
{
    const QRgb colour = ColourSuite::pictureColour(QLatin1String(picture)) & 0xffffff;
    return [colour](const QImage &shot) { return (shot.pixel(kVideoProbe) & 0xffffff) == colour; };
}

} // namespace

class tst_LauncherRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();
    void startsAwayFromEarlierPointer();
    void refusesStartUnderPointer();
    void pressReachesButton();
    void quotesErrorsOfEndWithoutWindow();

private:
    // A launcher on a suite folder of its own, started; its window waited for
    // when `wait` is set. Null, and why in *pWhy, on failure.
    std::unique_ptr<LauncherRun> start(SuiteFolder &folder, bool wait, QString *pWhy);
    // One launcher from start to close, to see where its window opens; with
    // hoverVideo the pointer is left over its Video button, which shows its
    // hover picture.
    void runFirst(bool hoverVideo, QRect *pPlace);

    XvfbServer m_xvfb;
    std::unique_ptr<WindowManager> m_wm;
};

void tst_LauncherRun::initTestCase_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::newRow("bare") << false;
    QTest::newRow("openbox") << true;
}

void tst_LauncherRun::initTestCase()
{
    QString why;
    QVERIFY2(m_xvfb.start(&why), qPrintable(why));
}

void tst_LauncherRun::init()
{
    QFETCH_GLOBAL(bool, windowManager);
    if (!windowManager)
        return;
    m_wm = std::make_unique<WindowManager>();
    QString why;
    QVERIFY2(m_wm->start(m_xvfb.display(), &why), qPrintable(why));
}

void tst_LauncherRun::cleanup()
{
    m_wm.reset();
}

std::unique_ptr<LauncherRun> tst_LauncherRun::start(SuiteFolder &folder, bool wait, QString *pWhy)
{
    auto run = std::make_unique<LauncherRun>(m_xvfb.display());
    if (!folder.layOut(ColourSuite::files(), pWhy) ||
        !run->start(folder.filePath(QStringLiteral("Launcher")), run->environment(), pWhy) ||
        (wait && !run->waitForWindows(pWhy)))
        return nullptr;
    return run;
}

void tst_LauncherRun::runFirst(bool hoverVideo, QRect *pPlace)
{
    SuiteFolder folder;
    QString why;
    const auto first = start(folder, true, &why);
    QVERIFY2(first, qPrintable(why));
    *pPlace = first->geometry();
    if (hoverVideo) {
        QVERIFY(first->moveTo(kVideoMiddle));
        QVERIFY2(!first->grabWhen(videoShows("button_on")).isNull(),
                 "the Video button showed no hover picture under the pointer");
    }
    QVERIFY2(first->closeAndWait(&why), qPrintable(why));
}

// The pointer that one launcher's test left over its Video button is where
// the next launcher's Video button opens; that one still starts un-hovered.
void tst_LauncherRun::startsAwayFromEarlierPointer()
{
    QRect place;
    runFirst(true, &place);
    if (QTest::currentTestFailed())
        return;

    SuiteFolder folder;
    QString why;
    const auto next = start(folder, true, &why);
    QVERIFY2(next, qPrintable(why));
    QCOMPARE(next->geometry(), place);
    QVERIFY2(!next->grabWhen(videoShows("button")).isNull(),
             "the Video button of the next launcher shows no normal picture");
}

// A pointer put where the window opens, after the start, is caught by the
// wait for the window.
void tst_LauncherRun::refusesStartUnderPointer()
{
    QRect place;
    runFirst(false, &place);
    if (QTest::currentTestFailed())
        return;

    SuiteFolder folder;
    QString why;
    const auto next = start(folder, false, &why);
    QVERIFY2(next, qPrintable(why));
    QVERIFY(next->moveOnScreen(place.center()));
    QVERIFY2(!next->waitForWindows(&why), "a window under the pointer was taken for a clean start");
    QCOMPARE(next->geometry(), place);
    QVERIFY2(why.contains(QLatin1String("pointer")), qPrintable(why));
}

// The first button, pressed over the Video button, reaches it: it shows its
// pressed picture, and its normal one once the pointer has left and let go
// (away from the button, so that nothing is started).
void tst_LauncherRun::pressReachesButton()
{
    SuiteFolder folder;
    QString why;
    const auto run = start(folder, true, &why);
    QVERIFY2(run, qPrintable(why));
    QVERIFY(run->moveTo(kVideoMiddle));
    QVERIFY(run->press());
    QVERIFY2(!run->grabWhen(videoShows("button_down")).isNull(),
             "the Video button showed no pressed picture");
    QVERIFY(run->parkPointer());
    QVERIFY(run->release());
    QVERIFY2(!run->grabWhen(videoShows("button")).isNull(),
             "the Video button did not go back to its normal picture");
}

// A launcher that the loader stops before it has a window: the failure says
// what the loader said.
void tst_LauncherRun::quotesErrorsOfEndWithoutWindow()
{
    SuiteFolder folder;
    const QByteArray loader = "Launcher: error while loading shared libraries: libQt6Gui.so.6: "
                              "cannot open shared object file: No such file or directory";
    QVERIFY(TestFiles::writeProgram(folder.filePath(QStringLiteral("Launcher")),
                                    "#!/bin/sh\necho '" + loader + "' >&2\nexit 127\n"));
    LauncherRun run(m_xvfb.display());
    run.setErrorFile(folder.scratchPath(QStringLiteral("stderr")));
    QString why;
    QVERIFY2(run.start(folder.filePath(QStringLiteral("Launcher")), run.environment(), &why),
             qPrintable(why));
    QVERIFY(!run.waitForWindows(&why));
    QVERIFY2(why.contains(QLatin1String("code 127")), qPrintable(why));
    QVERIFY2(why.contains(QString::fromUtf8(loader)), qPrintable(why));
}

QTEST_GUILESS_MAIN(tst_LauncherRun)
#include "tst_launcherrun.moc"
