// The built launcher on the demo suite, on an X display of device pixel ratio
// 2 (QT_SCALE_FACTOR=2): with the demo's @2x pictures its device pixels are
// those pictures' where they are drawn unscaled; without them, the 1x
// pictures' scaled as Qt scales them. Hovering shows the hover picture the
// same way, and closing ends the launcher with status 0.

#include "WindowGrabber.h"
#include "XDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>

namespace {

const int kWaitMs = 60000; // generous: the sanitizer build starts slowly
const int kRatio = 2;

struct ButtonPlace
{
    const char *picture;
    QPoint pos;
    QPoint textOffset;
};
const ButtonPlace kButtons[] = {
    {"purchase", {425, 7}, {43, 14}},
    {"homepage", {549, 7}, {40, 14}},
    {"button", {0, 110}, {45, 27}},
    {"button", {0, 210}, {45, 27}},
};
const ButtonPlace &kVideo = kButtons[3];

// Where texts lie over the background, in window coordinates.
const QRect kTexts[] = {{11, 12, 32, 32},
                        {50, 13, 341, 32},
                        {330, 90, 351, 31},
                        {330, 130, 325, 171},
                        {210, 374, 451, 41}};

} // namespace

class tst_E2EHighDensity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void window_data();
    void window();

private:
    QImage grabWhen(WindowGrabber &grabber, unsigned long window,
                    const std::function<bool(const QImage &)> &ready);

    QTemporaryDir m_tmp;
    XvfbServer m_xvfb;
    int m_count = 0;
};

void tst_E2EHighDensity::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QString error;
    // Room for the whole window at twice its size: only what is on screen can be grabbed.
    QVERIFY2(m_xvfb.start(&error, 1600, 1000), qPrintable(error));
}

void tst_E2EHighDensity::cleanupTestCase()
{
    m_xvfb.stop();
}

QImage tst_E2EHighDensity::grabWhen(WindowGrabber &grabber, unsigned long window,
                                    const std::function<bool(const QImage &)> &ready)
{
    const QDeadlineTimer deadline(kWaitMs);
    do {
        const QImage shot = grabber.grab(window);
        if (!shot.isNull() && ready(shot))
            return shot;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return QImage();
}

void tst_E2EHighDensity::window_data()
{
    QTest::addColumn<bool>("dense"); // whether the suite ships the @2x pictures

    QTest::newRow("with @2x pictures") << true;
    QTest::newRow("1x pictures only") << false;
}

void tst_E2EHighDensity::window()
{
    QFETCH(bool, dense);

    // The demo suite, with or without its @2x pictures.
    const QString demo = QStringLiteral(DEMO_SUITE_DIR);
    const QString suite = m_tmp.filePath(QString::number(++m_count));
    QVERIFY(QDir().mkpath(suite + "/images"));
    QVERIFY(QFile::copy(QStringLiteral(LAUNCHER_PATH), suite + "/Launcher"));
    QVERIFY(QFile::copy(QStringLiteral(LOG_PATH), suite + "/" + QFileInfo(LOG_PATH).fileName()));
    QVERIFY(QFile::copy(demo + "/ProductConfig.xml", suite + "/ProductConfig.xml"));
    const QStringList images = QDir(demo + "/images").entryList({"*.png"}, QDir::Files);
    QVERIFY(images.size() >= 24);
    for (const QString &name : images)
        if (dense || !name.contains("@2x"))
            QVERIFY(QFile::copy(demo + "/images/" + name, suite + "/images/" + name));

    // Device pixels expected of a picture drawn with its top-left corner at
    // pos (window coordinates): the @2x picture one to one, or the 1x one
    // with each pixel doubled.
    const auto expected = [&](const char *name, const QPoint &pos) {
        const QString file = suite + "/images/" + name;
        QImage picture(dense ? file + "@2x.png" : file + ".png");
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        return std::function<QRgb(const QPoint &)>([=](const QPoint &device) {
            const QPoint p = device - pos * kRatio;
            return dense ? picture.pixel(p) : picture.pixel(p.x() / kRatio, p.y() / kRatio);
        });
    };
    struct Area
    {
        QRect rect; // device pixels
        std::function<QRgb(const QPoint &)> colour;
    };
    QVector<Area> areas;
    QRegion covered;
    QRegion captions;
    for (const QRect &r : kTexts)
        covered += QRect(r.topLeft() * kRatio, r.size() * kRatio);
    for (const ButtonPlace &b : kButtons) {
        const QSize size = QImage(suite + "/images/" + b.picture + ".png").size();
        const QRect rect(b.pos * kRatio, size * kRatio);
        covered += rect;
        areas.append({rect, expected(b.picture, b.pos)});
        captions += QRect((b.pos + b.textOffset - QPoint(4, 4)) * kRatio, rect.bottomRight());
    }
    const QImage background = QImage(demo + "/images/background.png");
    areas.prepend(
        {QRect(QPoint(0, 0), background.size() * kRatio), expected("background", QPoint(0, 0))});

    int compared = 0;
    const auto mismatch = [&](const QImage &shot, QString *detail) {
        compared = 0;
        for (int i = 0; i < areas.size(); ++i) {
            const Area &a = areas.at(i);
            for (int y = a.rect.top(); y <= a.rect.bottom(); y += 3) {
                for (int x = a.rect.left(); x <= a.rect.right(); x += 3) {
                    const QPoint p(x, y);
                    const QRgb want = a.colour(p);
                    // The background where nothing lies on it; the buttons where
                    // opaque and away from their captions.
                    if (qAlpha(want) != 255 || (i == 0 && covered.contains(p)) ||
                        (i > 0 && captions.contains(p)))
                        continue;
                    ++compared;
                    if ((shot.pixel(p) & 0xffffff) != (want & 0xffffff)) {
                        if (detail)
                            *detail = QStringLiteral("(%1, %2): %3 instead of %4")
                                          .arg(x)
                                          .arg(y)
                                          .arg(shot.pixel(p) & 0xffffff, 6, 16, QLatin1Char('0'))
                                          .arg(want & 0xffffff, 6, 16, QLatin1Char('0'));
                        return true;
                    }
                }
            }
        }
        return false;
    };

    QProcess launcher;
    QString error;
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(kRatio));
    const auto window =
        startOnDisplay(launcher, m_xvfb, suite + "/Launcher", m_tmp.filePath(QStringLiteral("bin")),
                       extra, kWaitMs, &error);
    QVERIFY2(window, qPrintable(error));
    WindowGrabber grabber(m_xvfb.display());
    QVERIFY(grabber.isConnected());
    QCOMPARE(grabber.size(window), QSize(688, 419) * kRatio);

    grabWhen(grabber, window, [&](const QImage &shot) { return !mismatch(shot, nullptr); });
    QString first;
    QVERIFY2(!mismatch(grabber.grab(window), &first), qPrintable(first));
    QVERIFY2(compared > 20000, "too little of the pictures is visible to compare");

    // Over the Video button its hover picture shows, in the same way.
    const auto hover = expected("button_on", kVideo.pos);
    const QRect video(kVideo.pos * kRatio, QImage(suite + "/images/button.png").size() * kRatio);
    const auto showsHover = [&](const QImage &shot) {
        int n = 0;
        for (int y = video.top(); y < video.top() + kVideo.textOffset.y() * kRatio; y += 2)
            for (int x = video.left(); x < video.left() + 40 * kRatio; x += 2) {
                const QRgb want = hover(QPoint(x, y));
                if (qAlpha(want) != 255)
                    continue;
                if ((shot.pixel(x, y) & 0xffffff) != (want & 0xffffff))
                    return false;
                ++n;
            }
        return n > 100;
    };
    QVERIFY(!showsHover(grabber.grab(window)));
    QProcess xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_xvfb.display());
    xdotool.setProcessEnvironment(env);
    const QPoint centre = video.center();
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                   QStringLiteral("--window"), QString::number(window), QString::number(centre.x()),
                   QString::number(centre.y())});
    QVERIFY(xdotool.waitForFinished(kWaitMs));
    QVERIFY2(!grabWhen(grabber, window, showsHover).isNull(),
             "no hover picture on the Video button");

    XWindowCloser closer(m_xvfb.display());
    QVERIFY(closer.close(window));
    QVERIFY2(launcher.waitForFinished(kWaitMs), "the launcher did not end");
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_E2EHighDensity)
#include "tst_e2e_highdensity.moc"
