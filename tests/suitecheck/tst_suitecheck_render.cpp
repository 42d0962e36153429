// What suite-check --render paints is what the launcher shows: each picture
// against a grab of the real launcher on an X display, brought into the same
// state with real pointer and key events.

#include "LauncherRun.h"
#include "SuiteFolder.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "WindowLayout.h"
#include "XvfbServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

const int kWaitMs = LauncherRun::kWaitMs;

// Where the form puts each button, and the picture that gives its size.
struct Button
{
    const char *name;
    QPoint pos;
    const char *picture;
};
// The picture is the one for the button's normal state. Only the top-left corner is taken from the
// form's geometry; center() reads the size from the picture file itself.
Button place(const char *name, WindowLayout::ButtonId id)
{
    const WindowLayout::Button &b = WindowLayout::button(id);
    return {name, b.geometry.topLeft(), SuiteLayout::pictureName(b.normal)};
}
// The names are the second half of the state names in sameAsLauncher_data(), and center() looks
// buttons up by them.
const Button kButtons[] = {
    place("purchase", WindowLayout::ButtonId::Purchase),
    place("homepage", WindowLayout::ButtonId::HomePage),
    place("dvd", WindowLayout::ButtonId::Dvd),
    place("video", WindowLayout::ButtonId::Video),
};

int differingPixels(const QImage &a, const QImage &b, QPoint *pFirst)
{
    // A size mismatch gives -1, which no caller can take for a match, and leaves *pFirst as it
    // was.
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) {
                // The scan goes row by row, so the pixel kept is the leftmost one in the topmost
                // row that differs. The mask above drops the alpha byte, so only the colour
                // counts.
                if (n++ == 0 && pFirst)
                    *pFirst = QPoint(x, y);
            }
    return n;
}

// Grabs the window until it shows `expected`, and still does a while later:
// it repeats paints shortly after an event. The pixels that differ in the
// last grab, the first of them in *pFirst.
int differingWhenSettled(const LauncherRun &run, const QImage &expected, QImage *pShot,
                         QPoint *pFirst)
{
    int differing = -1;
    const QDeadlineTimer deadline(10000 * kTestTimeScale);
    // The body runs before the deadline is looked at, so there is at least one grab, and *pShot
    // always goes with the count returned.
    do {
        *pShot = run.grab();
        differing = differingPixels(*pShot, expected, pFirst);
        if (differing == 0) {
            // One match may be a passing frame. If the second grab differs, the loop goes on until
            // a pair of grabs agrees or the time is up.
            QThread::msleep(300);
            *pShot = run.grab();
            differing = differingPixels(*pShot, expected, pFirst);
            if (differing == 0)
                break;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return differing;
}

// Renders the suite's window with suite-check into dir.
bool render(const QString &suite, const QString &dir, const QStringList &options = {})
{
    QProcess check;
    check.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    check.start(QStringLiteral(SUITE_CHECK_PATH),
                QStringList{QStringLiteral("--render"), dir} + options + QStringList{suite});
    // waitForFinished() is also false when the program could not start or ran too long; a crash is
    // caught by exitStatus(), since exitCode() means something only after a normal exit.
    return check.waitForFinished(kWaitMs) && check.exitStatus() == QProcess::NormalExit &&
           check.exitCode() == 0;
}

} // namespace

class tst_SuiteCheckRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameAsLauncher_data();
    void sameAsLauncher();
    void sameAsLauncherAtScale2();

private:
    QPoint center(const char *button) const;

    // The space and the accented letter put a name that needs careful path handling before both
    // suite-check and the launcher.
    SuiteFolder m_folder{QStringLiteral("Suite \u00e9")};
    QString m_suite;
    QString m_rendered;
    XvfbServer m_xvfb;
    // Made only once the server is up, because it needs the display. Declared after m_xvfb, so it
    // is also destroyed first.
    std::unique_ptr<LauncherRun> m_run;
};

void tst_SuiteCheckRender::initTestCase()
{
    m_suite = m_folder.path();
    QString why;
    QVERIFY2(m_folder.isValid() && m_folder.copyDemo(&why), qPrintable(why));

    m_rendered = m_folder.scratchPath(QStringLiteral("rendered"));
    QVERIFY(render(m_suite, m_rendered));
    // Nine of these are compared in sameAsLauncher(); the count also catches a picture that is
    // missing or added.
    QCOMPARE(QDir(m_rendered).entryList({QStringLiteral("*.png")}).size(), 10);

    // An opener that does nothing: the pressed buttons are released over themselves.
    const QString bin = m_folder.scratchPath(QStringLiteral("bin"));
    QVERIFY(TestFiles::writeProgram(bin + QStringLiteral("/suite-open"), "#!/bin/sh\nexit 0\n"));

    QVERIFY2(m_xvfb.start(&why), qPrintable(why));
    m_run = std::make_unique<LauncherRun>(m_xvfb.display());
    QVERIFY2(m_run->start(m_suite + QStringLiteral("/Launcher"), m_run->environment(bin), &why),
             qPrintable(why));
    QVERIFY2(m_run->waitForWindows(&why), qPrintable(why));
}

void tst_SuiteCheckRender::cleanupTestCase()
{
    // The launcher goes before the display it is connected to.
    m_run.reset();
    m_xvfb.stop();
}

// Gives window coordinates at scale 1. A picture of 80x30 at (100, 50) spans x 100 to 179 and y 50
// to 79, so the centre is (139, 64). A name that is not in kButtons, such as "away", gives the
// bare spot.
QPoint tst_SuiteCheckRender::center(const char *button) const
{
    for (const Button &b : kButtons)
        if (qstrcmp(b.name, button) == 0)
            return QRect(b.pos, QImage(m_suite + "/images/" + b.picture + ".png").size()).center();
    return WindowLayout::bareSpot();
}

void tst_SuiteCheckRender::sameAsLauncher_data()
{
    QTest::addColumn<QString>("state");
    // In this order the live window's texts are those of a window that has
    // just been put in the state: a pressed link button leaves them alone.
    // The focus rows come last, each one Tab further.
    for (const char *state :
         {"start", "pressed-homepage", "pressed-purchase", "hover-dvd", "pressed-dvd",
          "hover-video", "pressed-video", "focus-dvd", "focus-video"})
        QTest::newRow(state) << QString::fromLatin1(state);
}

// All rows drive the same launcher, so each starts with the pointer and focus the row before left
// behind.
void tst_SuiteCheckRender::sameAsLauncher()
{
    QFETCH(QString, state);
    const QImage expected = QImage(m_rendered + QLatin1Char('/') + state + QStringLiteral(".png"))
                                .convertToFormat(QImage::Format_RGB32);
    QVERIFY(!expected.isNull());

    const QString action = state.section(QLatin1Char('-'), 0, 0);
    // "pressed-homepage" splits into "pressed" and "homepage"; "start" has no second part, so
    // button is empty.
    const QByteArray button = state.section(QLatin1Char('-'), 1).toLatin1();
    // The pointer first leaves whatever button the last row had it on. Only the two pressed link
    // buttons are approached directly.
    if (action != QLatin1String("pressed") || button == "dvd" || button == "video")
        QVERIFY(m_run->moveTo(center("away")));
    if (action == QLatin1String("focus")) {
        QVERIFY(m_run->focusWindow());
        // One Tab per row: focus-video relies on focus-dvd having run before it, and does not
        // reach its state when run alone.
        QVERIFY(m_run->key({QStringLiteral("Tab")}));
    } else if (action != QLatin1String("start")) {
        QVERIFY(m_run->moveTo(center(button.constData())));
    }
    if (action == QLatin1String("pressed"))
        QVERIFY(m_run->press());

    QImage shot;
    QPoint first;
    const int differing = differingWhenSettled(*m_run, expected, &shot, &first);
    // Released before the result is judged: QFAIL returns at once, and a button still held down
    // would spoil the rows that follow.
    if (action == QLatin1String("pressed"))
        QVERIFY(m_run->release());
    if (differing != 0) {
        const QString saved = m_folder.scratchPath(state + QStringLiteral("-live.png"));
        shot.save(saved);
        // The rendered picture lies in the same folder, so this keeps both for comparison.
        m_folder.keep();
        QFAIL(qPrintable(QStringLiteral("%1 pixels differ, the first at (%2, %3): live %4, "
                                        "rendered %5 (both kept: %6)")
                             .arg(differing)
                             .arg(first.x())
                             .arg(first.y())
                             .arg(shot.pixel(first) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                             .arg(expected.pixel(first) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                             .arg(saved)));
    }
}

// --scale 2 against the launcher at scale 2, with the demo's @2x pictures.
void tst_SuiteCheckRender::sameAsLauncherAtScale2()
{
    // A folder, server and launcher of its own: the scale factor is read when a Qt program starts,
    // so the shared launcher cannot be switched to it.
    SuiteFolder folder;
    QString why;
    QVERIFY2(folder.isValid() && folder.copyDemo(&why), qPrintable(why));
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("images/button@2x.png"))));
    const QString rendered = folder.scratchPath(QStringLiteral("rendered2"));
    QVERIFY(render(folder.path(), rendered, {QStringLiteral("--scale"), QStringLiteral("2")}));

    XvfbServer xvfb;
    // The screen has to hold the doubled window, 1376x838.
    QVERIFY2(xvfb.start(&why, 2048, 1536), qPrintable(why));
    LauncherRun run(xvfb.display());
    QProcessEnvironment env = run.environment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    QVERIFY2(run.start(folder.filePath(QStringLiteral("Launcher")), env, &why), qPrintable(why));
    QVERIFY2(run.waitForWindows(&why), qPrintable(why));

    for (const QString &state : {QStringLiteral("start"), QStringLiteral("hover-video")}) {
        const QImage expected =
            QImage(rendered + QLatin1Char('/') + state + QStringLiteral("@2x.png"))
                .convertToFormat(QImage::Format_RGB32);
        // Twice 688x419; a picture rendered at scale 1 fails here, before any pixels are compared.
        QCOMPARE(expected.size(), QSize(1376, 838));
        // center() measures the scale 1 picture in the shared suite, while the pointer moves in
        // screen pixels: (139, 64) becomes (278, 128).
        if (state == QLatin1String("hover-video"))
            QVERIFY(run.moveTo(center("video") * 2));
        QImage shot;
        QPoint first;
        const int differing = differingWhenSettled(run, expected, &shot, &first);
        QVERIFY2(differing == 0,
                 qPrintable(QStringLiteral("%1: %2 pixels differ, the first at (%3, %4)")
                                .arg(state)
                                .arg(differing)
                                .arg(first.x())
                                .arg(first.y())));
    }
}

// No GUI application is needed here: QImage works without one, and the windows belong to the
// launcher's process.
QTEST_GUILESS_MAIN(tst_SuiteCheckRender)
#include "tst_suitecheck_render.moc"
