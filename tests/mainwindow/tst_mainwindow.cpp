#include "Log.h"
#include "MainWindow.h"
#include "Opener.h"
#include "SuiteLayout.h"
#include "TestFiles.h"
#include "TestHover.h"
#include "TestImage.h"
#include "TestPaths.h"
#include "TestPng.h"
#include "TestProcess.h"
#include "WindowLayout.h"

#include <QtTest>

#include <QPainter>
#include <QScopeGuard>
#include <csignal>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

using TestFiles::setStamp;
using TestFiles::writeFile;
using TestPng::encode;
using TestProcess::isRunning;

namespace {

using Picture = SuiteLayout::Picture;

// qRgb() sets the alpha byte to 255, so none of these colours is 0, which quadrantAt() keeps for
// pixels that are not judged.
const QRgb kTopLeft = qRgb(255, 0, 0);
const QRgb kTopRight = qRgb(0, 200, 0);
const QRgb kBottomLeft = qRgb(0, 0, 255);
const QRgb kBottomRight = qRgb(255, 200, 0);
const QRgb kIcon = qRgb(200, 0, 200);

const QRect kWindow(QPoint(0, 0), WindowLayout::windowSize());
const QRect kIconRect = WindowLayout::suiteIcon();

// A picture split into four coloured quadrants, so that scaling and placement
// both show in the corners and along the middle lines.
QImage quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The halves are split by integer division, so the picture needs at least two pixels
            // each way to show four colours: at 2 by 2 each quadrant is one pixel.
            const bool left = x < w / 2, top = y < h / 2;
            image.setPixel(
                x, y, top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight));
        }
    }
    return image;
}

QImage solid(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The colour the scaled quadrant picture must give at (x, y), or 0 near the
// middle lines, where rounding decides.
QRgb quadrantAt(int x, int y)
{
    // The picture's middle lies at x 344 and y 209. Columns 342 to 346 and rows 207 to 212 are
    // left out, as the scaler may put the edge there or blend it; (341, 206) must be top left and
    // (347, 213) bottom right.
    if ((x >= 342 && x <= 346) || (y >= 207 && y <= 212))
        return 0;
    const bool left = x < 344, top = y < 209;
    return top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight);
}

// Gives the colour as decimal red, green and blue for failure messages; the alpha is left out.
QString colourName(QRgb c)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Counts the paint events of a window and its children.
class PaintCounter : public QObject
{
public:
    // Has to be installed on the application rather than on the window: a filter on the window
    // alone does not see the events of its children.
    explicit PaintCounter(QWidget *window) : m_window(window) {}
    // Open to the test, which sets it back to 0 just before the repaint it wants to see.
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget check comes before the cast, since a filter on the application gets the
        // events of objects that are not widgets too.
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == m_window || m_window->isAncestorOf(static_cast<QWidget *>(watched))))
            ++count;
        // Lets the event go on to its receiver, so that counting does not stop the painting.
        return false;
    }

private:
    // Not owned; the window must outlive the counter's time as a filter.
    QWidget *m_window;
};

// One call of the opener: its arguments.
using Call = QList<QByteArray>;

// The picture's file in a suite folder, named as the suite layout names it.
QString picturePath(const QString &suite, Picture picture, int scale = 1)
{
    // A scale of 1 names the ordinary picture, 2 the one for dense screens.
    return suite + QLatin1Char('/') +
           QString::fromStdString(SuiteLayout::picturePath(picture, scale));
}

QString pictureName(Picture picture)
{
    return QLatin1String(SuiteLayout::pictureName(picture));
}

// The button pictures, each file in a colour of its own, so that a pixel
// names the file it came from.
struct StatePicture
{
    Picture picture;
    // Also the size the window's button must have: buttonStatePictures() compares the two.
    QSize size;
    // Must differ from every other colour in the table, because pictureOfColour() takes the first
    // match.
    QRgb colour;
};
const StatePicture kStatePictures[] = {
    {Picture::HomePage, {110, 36}, qRgb(250, 200, 200)},
    {Picture::HomePageDown, {110, 36}, qRgb(200, 250, 200)},
    {Picture::HomePageOver, {110, 36}, qRgb(200, 200, 250)},
    {Picture::Purchase, {104, 34}, qRgb(250, 250, 190)},
    {Picture::PurchaseDown, {104, 34}, qRgb(190, 250, 250)},
    {Picture::PurchaseOver, {104, 34}, qRgb(250, 190, 250)},
    {Picture::Button, {240, 72}, qRgb(230, 160, 120)},
    {Picture::ButtonDown, {240, 72}, qRgb(120, 230, 160)},
    {Picture::ButtonOver, {240, 72}, qRgb(160, 120, 230)},
    {Picture::ButtonDisabled, {240, 72}, qRgb(170, 170, 170)},
};

// Returns null for a picture that is not in the table, such as the background, so callers verify
// the result. The pointer goes into a constant table and stays good.
const StatePicture *statePicture(Picture picture)
{
    for (const StatePicture &p : kStatePictures) {
        if (p.picture == picture)
            return &p;
    }
    return nullptr;
}

// The name of the picture painted in this colour.
QString pictureOfColour(QRgb colour)
{
    for (const StatePicture &p : kStatePictures) {
        // The alpha byte is forced to 255 on the pixel because the table's colours have it and a
        // grabbed pixel may not. An unknown colour is returned as its numbers, so that a failure
        // still says what was seen.
        if ((colour | 0xff000000) == p.colour)
            return pictureName(p.picture);
    }
    return colourName(colour);
}

// Puts a button into a state as the user would: "pressed" held down, "hover"
// with the pointer over it, "disabled".
void enterState(QAbstractButton *button, const QString &state)
{
    // The state "normal" matches no branch and leaves the button as it is.
    if (state == QLatin1String("pressed")) {
        button->setDown(true);
    } else if (state == QLatin1String("hover")) {
        TestHover::enter(button);
    } else if (state == QLatin1String("disabled")) {
        button->setEnabled(false);
    }
}

} // namespace

// Every test opens its own window on its own suite folder; the temporary directory, the opener's
// record and the folder counter are what they share.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void paintsPictures_data();
    void paintsPictures();
    void translucentPicturesBlend();
    void replacedPictureShowsAtNextRepaint_data();
    void replacedPictureShowsAtNextRepaint();
    void buttonStatePictures_data();
    void buttonStatePictures();
    void buttonCaptions_data();
    void buttonCaptions();
    void launchSlots_data();
    void launchSlots();
    void bundlePathCutsLongFolder();
#ifdef SUITE_OPEN_PATH
    void homePageWithForegroundBrowserKeepsWindowResponsive();
#endif
    void openerFromSuiteFolder_data();
    void openerFromSuiteFolder();
    void failingOpenerLeavesWindowUp_data();
    void failingOpenerLeavesWindowUp();
    void qtMetacast_data();
    void qtMetacast();
    void qtMetacallRunsSlots_data();
    void qtMetacallRunsSlots();
    void metaObjectDescribesClass();
    void densePicturesUnreadAtRatioOne();

private:
    QString makeSuite(const QString &folder);
    QString makeButtonSuite();
    void writeConfig(const QString &suite, const QStringList &keysAndValues);
    std::unique_ptr<MainWindow> openWindow(const QString &suite);
    QImage render(MainWindow &w);
    QList<Call> calls();
    // Waits until the openers the window's clicks started have ended: the
    // window does not wait for them. Whether they did in time.
    static bool openersEnded(const QWidget &window);

    QTemporaryDir m_tmp;
    QString m_record;
    // Counted up by makeSuite() and used as a folder name, so that two suites named alike never
    // share files.
    int m_suiteCount = 0;
};

void tst_MainWindow::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // A stand-in opener, first on the search path: it records its arguments
    // NUL-separated, after a pause that shows whether the slot waits for it.
    const QString bin = m_tmp.filePath("bin");
    m_record = m_tmp.filePath("record");
    const QByteArray script = "#!/bin/sh\n"
                              "sleep 0.2\n"
                              "{ printf '%s\\0' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; "
                              "done; } >> '" +
                              QFile::encodeName(m_record) + "'\n";
    QVERIFY(writeFile(bin + "/suite-open", script));
    QVERIFY(QFile::setPermissions(bin + "/suite-open",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Put in front of the old path, which stays, as the script itself needs sleep from there.
    qputenv("PATH", QFile::encodeName(bin) + ":" + qgetenv("PATH"));
}

// Runs before each test and each data row, so calls() sees only what that row started.
void tst_MainWindow::init()
{
    QFile::remove(m_record);
}

// Makes a fresh folder such as 3/suite with an empty images folder inside, and returns its path.
// The folder name may itself contain slashes, which gives nested folders.
QString tst_MainWindow::makeSuite(const QString &folder)
{
    const QString suite = m_tmp.filePath(QString::number(++m_suiteCount) + "/" + folder);
    QDir().mkpath(suite + "/images");
    return suite;
}

// A suite with every button picture and the product names "Disc" and "Film".
QString tst_MainWindow::makeButtonSuite()
{
    const QString suite = makeSuite(QStringLiteral("buttons"));
    for (const StatePicture &p : kStatePictures) {
        // A failed write is reported by a null string, which callers check with isEmpty(): QVERIFY
        // cannot be used here, as it returns without a value.
        if (!writeFile(picturePath(suite, p.picture),
                       encode(solid(p.size.width(), p.size.height(), p.colour))))
            return QString();
    }
    writeConfig(suite, {"DVDName", "Disc", "VideoName", "Film"});
    return suite;
}

void tst_MainWindow::writeConfig(const QString &suite, const QStringList &keysAndValues)
{
    // A failure marks the test as failed but returns from this helper only; the calling test goes
    // on.
    QVERIFY(TestFiles::writeConfig(suite, keysAndValues));
}

std::unique_ptr<MainWindow> tst_MainWindow::openWindow(const QString &suite)
{
    // The window is given no folder of its own, so the path must be set before it is constructed.
    SetAppPath(suite.toStdWString().c_str());
    return std::make_unique<MainWindow>(nullptr);
}

QImage tst_MainWindow::render(MainWindow &w)
{
    // Grabbing paints the window anew, so pictures changed on disk can show. The conversion gives
    // every image the same format for pixel comparisons.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Runs the event loop while waiting, which lets the window notice that a process has ended. The
// limit is ten seconds times kTestTimeScale.
bool tst_MainWindow::openersEnded(const QWidget &window)
{
    return QTest::qWaitFor(
        [&] {
            // Looked up again on each try; a window that has no opener counts as finished.
            const Opener *opener = window.findChild<Opener *>();
            return !opener || !opener->isBusy();
        },
        10000 * kTestTimeScale);
}

QList<Call> tst_MainWindow::calls()
{
    QFile f(m_record);
    // No record means no opener ran, which is how tests see that a click started nothing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The record "1 NUL url NUL" splits into "1", "url" and an empty piece, and the empty piece is
    // dropped.
    QList<QByteArray> fields = f.readAll().split('\0');
    fields.removeLast(); // after the final NUL
    QList<Call> out;
    for (int i = 0; i < fields.size();) {
        // Each round reads a count and takes that many fields as one call, so calls with different
        // numbers of arguments can follow one another.
        const int count = fields.at(i++).toInt();
        out.append(fields.mid(i, count));
        i += count;
    }
    return out;
}

void tst_MainWindow::paintsPictures_data()
{
    QTest::addColumn<QByteArray>("background");
    QTest::addColumn<QByteArray>("icon");
    QTest::addColumn<bool>("hasBackground");
    QTest::addColumn<bool>("hasIcon");

    // A null array means the file is not written at all, unlike the empty icon file in the last
    // row, which exists with no bytes in it.
    const QByteArray none;
    QTest::newRow("small pictures")
        << encode(quadrants(2, 2)) << encode(solid(1, 1, kIcon)) << true << true;
    QTest::newRow("large pictures")
        << encode(quadrants(1000, 800)) << encode(solid(100, 60, kIcon)) << true << true;
    // One row of pixels for the upper half and one for the lower: the picture must be stretched
    // each way on its own, without keeping its proportions.
    QTest::newRow("wide and flat")
        << encode(quadrants(1376, 2)) << encode(solid(64, 8, kIcon)) << true << true;
    // The files keep the names the suite layout gives them but hold BMP data, so the decoder has
    // to go by the contents.
    QTest::newRow("format from the contents")
        << encode(quadrants(8, 6), "BMP") << encode(solid(5, 7, kIcon), "BMP") << true << true;
    QTest::newRow("no background") << none << encode(solid(40, 40, kIcon)) << false << true;
    QTest::newRow("no icon") << encode(quadrants(kWindow.width(), kWindow.height())) << none << true
                             << false;
    QTest::newRow("neither") << none << none << false << false;
    // Begins with a valid PNG signature and then breaks off, so recognising the format is not
    // enough; the window must fall back to its plain colour.
    QTest::newRow("unreadable background")
        << QByteArray("\x89PNG\r\n\x1a\nnot really") << encode(solid(3, 3, kIcon)) << false << true;
    QTest::newRow("empty icon file") << encode(quadrants(4, 4)) << QByteArray("") << true << false;
}

// Compares every uncovered pixel of the window with the colour it must have: the icon inside its
// rectangle, else the background's quadrant, else the palette's plain window colour.
void tst_MainWindow::paintsPictures()
{
    QFETCH(QByteArray, background);
    QFETCH(QByteArray, icon);
    QFETCH(bool, hasBackground);
    QFETCH(bool, hasIcon);

    const QString suite = makeSuite(QStringLiteral("suite"));
    if (!background.isNull())
        QVERIFY(writeFile(picturePath(suite, Picture::Background), background));
    if (!icon.isNull())
        QVERIFY(writeFile(picturePath(suite, Picture::SuiteIcon), icon));
    auto w = openWindow(suite);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QImage image = render(*w);
    QCOMPARE(image.size(), kWindow.size());

    // The form's widgets paint over the pictures; look only where none lies.
    QRegion covered;
    for (QWidget *child : w->findChildren<QWidget *>()) {
        // The central widget fills the window's middle, and counting it as cover would leave
        // hardly anything to compare.
        if (child != w->centralWidget() && child->isVisibleTo(w.get()))
            covered += QRect(child->mapTo(w.get(), QPoint(0, 0)), child->size());
    }
    // The icon's rectangle and a border of one pixel must be free, or a misplaced icon could hide
    // under a button and pass unseen.
    QVERIFY(!covered.contains(kIconRect.adjusted(-1, -1, 1, 1)));

    const QRgb plain = w->palette().color(QPalette::Window).rgb();
    int mismatches = 0;
    QString first;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (covered.contains(QPoint(x, y)))
                continue;
            QRgb want = plain;
            // The icon is asked for first because it is painted over the background.
            if (hasIcon && kIconRect.contains(x, y))
                want = kIcon;
            else if (hasBackground)
                want = quadrantAt(x, y);
            if (want == 0)
                continue;
            const QRgb got = image.pixel(x, y) | 0xff000000;
            // Counts every mismatch but describes only the first, since the old count is 0 just
            // once. A matching pixel stops at the first condition and adds nothing.
            if (got != want && mismatches++ == 0) {
                first = QStringLiteral("at (%1,%2): %3, expected %4")
                            .arg(x)
                            .arg(y)
                            .arg(colourName(got), colourName(want));
            }
        }
    }
    QVERIFY2(mismatches == 0,
             qPrintable(QString::number(mismatches) + " pixels differ, first " + first));
}

void tst_MainWindow::translucentPicturesBlend()
{
    // An opaque picture stored with an alpha channel, under an icon whose left
    // half is transparent and right half half-transparent.
    QImage background(kWindow.size(), QImage::Format_ARGB32);
    background.fill(qRgba(200, 40, 10, 255));
    QImage icon(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            icon.setPixel(x, y, x < 2 ? qRgba(0, 255, 0, 0) : qRgba(0, 0, 255, 128));
    }
    const QString suite = makeSuite(QStringLiteral("translucent"));
    QVERIFY(writeFile(picturePath(suite, Picture::Background), encode(background)));
    QVERIFY(writeFile(picturePath(suite, Picture::SuiteIcon), encode(icon)));
    auto w = openWindow(suite);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QImage image = render(*w);

    // This point lies under the icon's transparent half, where the background must come through
    // unchanged.
    const QRgb under = image.pixel(15, 28);
    QCOMPARE(colourName(under), colourName(qRgb(200, 40, 10)));
    // This point lies under the half-transparent half. At 128 of 255, red is 200 x 0.498 = 99.6,
    // green 40 x 0.498 = 19.9, and blue 10 x 0.498 + 128 = 133; the tolerance of 2 covers
    // rounding.
    const QRgb blended = image.pixel(38, 28);
    // Half of (200,40,10) plus half of (0,0,255).
    QVERIFY2(qAbs(qRed(blended) - 100) <= 2 && qAbs(qGreen(blended) - 20) <= 2 &&
                 qAbs(qBlue(blended) - 133) <= 2,
             qPrintable(colourName(blended)));
}

// The columns say which picture changes, the point to look at, whether the file exists before and
// after the change, and whether the window paints once in between.
void tst_MainWindow::replacedPictureShowsAtNextRepaint_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::addColumn<bool>("paintedBefore");

    const int bg = int(Picture::Background), icon = int(Picture::SuiteIcon);
    QTest::newRow("background replaced") << bg << QPoint(300, 60) << true << true << true;
    QTest::newRow("icon replaced") << icon << QPoint(20, 20) << true << true << true;
    QTest::newRow("background removed") << bg << QPoint(300, 60) << true << false << true;
    QTest::newRow("icon appears") << icon << QPoint(42, 43) << false << true << true;
    // The window starts decoding its background when it is made; the first
    // paint still shows the file as it is then.
    QTest::newRow("background replaced before the first paint")
        << bg << QPoint(300, 60) << true << true << false;
    QTest::newRow("background removed before the first paint")
        << bg << QPoint(300, 60) << true << false << false;
    QTest::newRow("background appears before the first paint")
        << bg << QPoint(300, 60) << false << true << false;
}

// A picture file that is replaced, removed or added while the window is open must show at the next
// repaint, without the window being told.
void tst_MainWindow::replacedPictureShowsAtNextRepaint()
{
    QFETCH(int, picture);
    QFETCH(QPoint, probe);
    QFETCH(bool, before);
    QFETCH(bool, after);
    QFETCH(bool, paintedBefore);

    const QString suite = makeSuite(QStringLiteral("suite"));
    const QString path = picturePath(suite, Picture(picture));
    const QByteArray first = encode(solid(6, 6, qRgb(255, 0, 0)));
    const QByteArray second = encode(solid(6, 6, qRgb(0, 0, 255)));
    // The replacement must have the same length as the first file, or its size alone would give
    // the change away.
    QCOMPARE(first.size(), second.size());
    if (before)
        QVERIFY(writeFile(path, first));
    // An hour back, and written to both files, so that neither the clock nor the time stamp tells
    // them apart.
    const time_t stamp = time(nullptr) - 3600;
    if (before)
        QVERIFY(setStamp(path, stamp));

    auto w = openWindow(suite);
    const QRgb plain = w->palette().color(QPalette::Window).rgb();
    // This first paint lets the window keep what it decoded, so the second one below shows whether
    // it notices the change.
    if (paintedBefore)
        QCOMPARE(render(*w).pixel(probe), before ? qRgb(255, 0, 0) : plain);
    else
        w->waitForBackground(); // the first file is decoded before it changes

    if (after) {
        QVERIFY(writeFile(path, second));
        // Same size and the same time stamp: only the contents tell.
        QVERIFY(setStamp(path, stamp));
    } else {
        QVERIFY(QFile::remove(path));
    }
    QCOMPARE(render(*w).pixel(probe), after ? qRgb(0, 0, 255) : plain);
}

void tst_MainWindow::buttonStatePictures_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("missing"); // a picture taken out of the suite, or -1

    // Each button's pictures as the window's design names them.
    for (const WindowLayout::Button &b : WindowLayout::buttons()) {
        // Pairs each state name that enterState() understands with the picture the design gives
        // it.
        const struct
        {
            const char *state;
            Picture picture;
        } states[] = {{"normal", b.normal},
                      {"pressed", b.pressed},
                      {"hover", b.hover},
                      {"disabled", b.disabled}};
        for (const auto &s : states) {
            QTest::addRow("%s %s", b.objectName, s.state)
                << b.objectName << s.state << int(s.picture) << -1;
            // Without the state's picture, the one the suite layout names in its place.
            if (const std::optional<Picture> standIn = SuiteLayout::standIn(s.picture))
                QTest::addRow("%s %s, %s missing", b.objectName, s.state,
                              SuiteLayout::pictureName(s.picture))
                    << b.objectName << s.state << int(*standIn) << int(s.picture);
        }
    }
}

// Each button of the real window shows the picture of its state, over its
// whole size; the pictures are named as the suite layout names them.
void tst_MainWindow::buttonStatePictures()
{
    QFETCH(QString, button);
    QFETCH(QString, state);
    QFETCH(int, picture);
    QFETCH(int, missing);

    const QString suite = makeButtonSuite();
    QVERIFY(!suite.isEmpty());
    // Removed before the window opens, so the window never sees the picture. The value -1 leaves
    // the suite complete.
    if (missing >= 0)
        QVERIFY(QFile::remove(picturePath(suite, Picture(missing))));
    auto w = openWindow(suite);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto *b = w->findChild<QAbstractButton *>(button);
    QVERIFY(b);
    const StatePicture *expected = statePicture(Picture(picture));
    QVERIFY(expected);
    // With the sizes equal, probes near the button's corners are near the picture's corners too.
    QCOMPARE(b->size(), expected->size);

    enterState(b, state);
    const QImage shot = b->grab().toImage();
    // For a button of 240 by 72 these are (2,2), (237,2) and (237,69). A picture drawn too small
    // or out of place would miss at least one of the far corners.
    const QPoint probes[] = {{2, 2}, {shot.width() - 3, 2}, {shot.width() - 3, shot.height() - 3}};
    for (const QPoint &p : probes)
        QCOMPARE(pictureOfColour(shot.pixel(p)), pictureName(Picture(picture)));
}

void tst_MainWindow::buttonCaptions_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<int>("normal");
    QTest::addColumn<int>("down");

    // The small buttons' captions are the window's own; the products' come
    // from the configuration makeButtonSuite() writes.
    const auto caption = [](WindowLayout::ButtonId id) {
        // There is no default, so a compiler can warn when a new button id is added; Purchase
        // leaves the switch for the return below, which also gives the function a value on every
        // path.
        switch (id) {
        case WindowLayout::ButtonId::Dvd:
            return "Disc";
        case WindowLayout::ButtonId::Video:
            return "Film";
        case WindowLayout::ButtonId::HomePage:
            return "Homepage";
        case WindowLayout::ButtonId::Purchase:
            break;
        }
        return "Purchase";
    };
    // Each button gets a row at rest and a row pressed. Both pictures go into the row, and the
    // test takes the one that fits.
    for (const bool pressed : {false, true}) {
        for (const WindowLayout::Button &b : WindowLayout::buttons())
            QTest::addRow("%s %s", caption(b.id), pressed ? "pressed" : "normal")
                << b.objectName << caption(b.id) << b.captionOffset << pressed << int(b.normal)
                << int(b.pressed);
    }
}

// The caption in black, left-aligned at its offset, one pixel further right
// and down while pressed: the button must look exactly like its picture with
// the text drawn over it by a plain QPainter.
void tst_MainWindow::buttonCaptions()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QPoint, offset);
    QFETCH(bool, pressed);
    QFETCH(int, normal);
    QFETCH(int, down);

    // The caption texts expected for the products are the names this suite's configuration holds.
    const QString suite = makeButtonSuite();
    QVERIFY(!suite.isEmpty());
    auto w = openWindow(suite);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto *b = w->findChild<QAbstractButton *>(button);
    QVERIFY(b);
    if (pressed)
        b->setDown(true);
    // Kept as a pixmap for now, because the reference image takes its size and device pixel ratio
    // from it.
    const QPixmap grabbed = b->grab();

    const StatePicture *picture = statePicture(Picture(pressed ? down : normal));
    QVERIFY(picture);
    // At the widget's resolution, so that the font comes out at the same size.
    QImage reference = TestImage::atScreenResolution(grabbed.size(), QImage::Format_RGB32,
                                                     grabbed.devicePixelRatio());
    {
        // The painter lives in a block of its own, so that it has finished with the image before
        // the image is read.
        QPainter painter(&reference);
        painter.fillRect(QRect(QPoint(0, 0), picture->size), QColor(picture->colour));
        painter.setFont(b->font());
        painter.setPen(Qt::black);
        // A caption at offset (x, y) is expected at (x + 1, y + 1) while the button is pressed.
        const QPoint at = offset + (pressed ? QPoint(1, 1) : QPoint(0, 0));
        // A rectangle made from two points includes the second one, hence the minus 1 to end on
        // the button's last pixel.
        painter.drawText(QRect(at, QPoint(b->width() - 1, b->height() - 1)), Qt::AlignLeft,
                         caption);
    }

    const QImage got = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    const QImage want = reference;
    // Checked first, since the loops below read both images at the same coordinates.
    QCOMPARE(got.size(), want.size());
    int differ = 0;
    QString first;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            // As in paintsPictures(), all differing pixels are counted and the first one is
            // described.
            if (got.pixel(x, y) != want.pixel(x, y) && differ++ == 0)
                first = QStringLiteral("(%1,%2): %3 instead of %4")
                            .arg(x)
                            .arg(y)
                            .arg(colourName(got.pixel(x, y)), colourName(want.pixel(x, y)));
        }
    }
    QVERIFY2(differ == 0, qPrintable(QString::number(differ) + " pixels differ, first " + first));
    // The fonts at hand did draw the caption: the comparison covered text.
    int dark = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            dark += qGray(want.pixel(x, y)) < 100;
    QVERIFY(dark > 20);
}

// Each row gives a suite folder, the configuration as keys and values in turn, the slot to run and
// the one argument the opener must get. Expected addresses must not contain an @, as launchSlots()
// replaces each one with the folder.
void tst_MainWindow::launchSlots_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("config");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QByteArray>("expected"); // "@" stands for the suite folder; null: no call

    const QString suite = QStringLiteral("suite");
    const QString nonAscii = QString::fromUtf8("Su\xc3\xafte \xe4\xb8\xad \xce\xa9");
    const QByteArray none;
    const QByteArray quoted = "https://www.example.com/a b/?q=\"x y\"&r='1';s=2";
    QTest::newRow("home page with spaces and quotes")
        << suite << QStringList{"HomePage", QString::fromUtf8(quoted)} << QByteArray("OnHomePage")
        << quoted;
    // Run through a shell, this text would be expanded or split; arriving unchanged shows that it
    // was passed as a plain argument.
    const QByteArray shell = "https://e.example/$(touch x);ls|cat `id` $HOME > out";
    QTest::newRow("home page with shell characters")
        << suite << QStringList{"HomePage", QString::fromUtf8(shell)} << QByteArray("OnHomePage")
        << shell;
    const QByteArray accented = "https://ex\xc3\xa4mple.com/D\xc3\xa9mo \xce\xa9";
    QTest::newRow("non-ASCII home page")
        << suite << QStringList{"HomePage", QString::fromUtf8(accented)} << QByteArray("OnHomePage")
        << accented;
    // White space counts as a value: the opener is called with the two spaces as they are, not
    // trimmed to nothing.
    QTest::newRow("home page of white space")
        << suite << QStringList{"HomePage", "  "} << QByteArray("OnHomePage") << QByteArray("  ");
    const QByteArray order = "https://shop.example.com/buy?item=42&x=1;y=\"2\"";
    QTest::newRow("order page") << suite
                                << QStringList{"HomePage", "https://home/", "Order",
                                               QString::fromUtf8(order)}
                                << QByteArray("OnOrderPage") << order;
    // Both product names are set, so a slot that read the other one's key would open the wrong
    // bundle. The path is the suite folder, a slash, the name and ".app".
    QTest::newRow("DVD product with spaces")
        << suite << QStringList{"DVDName", "Tool A", "VideoName", "Tool B"} << QByteArray("OnDVD")
        << QByteArray("@/Tool A.app");
    QTest::newRow("Video product with spaces")
        << suite << QStringList{"DVDName", "Tool A", "VideoName", "Tool B"} << QByteArray("OnVideo")
        << QByteArray("@/Tool B.app");
    QTest::newRow("product in a non-ASCII folder")
        << nonAscii << QStringList{"DVDName", QString::fromUtf8("Vid\xc3\xa9o \xe4\xb8\xad")}
        << QByteArray("OnDVD") << QByteArray("@/Vid\xc3\xa9o \xe4\xb8\xad.app");
    QTest::newRow("folder with quotes")
        << QString("it's \"the\" suite; & more") << QStringList{"VideoName", "V"}
        << QByteArray("OnVideo") << QByteArray("@/V.app");
    // In this row and the three after it only the other button's key is set: a slot whose own
    // value is missing must do nothing rather than use its neighbour's.
    QTest::newRow("no home page, order set")
        << suite << QStringList{"Order", "https://shop/"} << QByteArray("OnHomePage") << none;
    QTest::newRow("no order page, home set")
        << suite << QStringList{"HomePage", "https://home/"} << QByteArray("OnOrderPage") << none;
    QTest::newRow("no DVD, Video set")
        << suite << QStringList{"VideoName", "V"} << QByteArray("OnDVD") << none;
    QTest::newRow("no Video, DVD set")
        << suite << QStringList{"DVDName", "D"} << QByteArray("OnVideo") << none;
    // An empty list makes launchSlots() skip writing the configuration file altogether.
    QTest::newRow("no configuration file")
        << suite << QStringList() << QByteArray("OnHomePage") << none;
}

// Runs one slot and checks three things: that it returned at once, that its opener ended, and that
// the opener got exactly the expected argument or was not called.
void tst_MainWindow::launchSlots()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, config);
    QFETCH(QByteArray, slot);
    QFETCH(QByteArray, expected);

    const QString suite = makeSuite(folder);
    if (!config.isEmpty())
        writeConfig(suite, config);
    auto w = openWindow(suite);
    QElapsedTimer timer;
    timer.start();
    // The slots are private, so they are run by name. The direct connection runs the slot inside
    // this call, which is what makes the time measured its own.
    QVERIFY(QMetaObject::invokeMethod(w.get(), slot.constData(), Qt::DirectConnection));
    const qint64 elapsed = timer.elapsed();
    // The slot returned before the stand-in opener's pause had run out: the
    // window never waits for it.
    QVERIFY2(elapsed < 200, qPrintable(QString::number(elapsed) + " ms"));
    QVERIFY(openersEnded(*w));

    QList<Call> want;
    // Null means no call; anything else becomes the single argument of a single call.
    if (!expected.isNull())
        want.append(Call{expected.replace('@', suite.toUtf8())});
    QCOMPARE(calls(), want);
}

void tst_MainWindow::bundlePathCutsLongFolder()
{
    // Its UTF-8 form is over 511 bytes: the folder is cut at a character
    // boundary before the product name is added.
    const QString e100(100, QChar(0xE9));
    // Each of the three names is 100 characters but 200 bytes in UTF-8, short enough for a file
    // name; together they take over 600 bytes.
    const QString suite = makeSuite(e100 + "/" + e100 + "/" + e100);
    QVERIFY(suite.toUtf8().size() > 511);
    writeConfig(suite, {"DVDName", "D"});
    auto w = openWindow(suite);
    QVERIFY(QMetaObject::invokeMethod(w.get(), "OnDVD", Qt::DirectConnection));
    QVERIFY(openersEnded(*w));

    QString fits;
    // Adds whole characters while the UTF-8 form stays within 511 bytes. A two-byte character that
    // would end at byte 512 is left out entirely, not split.
    for (const QChar c : suite) {
        if ((fits + c).toUtf8().size() > 511)
            break;
        fits += c;
    }
    // The limit applies to the folder alone: "/D.app" comes after the cut and may take the path
    // past 511 bytes.
    QCOMPARE(calls(), QList<Call>{Call{fits.toUtf8() + "/D.app"}});
}

#ifdef SUITE_OPEN_PATH
void tst_MainWindow::homePageWithForegroundBrowserKeepsWindowResponsive()
{
    // The real suite-open, and an xdg-open that runs a browser in the
    // foreground, as it does on a desktop it does not recognise.
    const QString bin = m_tmp.filePath(QStringLiteral("browser-bin"));
    const QString pidFile = m_tmp.filePath(QStringLiteral("browser.pid"));
    QVERIFY(QDir().mkpath(bin));
    // Linking fails where a file already exists, so an earlier link is removed first.
    QFile::remove(bin + "/suite-open");
    QVERIFY(QFile::link(QStringLiteral(SUITE_OPEN_PATH), bin + "/suite-open"));
    // The shell writes down its own process id and then turns into sleep by exec, so the recorded
    // id is that of the running "browser".
    const QByteArray xdgOpen =
        "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 20\n";
    QVERIFY(writeFile(bin + "/xdg-open", xdgOpen));
    QVERIFY(QFile::setPermissions(bin + "/xdg-open",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath);

    const QString suite = makeSuite(QStringLiteral("Suite"));
    writeConfig(suite, {"HomePage", "https://www.example.com/suite/"});
    auto w = openWindow(suite);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    PaintCounter paints(w.get());
    // From here on paint events of all the window's widgets are counted.
    qApp->installEventFilter(&paints);

    QElapsedTimer timer;
    timer.start();
    QVERIFY(QMetaObject::invokeMethod(w.get(), "OnHomePage", Qt::DirectConnection));
    const qint64 slotMs = timer.elapsed();
    // The slot has returned, and a process it started has its own copy of the environment, so the
    // old path can come back for the later tests.
    qputenv("PATH", oldPath);

    QFile pidRecord(pidFile);
    // The shell creates the file before echo fills it, so waiting for it to exist would not be
    // enough.
    QTRY_VERIFY(pidRecord.exists() && pidRecord.size() > 0);
    QVERIFY(pidRecord.open(QIODevice::ReadOnly));
    // Text that is no number gives 0, which the next check turns down; a kill with 0 would hit
    // this test's own process group.
    const pid_t pid = pidRecord.readAll().trimmed().toInt();
    QVERIFY(pid > 0);
    // The click came back long before the browser ends.
    QVERIFY2(slotMs < 5000, QByteArray::number(slotMs).constData());

    // The window repaints while the browser still runs, which is left running.
    QVERIFY(isRunning(pid));
    // Paints from showing the window and from the click are forgotten, so that only the update
    // below counts.
    paints.count = 0;
    w->update();
    QTRY_VERIFY_WITH_TIMEOUT(paints.count > 0, 2000);
    // Asked again after the repaint: the browser running both before and after shows that the
    // window did not wait for it to end.
    QVERIFY(isRunning(pid));
    qApp->removeEventFilter(&paints);
    ::kill(pid, SIGKILL);
}
#endif

void tst_MainWindow::openerFromSuiteFolder_data()
{
    QTest::addColumn<QByteArray>("kind"); // what stands at <suite>/suite-open
    QTest::addColumn<bool>("beside");     // whether that one, not the search path's, opens

    QTest::newRow("a program") << QByteArray("program") << true;
    QTest::newRow("a link to a program") << QByteArray("link") << true;
    QTest::newRow("a file that cannot run") << QByteArray("file") << false;
    QTest::newRow("a folder") << QByteArray("folder") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

// A suite folder that carries its own suite-open uses it, whatever the search
// path holds; without one that can run, the search path's opens.
void tst_MainWindow::openerFromSuiteFolder()
{
    QFETCH(QByteArray, kind);
    QFETCH(bool, beside);

    // The space and the accented letter make sure that the folder's path survives both when
    // looking for the program and when starting it.
    const QString suite = makeSuite(QString::fromUtf8("own opener \xc3\xa9"));
    const QString opener = suite + QStringLiteral("/suite-open");
    // Records two arguments, the word "beside" and the one it was given, so that calls() shows
    // which opener ran; the one on the search path records the address alone.
    const QByteArray script = "#!/bin/sh\n"
                              "printf '%s\\0' 2 beside \"$1\" >> '" +
                              QFile::encodeName(m_record) + "'\n";
    if (kind == "program") {
        QVERIFY(TestFiles::writeProgram(opener, script));
    } else if (kind == "link") {
        const QString target = m_tmp.filePath(QStringLiteral("linked-opener"));
        QVERIFY(TestFiles::writeProgram(target, script));
        QVERIFY(QFile::link(target, opener));
    } else if (kind == "file") {
        // Has the same contents as the program but no permission to run, so it must be passed
        // over.
        QVERIFY(writeFile(opener, script));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(opener));
    }
    const QByteArray home = "https://home.example/a b";
    writeConfig(suite, {"HomePage", QString::fromUtf8(home)});
    auto w = openWindow(suite);
    QVERIFY(QMetaObject::invokeMethod(w.get(), "OnHomePage", Qt::DirectConnection));
    QVERIFY(openersEnded(*w));

    // Exactly one call in either case: a suite folder's own opener replaces the one on the search
    // path and does not run besides it.
    const QList<Call> want{beside ? Call{"beside", home} : Call{home}};
    QCOMPARE(calls(), want);
}

void tst_MainWindow::failingOpenerLeavesWindowUp_data()
{
    QTest::addColumn<QByteArray>("opener"); // null: no suite-open on the search path

    QTest::newRow("suite-open missing") << QByteArray();
    QTest::newRow("suite-open exits 1") << QByteArray("exit 1\n");
    QTest::newRow("suite-open killed") << QByteArray("kill -9 $$\n");
}

// A click whose opener cannot be started or fails: the click returns, the
// window stays up and repaints, and nothing else appears.
void tst_MainWindow::failingOpenerLeavesWindowUp()
{
    QFETCH(QByteArray, opener);

    const QByteArray path = qgetenv("PATH");
    // Puts the path back on every way out, including a failed check that returns early.
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    const QString bin = m_tmp.filePath("failing-" + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(bin));
    if (!opener.isNull()) {
        // The call is recorded before the failing line runs, so the test can tell an opener that
        // failed from one that never started. The script keeps to commands a shell has built in,
        // as PATH leads to no others.
        const QByteArray script = "#!/bin/sh\n"
                                  "printf '%s\\0' 1 \"$1\" >> '" +
                                  QFile::encodeName(m_record) + "'\n" + opener;
        QVERIFY(writeFile(bin + "/suite-open", script));
        QVERIFY(QFile::setPermissions(bin + "/suite-open",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Only the stand-in's folder, so that no other suite-open can be found.
    qputenv("PATH", QFile::encodeName(bin));

    const QString suite = makeButtonSuite();
    QVERIFY(!suite.isEmpty());
    writeConfig(suite, {"HomePage", "https://home.example/"});
    auto w = openWindow(suite);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QElapsedTimer timer;
    timer.start();
    // A real click goes through the button and its connection to the slot, which running the slot
    // by name would leave out.
    QTest::mouseClick(w->pbtnHome, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QVERIFY2(timer.elapsed() < 10000, "the click took too long to return");
    QVERIFY(openersEnded(*w));
    // Lets anything the failure has queued, such as a dialog, appear before the visible windows
    // are gathered.
    QCoreApplication::processEvents();

    // A missing opener leaves no record, while one that exits with an error or is killed has still
    // been called once.
    const QList<Call> want =
        opener.isNull() ? QList<Call>() : QList<Call>{Call{"https://home.example/"}};
    QCOMPARE(calls(), want);
    QVERIFY(w->isVisible());
    QWidgetList shown;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            shown << top;
    }
    // The main window must be the only visible top-level window, which rules out an error message
    // in a window of its own.
    QCOMPARE(shown, QWidgetList{w.get()});
    // Still painting: the button shows its normal picture again.
    const QImage image = render(*w);
    // Two pixels in from the button's corner, in window coordinates, because the whole window was
    // grabbed and not the button.
    const QPoint inHome = w->pbtnHome->mapTo(w.get(), QPoint(2, 2));
    QCOMPARE(pictureOfColour(image.pixel(inHome)), pictureName(Picture::HomePage));
}

// The window answers to its own name, its form's name and those of its Qt base classes. Names are
// compared exactly, so a change of case gives null.
void tst_MainWindow::qtMetacast_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("part"); // 0: null, 1: the window, 2: its form part

    QTest::newRow("null") << QByteArray() << 0;
    QTest::newRow("MainWindow") << QByteArray("MainWindow") << 1;
    QTest::newRow("Ui_MainWindow") << QByteArray("Ui_MainWindow") << 2;
    QTest::newRow("QMainWindow") << QByteArray("QMainWindow") << 1;
    QTest::newRow("QObject") << QByteArray("QObject") << 1;
    QTest::newRow("other case") << QByteArray("mainwindow") << 0;
    QTest::newRow("unknown") << QByteArray("QImageButton") << 0;
}

void tst_MainWindow::qtMetacast()
{
    QFETCH(QByteArray, name);
    QFETCH(int, part);

    auto w = openWindow(makeSuite(QStringLiteral("suite")));
    void *const window = static_cast<QObject *>(w.get());
    void *const form = static_cast<Ui_MainWindow *>(w.get());
    // The form is a second base class at another address. If the two were equal, the rows for part
    // 1 and part 2 could not be told apart.
    QVERIFY(form != window);
    void *const expected[] = {nullptr, window, form};
    // The null row passes nullptr itself, because constData() of a null array points to an empty
    // string instead.
    QCOMPARE(w->qt_metacast(name.isNull() ? nullptr : name.constData()), expected[part]);
}

// The indexes are the order in which the slots are declared, the same order
// metaObjectDescribesClass() checks by signature.
void tst_MainWindow::qtMetacallRunsSlots_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("0 OnDVD") << 0 << QByteArray("@/D.app");
    QTest::newRow("1 OnVideo") << 1 << QByteArray("@/V.app");
    QTest::newRow("2 OnHomePage") << 2 << QByteArray("https://home/");
    QTest::newRow("3 OnOrderPage") << 3 << QByteArray("https://order/");
    QTest::newRow("4 beyond the slots") << 4 << QByteArray();
}

void tst_MainWindow::qtMetacallRunsSlots()
{
    QFETCH(int, index);
    QFETCH(QByteArray, expected);

    const QString suite = makeSuite(QStringLiteral("suite"));
    writeConfig(suite, {"DVDName", "D", "VideoName", "V", "HomePage", "https://home/", "Order",
                        "https://order/"});
    auto w = openWindow(suite);
    // Entry 0 is the place for a return value; it is null because the slots return nothing and
    // take no arguments.
    void *args[] = {nullptr};
    const int offset = MainWindow::staticMetaObject.methodOffset();
    // The base classes first take their own methods off the number, then the window takes off its
    // 4. Index 2 thus gives -2, meaning handled, and index 4 gives 0 with no slot run.
    QCOMPARE(w->qt_metacall(QMetaObject::InvokeMetaMethod, offset + index, args), index - 4);
    QVERIFY(openersEnded(*w));

    QList<Call> want;
    if (!expected.isNull())
        want.append(Call{expected.replace('@', suite.toUtf8())});
    QCOMPARE(calls(), want);
}

// Fixes what the class shows through its meta object: its name and base class, four private slots
// without arguments in a set order, and no class infos, properties or enumerators of its own.
void tst_MainWindow::metaObjectDescribesClass()
{
    auto w = openWindow(makeSuite(QStringLiteral("suite")));
    const QMetaObject *meta = w->metaObject();
    QCOMPARE(meta, &MainWindow::staticMetaObject);
    QCOMPARE(meta->className(), "MainWindow");
    QCOMPARE(meta->superClass(), &QMainWindow::staticMetaObject);
    // Counts include what is inherited and the offset is the inherited part, so the difference is
    // what the class itself adds.
    QCOMPARE(meta->classInfoCount() - meta->classInfoOffset(), 0);
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 0);
    QCOMPARE(meta->enumeratorCount() - meta->enumeratorOffset(), 0);
    QCOMPARE(meta->methodCount() - meta->methodOffset(), 4);

    const char *const signatures[] = {"OnDVD()", "OnVideo()", "OnHomePage()", "OnOrderPage()"};
    for (int i = 0; i < 4; ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        QCOMPARE(method.methodSignature(), QByteArray(signatures[i]));
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Private);
        QCOMPARE(method.returnType(), int(QMetaType::Void));
        QCOMPARE(method.parameterCount(), 0);
    }
}

// At device pixel ratio 1, @2x pictures beside every picture change nothing
// on screen, and not one of them is even opened.
void tst_MainWindow::densePicturesUnreadAtRatioOne()
{
    // The test holds only at ratio 1; on a denser screen the @2x pictures would rightly be opened.
    QCOMPARE(QWidget().devicePixelRatioF(), 1.0);
    const QStringList config = {"DVDName", "Disc", "VideoName", "Film", "ProductName", "Suite"};
    const QString plain = makeSuite(QStringLiteral("plain"));
    const QString dense = makeSuite(QStringLiteral("dense"));
    for (const QString &suite : {plain, dense}) {
        writeConfig(suite, config);
        int i = 0;
        for (const Picture picture : SuiteLayout::pictures()) {
            // The index gives each picture its own colour and, except for the background, its own
            // size. Both suites get the same ones, so their windows must look alike; the @2x
            // pictures differ in colour, so that using one would show.
            const QRgb colour = qRgb(40 + 15 * i, 200 - 10 * i, 90);
            const QSize size =
                picture == Picture::Background ? kWindow.size() : QSize(60 + i, 30 + i);
            QVERIFY(writeFile(picturePath(suite, picture),
                              encode(solid(size.width(), size.height(), colour))));
            if (suite == dense)
                QVERIFY(writeFile(picturePath(suite, picture, 2),
                                  encode(solid(size.width() * 2, size.height() * 2,
                                               qRgb(255 - 15 * i, 10 * i, 240)))));
            ++i;
        }
    }

    // Without blocking, the read loop below ends when no events are left instead of waiting for
    // more.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    // Set up only now, after the pictures are written, so that the test's own writing is not taken
    // for the window's opening them.
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(dense + "/images").constData(), IN_OPEN) >=
            0);
    QImage shots[2];
    for (int k = 0; k < 2; ++k) {
        auto w = openWindow(k ? dense : plain);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Every state of every button painted once.
        for (QImageButton *button : {w->pbtnHome, w->pbtnOrder, w->pbtnDVD, w->pbtnVideo}) {
            // Puts the button through pressed, hovered and disabled, grabbing it each time so that
            // the picture is really loaded. It ends enabled and at rest, which makes the final
            // shots of the two windows comparable.
            button->setDown(true);
            button->grab();
            button->setDown(false);
            TestHover::enter(button);
            button->grab();
            TestHover::leave(button);
            button->setEnabled(false);
            button->grab();
            button->setEnabled(true);
        }
        shots[k] = render(*w);
    }
    QSet<QString> opened;
    char buffer[64 * 1024];
    ssize_t n;
    // One read can return several events, and the loop goes on until nothing is left, where the
    // read returns -1.
    while ((n = ::read(watch, buffer, sizeof buffer)) > 0) {
        for (char *p = buffer; p < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            // An event for the watched folder itself carries no name and is skipped.
            if (event->len)
                opened.insert(QFile::decodeName(event->name));
            // Events have different lengths: the fixed part and then len bytes of name, padding
            // included.
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    // Names are kept in a set, so a file opened repeatedly counts once. The full count shows that
    // the watch worked and that each ordinary picture was opened, given that the next check finds
    // no @2x name among them.
    QCOMPARE(int(opened.size()), SuiteLayout::kPictureCount);
    for (const QString &name : opened)
        QVERIFY2(!name.contains(QLatin1String(SuiteLayout::kDenseSuffix)), qPrintable(name));
    // The same pixels with and without the @2x files beside the ordinary ones.
    QVERIFY(shots[0] == shots[1]);
}

// Makes a QApplication first, which the widgets in these tests need.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
