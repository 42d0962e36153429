// The window and its buttons on a screen of device pixel ratio 2: where a
// suite ships images/<name>@2x.png, the device pixels are those of the @2x
// picture; where it does not, or the @2x file is no use, they are the 1x
// picture's, scaled as Qt scales it.

#include "Log.h"
#include "MainWindow.h"
#include "QImageButton.h"
#include "TestHover.h"
#include "TestPng.h"
#include "WindowLayout.h"

#include <QApplication>
#include <QtTest>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// Neither pattern can produce this colour: patternA has blue 32 where this has 56, and patternB
// has green 192 where this has 34. A pixel that still shows it was therefore not painted by a
// picture.
const QRgb kUnpainted = qRgb(12, 34, 56);

// Two pictures that no scaling can turn into one another: every pixel of
// each has its own colour, and the two never agree.
QRgb patternA(int x, int y)
{
    // The factors are odd, so under the mask 256 neighbouring columns or rows get different
    // values: x = 36 gives 252, and x = 37 gives 259, stored as 3.
    return qRgb((x * 7) & 0xff, (y * 11) & 0xff, 0x20);
}

QRgb patternB(int x, int y)
{
    // At one and the same x the reds are 7x and 5x + 3. Their difference, 2x - 3, is odd and so
    // never a multiple of 256, which keeps the two patterns apart there even after the mask.
    return qRgb((x * 5 + 3) & 0xff, 0xc0, (y * 9 + 1) & 0xff);
}

// A picture of `size` whose pixel (u, v) is colour(u / block, v / block).
QImage picture(QSize size, const std::function<QRgb(int, int)> &colour, int block = 1)
{
    // With block 3, u = 0, 1 and 2 all divide to 0, so a 90x60 picture consists of 30x20 squares
    // of one colour. Scaling by two thirds can then give exact colours instead of mixtures.
    QImage image(size, QImage::Format_RGB32);
    for (int v = 0; v < size.height(); ++v)
        for (int u = 0; u < size.width(); ++u)
            image.setPixel(u, v, colour(u / block, v / block));
    return image;
}

QImage solid(QSize size, QRgb colour)
{
    return picture(size, [colour](int, int) { return colour; });
}

// Puts a picture file, or something that is no picture, at path.
bool putFile(const QString &path, const QString &kind, const QImage &image)
{
    // Clears what may already lie at path, be it a file, a FIFO or a folder. The results are
    // ignored, since at most one of the two calls has something to remove.
    QFile::remove(path);
    QDir(path).removeRecursively();
    if (kind == QLatin1String("missing"))
        return true;
    if (kind == QLatin1String("directory"))
        return QDir().mkpath(path);
    // A plain open of a FIFO for reading blocks until a writer comes, so a loader that did not
    // look at the file type first would hang on this kind.
    if (kind == QLatin1String("FIFO"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    // Compressed: cut in half, the file loses picture data, not just its end.
    QByteArray bytes = TestPng::encode(image, "PNG", -1);
    // The PNG signature is intact, so a test of the first bytes alone accepts the file; only
    // reading on shows that no chunk follows.
    if (kind == QLatin1String("garbage"))
        bytes = "\x89PNG\r\n\x1a\n but nothing after";
    else if (kind == QLatin1String("empty"))
        bytes.clear();
    else if (kind == QLatin1String("truncated"))
        bytes.truncate(bytes.size() / 2);
    QFile file(path);
    // A short write counts as failure. The empty kind passes, as nothing written equals a size of
    // 0.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the widget paints at ratio 2 where nothing was painted before, one
// device pixel per image pixel.
QImage devicePaint(QWidget &widget)
{
    // The image has twice the widget's size in pixels, and the ratio set next makes the painter
    // map one logical pixel to 2x2 of them. Without the ratio the widget would paint only the top
    // left quarter.
    QImage image(widget.size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(kUnpainted);
    // The empty flags replace render's defaults, which would first fill the window background and
    // so wipe out kUnpainted where the widget paints nothing.
    widget.render(&image, QPoint(), QRegion(widget.rect()), QWidget::RenderFlags());
    return image;
}

QString colourName(QRgb c)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Checks every device pixel of `area` against want(x, y); empty when all agree.
QString mismatch(const QImage &image, const QRect &area, const std::function<QRgb(int, int)> &want)
{
    // Counts the wrong pixels but describes only the first in reading order, which keeps a failure
    // message short. The area must lie inside the image, because pixel() has no value to give
    // beyond it.
    int count = 0;
    QString first;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // Alpha is set to full on both sides, so only red, green and blue decide.
            const QRgb got = image.pixel(x, y) | 0xff000000;
            const QRgb expected = want(x, y) | 0xff000000;
            // The count rises only when the colours differ, because && skips its right side
            // otherwise; the old value 0 marks the first difference.
            if (got != expected && count++ == 0)
                first = QStringLiteral("(%1,%2): %3 instead of %4")
                            .arg(x)
                            .arg(y)
                            .arg(colourName(got), colourName(expected));
        }
    return count ? QString::number(count) + QStringLiteral(" pixels differ, first ") + first
                 : QString();
}

std::wstring wide(const QString &s)
{
    return s.toStdWString();
}

} // namespace

// The expectations hold only at a ratio of 2, which main sets up for the whole process before the
// application exists. The tests share m_tmp but work in folders of their own, made by dir().
class tst_HighDensity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buttonPicture_data();
    void buttonPicture();
    void statePicturesChosenOneByOne();
    void windowPictures_data();
    void windowPictures();

private:
    QString dir(const QString &name);

    QTemporaryDir m_tmp;
    int m_count = 0;
};

// The counter gives each call a new parent folder, such as 1/images and then 2/images, so no data
// row finds pictures left by an earlier one.
QString tst_HighDensity::dir(const QString &name)
{
    const QString path = m_tmp.filePath(QString::number(++m_count) + QLatin1Char('/') + name);
    QDir().mkpath(path);
    return path;
}

void tst_HighDensity::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QWidget probe;
    // A failure here stops the run before the other tests, which would otherwise report wrong
    // pixels when the cause is the screen's ratio.
    QCOMPARE(probe.devicePixelRatioF(), 2.0);
}

// A @2x picture counts when its shape matches the 1x picture, or when there is no usable 1x
// picture to compare it with. The button's size is in logical pixels; denseSize has no effect in
// rows whose dense file is missing, garbage, empty, a directory or a FIFO.
void tst_HighDensity::buttonPicture_data()
{
    QTest::addColumn<QString>("normal");  // the 1x file
    QTest::addColumn<QString>("dense");   // the @2x file
    QTest::addColumn<QSize>("denseSize"); // its pixels
    QTest::addColumn<QString>("shows");   // "@2x", "1x", or "@2x at 3x" (scaled down)
    QTest::addColumn<QSize>("size");      // the button's size, resized to its picture

    const QSize twice(60, 40);
    const QSize logical(30, 20);
    QTest::newRow("1x and @2x") << "picture"
                                << "picture" << twice << "@2x" << logical;
    QTest::newRow("no @2x") << "picture"
                            << "missing" << twice << "1x" << logical;
    QTest::newRow("@2x not a picture") << "picture"
                                       << "garbage" << twice << "1x" << logical;
    QTest::newRow("@2x empty") << "picture"
                               << "empty" << twice << "1x" << logical;
    QTest::newRow("@2x a directory") << "picture"
                                     << "directory" << twice << "1x" << logical;
    QTest::newRow("@2x a FIFO") << "picture"
                                << "FIFO" << twice << "1x" << logical;
    QTest::newRow("@2x truncated") << "picture"
                                   << "truncated" << twice << "1x" << logical;
    // 64x40 is 1.6 times as wide as high and the 1x picture 1.5 times, so this one is turned down;
    // 60x42 in the next row fails the same way.
    QTest::newRow("@2x wider") << "picture"
                               << "picture" << QSize(64, 40) << "1x" << logical;
    QTest::newRow("@2x taller") << "picture"
                                << "picture" << QSize(60, 42) << "1x" << logical;
    // 90x60 has the shape of 30x20, so it is still preferred to the 1x picture, and three of its
    // pixels go onto two device pixels.
    QTest::newRow("@2x three times as large")
        << "picture"
        << "picture" << QSize(90, 60) << "@2x at 3x" << logical;
    QTest::newRow("only @2x") << "missing"
                              << "picture" << twice << "@2x" << logical;
    // Half of 61x41 is rounded up to 31x21, so that the button has room for the last column and
    // row.
    QTest::newRow("only @2x, odd size") << "missing"
                                        << "picture" << QSize(61, 41) << "@2x" << QSize(31, 21);
    QTest::newRow("1x not a picture, @2x") << "garbage"
                                           << "picture" << twice << "@2x" << logical;
    // With no 1x picture to fix the shape, 64x40 is taken as it is and gives a button of 32x20.
    QTest::newRow("1x not a picture, @2x of any shape")
        << "garbage"
        << "picture" << QSize(64, 40) << "@2x" << QSize(32, 20);
}

void tst_HighDensity::buttonPicture()
{
    QFETCH(QString, normal);
    QFETCH(QString, dense);
    QFETCH(QSize, denseSize);
    QFETCH(QString, shows);
    QFETCH(QSize, size);

    const QString images = dir(QStringLiteral("images"));
    const int block = shows == QLatin1String("@2x at 3x") ? 3 : 1;
    QVERIFY(putFile(images + "/button.png", normal, picture(QSize(30, 20), patternA)));
    QVERIFY(putFile(images + "/button@2x.png", dense, picture(denseSize, patternB, block)));

    QImageButton button(nullptr);
    // No row expects 50x30, so the size comparison after setImages passes only if setImages
    // resized the button.
    button.resize(50, 30);
    const std::wstring file = wide(images + "/button.png");
    QVERIFY(button.setImages(file.c_str(), nullptr, nullptr, nullptr, true, false));
    QCOMPARE(button.size(), size);
    // Room around the picture, which must stay unpainted.
    button.resize(size + QSize(9, 7));

    const QImage image = devicePaint(button);
    // The picture's place in device pixels. For the 61x41 picture the button is 31x21, hence 62x42
    // here; the last branch below cuts that to 61x41, so the spare column and row must stay
    // unpainted.
    QRect area(QPoint(0, 0), size * 2);
    std::function<QRgb(int, int)> want = [](int x, int y) { return patternB(x, y); };
    // A 1x pixel covers 2x2 device pixels: device pixel (5, 3) shows picture pixel (2, 1). The
    // picture three times as large gives the same layout, as a block of 3x3 shrinks to 2x2.
    // Otherwise picture and device pixels match one to one.
    if (shows == QLatin1String("1x"))
        want = [](int x, int y) { return patternA(x / 2, y / 2); };
    else if (block == 3)
        want = [](int x, int y) { return patternB(x / 2, y / 2); };
    else
        area &= QRect(QPoint(0, 0), denseSize);
    QString wrong = mismatch(image, area, want);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // What lies outside the picture must still have the fill colour, so a picture stretched to the
    // enlarged button would fail here.
    for (const QRect &r : QRegion(image.rect()).subtracted(area)) {
        wrong = mismatch(image, r, [](int, int) { return kUnpainted; });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
}

// Two states have a good @2x file, one a truncated one and one none, so a button that chose the
// density once for its whole set would show a wrong colour in some state.
void tst_HighDensity::statePicturesChosenOneByOne()
{
    // Each state: a 1x picture in one colour and a @2x file of its own.
    struct State
    {
        const char *name;
        QRgb normal;
        QRgb dense;
        QString denseKind;
        bool denseShown;
    };
    // The eight colours differ, so the painted colour tells both the state and the density. The
    // order is that of the arguments to SetButtonImages and of the checks below.
    const State states[] = {
        {"button", qRgb(200, 0, 0), qRgb(250, 60, 60), QStringLiteral("picture"), true},
        {"button_down", qRgb(0, 150, 0), qRgb(90, 250, 90), QStringLiteral("picture"), true},
        {"button_on", qRgb(0, 0, 150), qRgb(90, 90, 250), QStringLiteral("truncated"), false},
        {"button_dis", qRgb(90, 90, 0), qRgb(200, 200, 0), QStringLiteral("missing"), false},
    };
    const QString images = dir(QStringLiteral("images"));
    for (const State &s : states) {
        QVERIFY(putFile(images + "/" + s.name + ".png", QStringLiteral("picture"),
                        solid(QSize(30, 20), s.normal)));
        QVERIFY(
            putFile(images + "/" + s.name + "@2x.png", s.denseKind, solid(QSize(60, 40), s.dense)));
    }
    QImageButton button(nullptr);
    // The folder is the parent of images, because the names passed next begin with /images/.
    const std::wstring folder = wide(QFileInfo(images).path());
    SetButtonImages(folder.c_str(), &button, L"/images/button.png", L"/images/button_down.png",
                    L"/images/button_on.png", L"/images/button_dis.png", true, false);
    QCOMPARE(button.size(), QSize(30, 20));

    const auto check = [&](const State &s) {
        const QRgb colour = s.denseShown ? s.dense : s.normal;
        return mismatch(devicePaint(button), QRect(0, 0, 60, 40),
                        [colour](int, int) { return colour; });
    };
    QString wrong = check(states[0]);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    button.setDown(true);
    wrong = check(states[1]);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // The button is released before the pointer enters, so that the pressed picture cannot hide
    // the hover one.
    button.setDown(false);
    TestHover::enter(&button);
    wrong = check(states[2]);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // No leave event is sent first: the disabled picture has to win over the hover state.
    button.setEnabled(false);
    wrong = check(states[3]);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void tst_HighDensity::windowPictures_data()
{
    QTest::addColumn<QString>("background"); // the kind of each @2x file
    QTest::addColumn<QSize>("backgroundSize");
    QTest::addColumn<bool>("denseBackground"); // whether it shows
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("denseIcon");

    // Exactly twice a window of 688x419. The test compares this picture with the window pixel for
    // pixel, so a change of the window's size needs a change here.
    const QSize twice(1376, 838);
    QTest::newRow("both @2x") << "picture" << twice << true << "picture" << true;
    QTest::newRow("no @2x") << "missing" << twice << false << "missing" << false;
    QTest::newRow("@2x background only") << "picture" << twice << true << "missing" << false;
    QTest::newRow("@2x of another shape, @2x icon not a picture")
        << "picture" << QSize(1376, 1000) << false << "garbage" << false;
    QTest::newRow("@2x background truncated, @2x icon a directory")
        << "truncated" << twice << false << "directory" << false;
    QTest::newRow("@2x background a FIFO") << "FIFO" << twice << false << "picture" << true;
}

// Builds a suite folder, opens the real window on it and compares the parts of the grab where only
// the background or the icon can show.
void tst_HighDensity::windowPictures()
{
    QFETCH(QString, background);
    QFETCH(QSize, backgroundSize);
    QFETCH(bool, denseBackground);
    QFETCH(QString, icon);
    QFETCH(bool, denseIcon);

    const QString suite = dir(QStringLiteral("suite"));
    const QString images = suite + "/images";
    QVERIFY(QDir().mkpath(images));
    const QSize windowSize = WindowLayout::windowSize();
    const QRect icon1x = WindowLayout::suiteIcon();
    QVERIFY(putFile(images + "/background.png", "picture", picture(windowSize, patternA)));
    QVERIFY(putFile(images + "/background@2x.png", background, picture(backgroundSize, patternB)));
    // The icon has the two patterns the other way round, so where both pictures are shown at the
    // same density, icon and background come from different patterns.
    QVERIFY(putFile(images + "/suite_icon.png", "picture", picture(icon1x.size(), patternB)));
    QVERIFY(putFile(images + "/suite_icon@2x.png", icon, picture(icon1x.size() * 2, patternA)));

    // The path has to be set before the window is made, since the window is expected to show this
    // suite's pictures.
    SetAppPath(wide(suite).c_str());
    MainWindow window(nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPixmap grab = window.grab();
    QCOMPARE(grab.devicePixelRatio(), 2.0);
    const QImage image = grab.toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), windowSize * 2);

    // The form's widgets paint over the pictures; look only where none lies.
    QRegion covered;
    // Nested widgets are mapped to window coordinates and then doubled to device pixels. The
    // central widget is left out, because counting it as cover would leave little or nothing to
    // compare.
    for (QWidget *child : window.findChildren<QWidget *>()) {
        if (child != window.centralWidget() && child->isVisibleTo(&window))
            covered += QRect(child->mapTo(&window, QPoint(0, 0)) * 2, child->size() * 2);
    }
    const QRect iconRect(icon1x.topLeft() * 2, icon1x.size() * 2);
    int compared = 0;
    QString wrong;
    for (const QRect &r : QRegion(image.rect()).subtracted(covered)) {
        compared += r.width() * r.height();
        // Inside the icon the position is taken from the icon's own corner: a device pixel 5 to
        // the right of it is column 5 of the @2x icon, or column 2 of the 1x one.
        wrong = mismatch(image, r, [&](int x, int y) {
            if (iconRect.contains(x, y)) {
                const int u = x - iconRect.left(), v = y - iconRect.top();
                return denseIcon ? patternA(u, v) : patternB(u / 2, v / 2);
            }
            return denseBackground ? patternB(x, y) : patternA(x / 2, y / 2);
        });
        if (!wrong.isEmpty())
            break;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // At least half of the window's device pixels must have been compared, 576544 of 1153088 for a
    // 688x419 window. Otherwise widgets covering nearly everything would let the test pass without
    // a look at the pictures.
    QVERIFY(compared > windowSize.width() * windowSize.height() * 4 / 2);
}

// The order matters: Qt reads the scale factor and the attribute when the application object is
// made, so both must be set before that. Qt 6 has high density scaling on without the attribute.
int main(int argc, char **argv)
{
    // A screen of twice the density, as the launcher would see it.
    qputenv("QT_SCALE_FACTOR", "2");
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
#endif
    QApplication app(argc, argv);
    tst_HighDensity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highdensity.moc"
