// The built launcher on the demo suite, on an X display of device pixel ratio
// 2 (QT_SCALE_FACTOR=2): with the demo's @2x pictures its device pixels are
// those pictures' where they are drawn unscaled; without them, the 1x
// pictures' scaled as Qt scales them. Hovering shows the hover picture the
// same way, and closing ends the launcher with status 0.

#include "LauncherRun.h"
#include "SuiteFolder.h"
#include "TestPaths.h"
#include "WindowLayout.h"
#include "XvfbServer.h"

#include <QDir>
#include <QImage>
#include <QtTest>

#include <functional>

namespace {

const int kRatio = 2;

struct ButtonPlace
{
    const char *picture;
    QPoint pos;
    QPoint textOffset;
};
ButtonPlace place(WindowLayout::ButtonId id)
{
    const WindowLayout::Button &b = WindowLayout::button(id);
    return {SuiteLayout::pictureName(b.normal), b.geometry.topLeft(), b.captionOffset};
}
const ButtonPlace kButtons[] = {
    place(WindowLayout::ButtonId::Purchase),
    place(WindowLayout::ButtonId::HomePage),
    place(WindowLayout::ButtonId::Dvd),
    place(WindowLayout::ButtonId::Video),
};
const ButtonPlace &kVideo = kButtons[3];

// Where the icon and the texts lie over the background, in window coordinates.
QVector<QRect> textAreas()
{
    QVector<QRect> areas{WindowLayout::suiteIcon()};
    for (const WindowLayout::Label &l : WindowLayout::labels())
        areas << l.geometry;
    return areas;
}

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
    XvfbServer m_xvfb;
};

void tst_E2EHighDensity::initTestCase()
{
    QString error;
    // Room for the whole window at twice its size: only what is on screen can be grabbed.
    QVERIFY2(m_xvfb.start(&error, 1600, 1000), qPrintable(error));
}

void tst_E2EHighDensity::cleanupTestCase()
{
    m_xvfb.stop();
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

    // The demo suite's configuration and pictures, with or without its @2x pictures.
    const QString demo = QStringLiteral(DEMO_SUITE_DIR);
    QVERIFY(QDir(demo + "/images").entryList({"*@2x.png"}, QDir::Files).size() >= 12);
    SuiteFolder folder;
    QVERIFY(folder.isValid());
    const QString suite = folder.path();
    QString why;
    QVERIFY2(folder.copyDemo(&why,
                             [dense](const QString &relative) {
                                 return relative == "ProductConfig.xml" ||
                                        (relative.startsWith("images/") &&
                                         relative.endsWith(".png") &&
                                         (dense || !relative.contains("@2x")));
                             }),
             qPrintable(why));
    QCOMPARE(QDir(suite + "/images").entryList({"*.png"}, QDir::Files).size(), dense ? 24 : 12);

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
    for (const QRect &r : textAreas())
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

    LauncherRun run(m_xvfb.display());
    QProcessEnvironment env = run.environment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(kRatio));
    QVERIFY2(run.start(suite + "/Launcher", env, &why), qPrintable(why));
    QVERIFY2(run.waitForWindows(&why), qPrintable(why));
    QCOMPARE(run.size(), WindowLayout::windowSize() * kRatio);

    run.grabWhen([&](const QImage &shot) { return !mismatch(shot, nullptr); });
    QString first;
    QVERIFY2(!mismatch(run.grab(), &first), qPrintable(first));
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
    QVERIFY(!showsHover(run.grab()));
    QVERIFY(run.moveTo(video.center()));
    QVERIFY2(!run.grabWhen(showsHover).isNull(), "no hover picture on the Video button");

    QVERIFY2(run.closeAndWait(&why), qPrintable(why));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_E2EHighDensity)
#include "tst_e2e_highdensity.moc"
