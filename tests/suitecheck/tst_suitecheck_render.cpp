// What suite-check --render paints is what the launcher shows: each picture
// against a grab of the real launcher on an X display, brought into the same
// state with real pointer events.

#include "WindowGrabber.h"
#include "XDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

const int kWaitMs = 60000;

// Where the form puts each button, and the picture that gives its size.
struct Button
{
    const char *name;
    QPoint pos;
    const char *picture;
};
const Button kButtons[] = {
    {"purchase", {425, 7}, "purchase"},
    {"homepage", {549, 7}, "homepage"},
    {"dvd", {0, 110}, "button"},
    {"video", {0, 210}, "button"},
};

bool copyTree(const QString &from, const QString &to)
{
    const QFileInfo info(from);
    if (!info.isDir())
        return QFile::copy(from, to);
    if (!QDir().mkpath(to))
        return false;
    for (const QString &e : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (!copyTree(from + QLatin1Char('/') + e, to + QLatin1Char('/') + e))
            return false;
    return true;
}

int differingPixels(const QImage &a, const QImage &b, QPoint *pFirst)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) {
                if (n++ == 0 && pFirst)
                    *pFirst = QPoint(x, y);
            }
    return n;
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
    bool xdotool(const QStringList &arguments);
    QPoint center(const char *button) const;

    QTemporaryDir m_tmp;
    QString m_suite;
    QString m_rendered;
    XvfbServer m_xvfb;
    QProcess m_launcher;
    std::unique_ptr<WindowGrabber> m_grabber;
    XWindowCloser::WindowId m_window = 0;
};

void tst_SuiteCheckRender::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    m_suite = m_tmp.filePath(QStringLiteral("Suite \u00e9"));
    QVERIFY(copyTree(QStringLiteral(DEMO_SUITE_DIR), m_suite));

    m_rendered = m_tmp.filePath(QStringLiteral("rendered"));
    QProcess check;
    check.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    check.start(QStringLiteral(SUITE_CHECK_PATH),
                {QStringLiteral("--render"), m_rendered, m_suite});
    QVERIFY(check.waitForFinished(kWaitMs));
    QCOMPARE(check.exitCode(), 0);
    QCOMPARE(QDir(m_rendered).entryList({QStringLiteral("*.png")}).size(), 8);

    // An opener that does nothing: the pressed buttons are released over themselves.
    const QString bin = m_tmp.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QFile opener(bin + QStringLiteral("/suite-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nexit 0\n");
    opener.close();
    QVERIFY(opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner));

    QString error;
    QVERIFY2(m_xvfb.start(&error), qPrintable(error));
    m_grabber.reset(new WindowGrabber(m_xvfb.display()));
    QVERIFY(m_grabber->isConnected());
    m_window = startOnDisplay(m_launcher, m_xvfb, m_suite + QStringLiteral("/Launcher"), bin,
                              QProcessEnvironment(), kWaitMs, &error);
    QVERIFY2(m_window, qPrintable(error));
}

void tst_SuiteCheckRender::cleanupTestCase()
{
    if (m_launcher.state() != QProcess::NotRunning) {
        m_launcher.kill();
        m_launcher.waitForFinished(kWaitMs);
    }
    m_grabber.reset();
    m_xvfb.stop();
}

bool tst_SuiteCheckRender::xdotool(const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_xvfb.display());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("xdotool"), arguments);
    return p.waitForFinished(kWaitMs) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

QPoint tst_SuiteCheckRender::center(const char *button) const
{
    for (const Button &b : kButtons)
        if (qstrcmp(b.name, button) == 0)
            return QRect(b.pos, QImage(m_suite + "/images/" + b.picture + ".png").size()).center();
    return QPoint(250, 330); // over nothing but the background
}

void tst_SuiteCheckRender::sameAsLauncher_data()
{
    QTest::addColumn<QString>("state");
    // In this order the live window's texts are those of a window that has
    // just been put in the state: a pressed link button leaves them alone.
    for (const char *state : {"start", "pressed-homepage", "pressed-purchase", "hover-dvd",
                              "pressed-dvd", "hover-video", "pressed-video"})
        QTest::newRow(state) << QString::fromLatin1(state);
}

void tst_SuiteCheckRender::sameAsLauncher()
{
    QFETCH(QString, state);
    const QImage expected = QImage(m_rendered + QLatin1Char('/') + state + QStringLiteral(".png"))
                                .convertToFormat(QImage::Format_RGB32);
    QVERIFY(!expected.isNull());

    const QString action = state.section(QLatin1Char('-'), 0, 0);
    const QByteArray button = state.section(QLatin1Char('-'), 1).toLatin1();
    const auto moveTo = [&](const QPoint &p) {
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                        QStringLiteral("--window"), QString::number(m_window),
                        QString::number(p.x()), QString::number(p.y())});
    };
    if (action != QLatin1String("pressed") || button == "dvd" || button == "video")
        QVERIFY(moveTo(center("away")));
    if (action != QLatin1String("start"))
        QVERIFY(moveTo(center(button.constData())));
    if (action == QLatin1String("pressed"))
        QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));

    // The window repaints shortly after the event, maybe more than once: a
    // picture counts when it still shows a while later.
    QImage shot;
    QPoint first;
    int differing = -1;
    const QDeadlineTimer deadline(10000);
    do {
        shot = m_grabber->grab(m_window);
        differing = differingPixels(shot, expected, &first);
        if (differing == 0) {
            QThread::msleep(300);
            shot = m_grabber->grab(m_window);
            differing = differingPixels(shot, expected, &first);
            if (differing == 0)
                break;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    if (action == QLatin1String("pressed"))
        QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    if (differing != 0) {
        const QString saved = m_tmp.filePath(state + QStringLiteral("-live.png"));
        shot.save(saved);
        m_tmp.setAutoRemove(false);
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
    const QString rendered = m_tmp.filePath(QStringLiteral("rendered2"));
    QProcess check;
    check.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    check.start(QStringLiteral(SUITE_CHECK_PATH),
                {QStringLiteral("--render"), rendered, QStringLiteral("--scale"),
                 QStringLiteral("2"), m_suite});
    QVERIFY(check.waitForFinished(kWaitMs));
    QCOMPARE(check.exitCode(), 0);
    QVERIFY(QFileInfo::exists(m_suite + QStringLiteral("/images/button@2x.png")));

    XvfbServer xvfb;
    QString error;
    QVERIFY2(xvfb.start(&error, 2048, 1536), qPrintable(error));
    WindowGrabber grabber(xvfb.display());
    QProcess launcher;
    QProcessEnvironment scale;
    scale.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    const auto window =
        startOnDisplay(launcher, xvfb, m_suite + QStringLiteral("/Launcher"),
                       m_tmp.filePath(QStringLiteral("bin")), scale, kWaitMs, &error);
    QVERIFY2(window, qPrintable(error));
    const auto finish = qScopeGuard([&] {
        launcher.kill();
        launcher.waitForFinished(kWaitMs);
    });

    for (const QString &state : {QStringLiteral("start"), QStringLiteral("hover-video")}) {
        const QImage expected =
            QImage(rendered + QLatin1Char('/') + state + QStringLiteral("@2x.png"))
                .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(expected.size(), QSize(1376, 838));
        if (state == QLatin1String("hover-video")) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), xvfb.display());
            p.setProcessEnvironment(env);
            const QPoint at = center("video") * 2;
            p.start(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                     QStringLiteral("--window"), QString::number(window), QString::number(at.x()),
                     QString::number(at.y())});
            QVERIFY(p.waitForFinished(kWaitMs) && p.exitCode() == 0);
        }
        QImage shot;
        QPoint first;
        int differing = -1;
        const QDeadlineTimer deadline(10000);
        do {
            shot = grabber.grab(window);
            differing = differingPixels(shot, expected, &first);
            if (differing == 0) {
                QThread::msleep(300);
                shot = grabber.grab(window);
                differing = differingPixels(shot, expected, &first);
                if (differing == 0)
                    break;
            }
            QThread::msleep(50);
        } while (!deadline.hasExpired());
        QVERIFY2(differing == 0,
                 qPrintable(QStringLiteral("%1: %2 pixels differ, the first at (%3, %4)")
                                .arg(state)
                                .arg(differing)
                                .arg(first.x())
                                .arg(first.y())));
    }
}

QTEST_GUILESS_MAIN(tst_SuiteCheckRender)
#include "tst_suitecheck_render.moc"
