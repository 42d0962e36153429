/*
 * Checks how QImageButton paints, loads its pictures and reacts to the mouse, by rendering it into
 * an image and comparing pixels. initTestCase writes solid PNG pictures of known colours and sizes
 * into a temporary directory, and the tests hand their paths to the button as wide strings through
 * setImages or SetButtonImages. paintOf captures what the button draws on a blank canvas, and the
 * result is held against a solid rectangle (paintedExactly) or against the same scene drawn by
 * QPainter (reference). Slots ending in _data supply the rows for the test of the same name. Hover
 * comes from TestHover, and the last tests attach a stateHandle that writes its texts into labels
 * when the mouse enters.
 */
#include "QImageButton.h"
#include "TestHover.h"
#include "TestImage.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>

namespace {

// Whatever the button leaves unpainted keeps this colour.
const QRgb kUnpainted = qRgb(12, 34, 56);

// Opaque colours, distinct from each other and from kUnpainted, so one pixel tells which picture
// was drawn there.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);

// The result must outlive the pointer taken from its c_str(), which is why the tests mostly keep
// it in a local variable across the setImages call.
std::wstring wide(const QString &s)
{
    return s.toStdWString();
}

// Pixel sizes do not depend on the screen's resolution.
QFont testFont(int pixels = 16)
{
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

QImage blank(const QSize &size)
{
    // Painted and expected images both start here, because QImage's comparison also fails on a
    // differing size or format.
    QImage image = TestImage::atScreenResolution(size, QImage::Format_ARGB32_Premultiplied);
    // fill() takes the raw pixel value. qRgb sets alpha to 255, so the value is the same
    // premultiplied or not.
    image.fill(kUnpainted);
    return image;
}

// What the widget paints, without any background, when its paint event
// covers `area` (the whole widget by default). Pixels keep widget coordinates.
QImage paintOf(QWidget &widget, QRect area = QRect())
{
    // A default QRect has width and height 0, which isNull() reports.
    if (area.isNull())
        area = widget.rect();
    QImage image = blank(widget.size());
    // The offset says where the region's top-left corner lands in the image. Giving the area's own
    // corner keeps an area starting at (20, 10) at (20, 10) instead of moving it to the origin.
    // The empty flags switch off the window background and the child widgets, which render() draws
    // by default.
    widget.render(&image, area.topLeft(), QRegion(area), QWidget::RenderFlags());
    return image;
}

// Reference: a solid picture, then text drawn by QPainter in the same font.
QImage reference(const QSize &size, const QRect &pictureRect, const QColor &picture,
                 const QRect &textRect, int flags, const QColor &pen, const QFont &font,
                 const QString &text, const QRect &clip = QRect())
{
    QImage image = blank(size);
    QPainter painter(&image);
    if (!clip.isNull())
        painter.setClipRect(clip);
    // The picture goes first so that the text lies on top of it. Whatever pictureRect leaves free
    // keeps the blank colour, so the comparison also catches a button that paints too much.
    painter.fillRect(pictureRect, picture);
    painter.setFont(font);
    painter.setPen(pen);
    // drawText cuts the text at textRect unless told otherwise, so this rectangle sets the limit
    // of the caption as well as its place.
    painter.drawText(textRect, flags, text);
    return image;
}

// Every pixel inside `rect` has `colour`; every other one was left unpainted.
bool paintedExactly(const QImage &image, const QRect &rect, const QColor &colour)
{
    // One stray pixel fails the check, including smoothed glyph edges, so it suits buttons without
    // a caption. The colour must differ from kUnpainted, or a missing picture would pass
    // unnoticed.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb want = rect.contains(x, y) ? colour.rgb() : kUnpainted;
            if (image.pixel(x, y) != want)
                return false;
        }
    return true;
}

// Puts the button in the state of a picture slot (0 normal, 1 down, 2 over,
// 3 disabled) and returns the colour of the picture the tests give that slot.
QColor showState(QImageButton &button, int slot)
{
    // Expects a button still in its normal state, since nothing is reset here. Slot 0 needs no
    // action.
    if (slot == 1)
        button.setDown(true);
    else if (slot == 2)
        TestHover::enter(&button);
    else if (slot == 3)
        button.setEnabled(false);
    // The order follows the picture arguments of setImages: normal, down, over, disabled. Slot 2,
    // for example, enters the button and gives kBlue. A slot outside 0 to 3 would read past the
    // array.
    const QColor colours[] = {kRed, kGreen, kBlue, kYellow};
    return colours[slot];
}

} // namespace

// Qt Test runs the private slots on a single object, so the directory and the picture paths set up
// in initTestCase serve the tests that follow. The button itself is built afresh in each test, and
// for each data row.
class tst_QImageButton : public QObject
{
    Q_OBJECT

public:
    tst_QImageButton();

private slots:
    void initTestCase();

    void isAPushButtonToQt();
    void paintsAsPlainPushButton_data();
    void paintsAsPlainPushButton();
    void paintsStatePictureAndText_data();
    void paintsStatePictureAndText();
    void honoursTextAlpha();
    void drawsPictureAtNormalSize_data();
    void drawsPictureAtNormalSize();
    void repaintsPartInPlace_data();
    void repaintsPartInPlace();
    void placesText_data();
    void placesText();
    void captionStaysInsideButton_data();
    void captionStaysInsideButton();

    void setImagesResultAndSize_data();
    void setImagesResultAndSize();
    void rejectedSetImagesChangesNothing();
    void unreadableNormalStillLoadsOthers();
    void unreadablePictureKeepsEarlierOne_data();
    void unreadablePictureKeepsEarlierOne();
    void statePicturesAreReadWhenSet_data();
    void statePicturesAreReadWhenSet();
    void setButtonImagesWithEmptyDisabledName();
    void setButtonImagesWithOverlongPath();

    void enterShowsHoverAndRunsHandler_data();
    void enterShowsHoverAndRunsHandler();
    void leaveKeepsLabels();
    void clickShowsNormalUntilReentered();
    void deletingButtonDeletesOnlyHandler();

private:
    // Only joins the strings; the file need not exist, which unreadable() uses for its missing
    // picture.
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // Takes a bare file name and returns the full path. A file of that name is overwritten, so
    // tests that run once per row may reuse a name.
    QString writePicture(const QString &name, const QSize &size, const QColor &colour,
                         const QRect &marker = QRect(), const QColor &markerColour = QColor());
    QString writeFile(const QString &name, const QByteArray &bytes);
    // Gives a path from which no picture can be loaded; kind picks the reason.
    QString unreadable(const QString &kind);

    // Removes the directory and the files in it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Solid pictures of distinct colours and sizes.
    QString m_red;    // 30 x 20, the usual normal picture
    // Green and yellow are larger than red on purpose: the button is expected to paint them over
    // red's 30 x 20 area, and a picture drawn at its own size would spill past it.
    QString m_green;  // 40 x 25
    QString m_blue;   // 30 x 20
    QString m_yellow; // 35 x 22
    // As large as the 60 x 50 buttons that use it, so it leaves none of their pixels unpainted.
    QString m_white;  // 60 x 50
};

tst_QImageButton::tst_QImageButton() = default;

QString tst_QImageButton::writePicture(const QString &name, const QSize &size, const QColor &colour,
                                       const QRect &marker, const QColor &markerColour)
{
    // A format without alpha keeps the picture opaque, so the blank colour cannot show through it.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // Without a marker the picture stays solid.
    if (!marker.isNull()) {
        // The painter lives in this block so that it has finished with the image before the image
        // is saved.
        QPainter painter(&image);
        painter.fillRect(marker, markerColour);
    }
    const QString file = path(name);
    // PNG is lossless, so the colours come back exactly as the pixel comparisons need them. A
    // failure ends the program through qFatal, because QVERIFY uses a plain return and cannot
    // stand in a function that returns a value.
    if (!image.save(file, "PNG"))
        qFatal("cannot write %s", qPrintable(file));
    return file;
}

QString tst_QImageButton::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString file = path(name);
    QFile out(file);
    // The open check comes first, so nothing is written to a closed file. Empty content passes as
    // well: write() returns 0, which equals the size, and an empty file is left behind.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file));
    return file;
}

QString tst_QImageButton::unreadable(const QString &kind)
{
    if (kind == QLatin1String("missing"))
        return path(QStringLiteral("missing.png"));
    if (kind == QLatin1String("garbage"))
        return writeFile(QStringLiteral("garbage.png"), "\x89PNG\r\n\x1a\n not really a picture");
    // The bytes open with the PNG signature but no valid chunk follows, so a check of the name or
    // of the first bytes would accept the file while decoding it fails.
    if (kind == QLatin1String("empty file"))
        return writeFile(QStringLiteral("empty.png"), QByteArray());
    // An existing path that is not a file, so a mere test for existence would not reject it.
    if (kind == QLatin1String("directory"))
        return m_dir.path();
    qFatal("unknown kind %s", qPrintable(kind));
    return QString();
}

void tst_QImageButton::initTestCase()
{
    // If this fails, Qt Test skips the test functions, which could not write their pictures
    // anyway.
    QVERIFY(m_dir.isValid());
    m_red = writePicture(QStringLiteral("red.png"), QSize(30, 20), kRed);
    m_green = writePicture(QStringLiteral("green.png"), QSize(40, 25), kGreen);
    m_blue = writePicture(QStringLiteral("blue.png"), QSize(30, 20), kBlue);
    m_yellow = writePicture(QStringLiteral("yellow.png"), QSize(35, 22), kYellow);
    m_white = writePicture(QStringLiteral("white.png"), QSize(60, 50), kWhite);
}

void tst_QImageButton::isAPushButtonToQt()
{
    // The Q_OBJECT macro gives a class its own meta-object and overrides metaObject(). The two
    // pointers are therefore equal only while QImageButton goes without that macro, and
    // className() then says QPushButton.
    QImageButton button(nullptr);
    QCOMPARE(button.metaObject(), &QPushButton::staticMetaObject);
}

void tst_QImageButton::paintsAsPlainPushButton_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("plain");

    QTest::newRow("new button") << "new" << true;
    QTest::newRow("normal picture missing") << "missing" << true;
    QTest::newRow("normal picture unreadable") << "garbage" << true;
    QTest::newRow("empty normal name joined to the directory") << "joined" << true;
    // The control row: with a readable normal picture the two buttons must differ, which proves
    // that the comparison can tell them apart.
    QTest::newRow("readable normal picture") << "readable" << false;
}

void tst_QImageButton::paintsAsPlainPushButton()
{
    QFETCH(QString, setup);
    QFETCH(bool, plain);

    QImageButton button(nullptr);
    QPushButton pushButton;
    // Both buttons get the same font, text and size, so a difference in the grabbed images can
    // only come from how they paint.
    for (QPushButton *b : {static_cast<QPushButton *>(&button), &pushButton}) {
        b->setFont(testFont());
        b->setText(QStringLiteral("Go"));
        b->resize(80, 30);
    }
    // None of these has a say while the button has no normal picture.
    button.setTextColor(0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00);
    button.setTextOffset(7, 3);
    button.setTextAlignment(Qt::AlignRight);

    // The pictures for the other states are readable in the failing rows, so those rows show that
    // they do not replace the plain look on their own.
    const std::wstring green = wide(m_green), blue = wide(m_blue), yellow = wide(m_yellow);
    if (setup == QLatin1String("missing") || setup == QLatin1String("garbage")) {
        // setImages returns true here although the normal picture cannot be loaded. Its fifth
        // argument asks the button to take the picture's size, the sixth to stretch the picture
        // over the button.
        const std::wstring normal = wide(unreadable(setup));
        QVERIFY(button.setImages(normal.c_str(), green.c_str(), blue.c_str(), yellow.c_str(), false,
                                 true));
    } else if (setup == QLatin1String("joined")) {
        const std::wstring dir = wide(m_dir.path());
        SetButtonImages(dir.c_str(), &button, L"", L"/green.png", L"/blue.png", L"/yellow.png",
                        true, false);
    } else if (setup == QLatin1String("readable")) {
        const std::wstring red = wide(m_red);
        QVERIFY(button.setImages(red.c_str(), nullptr, nullptr, nullptr, false, false));
    }
    // Holds in each row: either resizing was not asked for, or no normal picture was there to give
    // a size.
    QCOMPARE(button.size(), QSize(80, 30));

    // grab() includes the background, unlike paintOf, so the whole look of the two buttons is
    // compared.
    const bool same = button.grab().toImage() == pushButton.grab().toImage();
    QCOMPARE(same, plain);
}

void tst_QImageButton::paintsStatePictureAndText_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<bool>("statePictures");
    QTest::addColumn<QColor>("picture");
    QTest::addColumn<QColor>("pen");
    QTest::addColumn<bool>("shifted");

    // Text colours set below: normal 0xFF000080, down 0xFF804000, over 0xFF008080,
    // disabled 0xFF606060.
    const QColor navy(0, 0, 0x80), brown(0x80, 0x40, 0), teal(0, 0x80, 0x80),
        grey(0x60, 0x60, 0x60);

    // Together the rows fix the order of precedence: disabled first, then down or checked, then
    // hover, then normal. Only down and checked shift the text, and a disabled button does not
    // shift even while it is down.
    QTest::newRow("normal") << true << false << false << false << true << kRed << navy << false;
    QTest::newRow("hover") << true << false << false << true << true << kBlue << teal << false;
    QTest::newRow("down") << true << true << false << false << true << kGreen << brown << true;
    QTest::newRow("checked") << true << false << true << false << true << kGreen << brown << true;
    QTest::newRow("down beats hover")
        << true << true << false << true << true << kGreen << brown << true;
    QTest::newRow("disabled") << false << false << false << false << true << kYellow << grey
                              << false;
    QTest::newRow("disabled beats down and hover")
        << false << true << false << true << true << kYellow << grey << false;
    QTest::newRow("disabled beats checked")
        << false << false << true << false << true << kYellow << grey << false;
    // Without a picture of its own a state falls back to the normal red one, but its text colour
    // and the shift still apply. The same goes for the rows below.
    QTest::newRow("hover without own picture")
        << true << false << false << true << false << kRed << teal << false;
    QTest::newRow("down without own picture")
        << true << true << false << false << false << kRed << brown << true;
    QTest::newRow("checked without own picture")
        << true << false << true << false << false << kRed << brown << true;
    QTest::newRow("disabled without own picture")
        << false << false << false << false << false << kRed << grey << false;
}

void tst_QImageButton::paintsStatePictureAndText()
{
    QFETCH(bool, enabled);
    QFETCH(bool, down);
    QFETCH(bool, checked);
    QFETCH(bool, hover);
    QFETCH(bool, statePictures);
    QFETCH(QColor, picture);
    QFETCH(QColor, pen);
    QFETCH(bool, shifted);

    QImageButton button(nullptr);
    // Larger than the 30 x 20 normal picture, so a strip to the right and below must stay
    // unpainted.
    button.resize(50, 30);
    button.setFont(testFont());
    button.setText(QStringLiteral("Ag"));
    button.setTextOffset(4, 3);
    button.setTextColor(0xFF000080, 0xFF804000, 0xFF008080, 0xFF606060);
    const std::wstring red = wide(m_red), green = wide(m_green), blue = wide(m_blue),
                       yellow = wide(m_yellow);
    if (statePictures)
        QVERIFY(button.setImages(red.c_str(), green.c_str(), blue.c_str(), yellow.c_str(), false,
                                 false));
    else
        QVERIFY(button.setImages(red.c_str(), nullptr, nullptr, nullptr, false, false));

    // Disabling first: a button that is disabled while down is released.
    button.setEnabled(enabled);
    // Called after setEnabled so that the row with both disabled and down really reaches painting
    // with both set.
    button.setDown(down);
    // Must come before setChecked, which has no effect on a button that is not checkable.
    button.setCheckable(checked);
    button.setChecked(checked);
    if (hover)
        TestHover::enter(&button);

    // QRect built from two points includes both, so (49, 29) is the last pixel of the 50 x 30
    // button and the text may run from the offset to the button's edge.
    QRect textRect(QPoint(4, 3), QPoint(49, 29));
    const QImage unshifted = reference(button.size(), QRect(0, 0, 30, 20), picture, textRect,
                                       Qt::AlignLeft, pen, button.font(), button.text());
    // Both corners move: the rectangle goes from (4, 3)-(49, 29) to (5, 4)-(50, 30), keeping its
    // size. The picture stays where it is.
    if (shifted)
        textRect.translate(1, 1);
    const QImage expected = reference(button.size(), QRect(0, 0, 30, 20), picture, textRect,
                                      Qt::AlignLeft, pen, button.font(), button.text());
    // Guards the test itself: if shifting the text changed no pixel in the reference, the
    // comparison below could not tell a shifted caption from an unshifted one.
    QCOMPARE(expected == unshifted, !shifted);
    QVERIFY(paintOf(button) == expected);
}

void tst_QImageButton::honoursTextAlpha()
{
    QImageButton button(nullptr);
    button.resize(60, 50);
    button.setFont(testFont(40));
    // One heavy letter at 40 pixels has strokes wide enough to hold fully covered pixels, which
    // the minimum below depends on.
    button.setText(QStringLiteral("M"));
    // The colours are ARGB values, so the leading 0x80 is an alpha of 128 out of 255.
    button.setTextColor(0x80FF0000, 0x80FF0000, 0x80FF0000, 0x80FF0000);
    const std::wstring white = wide(m_white);
    QVERIFY(button.setImages(white.c_str(), nullptr, nullptr, nullptr, false, false));

    const QImage image = paintOf(button);
    // Half-transparent red over white: the solid parts of the glyph are pink.
    int minGreen = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Red is 255 in both the white picture and the text, so blending leaves it at 255. An
            // unpainted pixel, with red 12, would fail here.
            QCOMPARE(qRed(p), 255);
            // Green and blue both fall from 255 towards 0 by the same share, so they stay equal
            // even on smoothed edges.
            QCOMPARE(qGreen(p), qBlue(p));
            minGreen = qMin(minGreen, qGreen(p));
        }
    // A fully covered pixel has green 255 x (1 - 128/255) = 127, and the range allows for
    // rounding. Opaque text would give 0 and missing text 255.
    QVERIFY2(minGreen >= 120 && minGreen <= 136, qPrintable(QString::number(minGreen)));
}

void tst_QImageButton::drawsPictureAtNormalSize_data()
{
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QRect>("painted");

    // Normal picture 20 x 10 red; pressed picture 40 x 30, green in its top-left
    // 20 x 10 and blue elsewhere; button 50 x 30.
    QTest::newRow("unscaled") << false << true << kGreen << QRect(0, 0, 20, 10);
    QTest::newRow("unscaled normal") << false << false << kRed << QRect(0, 0, 20, 10);
    // The same 20 x 10 part is taken and then scaled to 50 x 30. As that part is solid green,
    // scaling the whole 40 x 30 picture instead would show blue.
    QTest::newRow("stretched") << true << true << kGreen << QRect(0, 0, 50, 30);
    QTest::newRow("stretched normal") << true << false << kRed << QRect(0, 0, 50, 30);
}

void tst_QImageButton::drawsPictureAtNormalSize()
{
    QFETCH(bool, stretch);
    QFETCH(bool, pressed);
    QFETCH(QColor, colour);
    QFETCH(QRect, painted);

    const std::wstring normal =
        wide(writePicture(QStringLiteral("small.png"), QSize(20, 10), kRed));
    const std::wstring down = wide(writePicture(QStringLiteral("large.png"), QSize(40, 30), kBlue,
                                                QRect(0, 0, 20, 10), kGreen));
    QImageButton button(nullptr);
    button.resize(50, 30);
    // Resizing is off so that the button stays larger than the normal picture; otherwise stretched
    // and unscaled painting would look the same.
    QVERIFY(button.setImages(normal.c_str(), down.c_str(), nullptr, nullptr, false, stretch));
    button.setDown(pressed);

    QVERIFY(paintedExactly(paintOf(button), painted, colour));
}

void tst_QImageButton::repaintsPartInPlace_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("pressed");

    // Covers x 20 to 49 and y 10 to 34, so it cuts through the picture, and the blue corner lies
    // outside it. A picture drawn from the area's corner instead of the button's would bring blue
    // into view.
    QTest::newRow("inner part") << QRect(20, 10, 30, 25) << false;
    QTest::newRow("inner part, pressed") << QRect(20, 10, 30, 25) << true;
    // Holds the whole 30 x 20 picture with its blue corner, and a margin that must stay unpainted.
    QTest::newRow("top-left part") << QRect(0, 0, 35, 22) << false;
}

void tst_QImageButton::repaintsPartInPlace()
{
    QFETCH(QRect, area);
    QFETCH(bool, pressed);

    // Red with a blue corner, so that where the picture starts shows.
    const std::wstring normal = wide(
        writePicture(QStringLiteral("marked.png"), QSize(30, 20), kRed, QRect(0, 0, 4, 4), kBlue));
    QImageButton button(nullptr);
    button.resize(60, 40);
    button.setFont(testFont());
    button.setText(QStringLiteral("W"));
    button.setTextColor(0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000);
    QVERIFY(button.setImages(normal.c_str(), nullptr, nullptr, nullptr, false, false));
    // The combined flags are no single enumerator, so they go through int to the AlignmentFlag
    // type the setter is given.
    button.setTextAlignment(static_cast<Qt::AlignmentFlag>(int(Qt::AlignRight | Qt::AlignBottom)));
    button.setDown(pressed);

    // A part repainted looks as that part of the whole button: the picture
    // at the button's corner, the text up to the button's bottom-right.
    QRect textRect(QPoint(0, 0), button.rect().bottomRight());
    if (pressed)
        textRect.translate(1, 1);
    QImage expected = blank(button.size());
    {
        // Drawn by hand because reference() knows no second picture colour. The block ends the
        // painter before the image is compared.
        QPainter painter(&expected);
        // Outside the area the expected image keeps the blank colour, just as the image from
        // paintOf does.
        painter.setClipRect(area);
        painter.fillRect(QRect(QPoint(0, 0), QSize(30, 20)), kRed);
        painter.fillRect(QRect(QPoint(0, 0), QSize(4, 4)), kBlue);
        painter.setFont(button.font());
        painter.setPen(Qt::black);
        painter.drawText(textRect, Qt::AlignRight | Qt::AlignBottom, button.text());
    }
    QVERIFY(paintOf(button, area) == expected);
}

void tst_QImageButton::placesText_data()
{
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QRect>("textRect");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("visible");

    // The last pixel of the 60 x 50 button. From the offset (40, 14) to here the text rectangle
    // measures 20 x 36.
    const QPoint br(59, 49);
    QTest::newRow("default: centred in the whole button")
        << "" << QRect(QPoint(0, 0), br) << int(Qt::AlignCenter) << true;
    QTest::newRow("offset: top-left at the offset")
        << "offset" << QRect(QPoint(40, 14), br) << int(Qt::AlignLeft) << true;
    // setTextOffset discards an alignment set earlier, so a caller who wants both must set the
    // alignment last, as the next row does.
    QTest::newRow("alignment, then offset: offset resets to left")
        << "align,offset" << QRect(QPoint(40, 14), br) << int(Qt::AlignLeft) << true;
    QTest::newRow("offset, then alignment: centred from the offset")
        << "offset,align" << QRect(QPoint(40, 14), br) << int(Qt::AlignCenter) << true;
    // With the picture on top, the white one covers the whole button and hides the caption, so no
    // text is expected and the flags do not matter.
    QTest::newRow("picture over the text")
        << "top" << QRect(QPoint(0, 0), br) << int(Qt::AlignCenter) << false;
}

void tst_QImageButton::placesText()
{
    QFETCH(QString, calls);
    QFETCH(QRect, textRect);
    QFETCH(int, flags);
    QFETCH(bool, visible);

    QImageButton button(nullptr);
    button.resize(60, 50);
    button.setFont(testFont());
    button.setText(QStringLiteral("Hi"));
    const std::wstring white = wide(m_white);
    QVERIFY(button.setImages(white.c_str(), nullptr, nullptr, nullptr, false, false));
    // Runs the calls from left to right, since their order is what some rows test. Skipping empty
    // parts lets a row without calls leave the button at its defaults.
    for (const QString &call : calls.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (call == QLatin1String("offset"))
            button.setTextOffset(40, 14);
        else if (call == QLatin1String("align"))
            button.setTextAlignment(Qt::AlignCenter);
        else if (call == QLatin1String("top"))
            button.setImageTop(true);
    }

    // No text colour was set, so this also fixes black as the default.
    const QImage expected =
        reference(button.size(), button.rect(), kWhite, textRect, flags, Qt::black, button.font(),
                  visible ? button.text() : QString());
    QVERIFY(paintOf(button) == expected);
    // What the button tells of its caption's place is where it draws it.
    QCOMPARE(button.textOffset(), textRect.topLeft());
}

void tst_QImageButton::captionStaysInsideButton_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("latin");

    QTest::newRow("Latin") << QStringLiteral("Disc Kit") << true;
    QTest::newRow("Latin with descenders") << QStringLiteral("Spy Gadgetry") << true;
    QTest::newRow("Japanese") << QString::fromUtf8("ディスクキット") << false;
    QTest::newRow("Chinese") << QString::fromUtf8("光盘套件") << false;
    QTest::newRow("Korean") << QString::fromUtf8("디스크 키트") << false;
}

// A product button as the launcher sets it up: a caption in a tall script is
// raised just enough to stay inside; a Latin one stays where it is put.
void tst_QImageButton::captionStaysInsideButton()
{
    // The latin flag decides which offset is expected and whether the last check, on glyphs
    // reaching below the button, runs.
    QFETCH(QString, caption);
    QFETCH(bool, latin);

    const QString picture = writePicture(QStringLiteral("product.png"), QSize(141, 51), kWhite);
    QImageButton button(nullptr);
    QFont font(QStringLiteral("Verdana"));
    // A size in points depends on the resolution of the surface drawn on, so the painted image and
    // the reference must share one. Both get it from blank().
    font.setPointSize(17);
    button.setFont(font);
    // Resizing is on, so the button becomes 141 x 51. The wide string is a temporary that lives
    // until the whole expression is done.
    QVERIFY(button.setImages(wide(picture).c_str(), nullptr, nullptr, nullptr, true, false));
    // Leaves the caption the rows from 27 to 50, which is 24 pixels in height.
    button.setTextOffset(45, 27);
    button.setText(caption);

    // For a Latin caption the place is fixed in advance. For the others the button is asked, and
    // the painting is then checked against its answer.
    const QPoint at = latin ? QPoint(45, 27) : button.textOffset();
    const QImage painted = paintOf(button);
    QVERIFY(painted == reference(button.size(), button.rect(), kWhite,
                                 QRect(at, button.rect().bottomRight()), Qt::AlignLeft, Qt::black,
                                 font, caption));
    // For a Latin caption this proves that the offset was left alone; for the others, that
    // painting did not change it.
    QCOMPARE(button.textOffset(), at);
    // Latin descenders may be cut as designed (suite-check says so); the
    // glyphs of a tall script, drawn there without the button's edge, are inside it.
    if (latin)
        return;
    // Three button heights, with the text drawn one height down, so glyph parts above or below the
    // button are recorded instead of being cut off.
    QImage free(button.width(), button.height() * 3, QImage::Format_ARGB32_Premultiplied);
    free.fill(Qt::transparent);
    QPainter painter(&free);
    painter.setFont(font);
    // The large rectangle keeps drawText from clipping at the button's edge.
    painter.drawText(QRect(at + QPoint(0, button.height()), QSize(400, 400)), Qt::AlignLeft,
                     caption);
    // The painter must be finished before the pixels are read.
    painter.end();
    // Stays -1 if no glyph pixel is found, which fails the check below.
    int bottom = -1;
    // Rows run downwards, so the last hit is the lowest. The alpha limit of 96 passes over faint
    // smoothed edges. Subtracting the height returns to button coordinates: a hit at y = 95 gives
    // 95 - 51 = 44, which is inside the 51 rows.
    for (int y = 0; y < free.height(); ++y)
        for (int x = 0; x < free.width(); ++x)
            if (qAlpha(free.pixel(x, y)) >= 96)
                bottom = y - button.height();
    QVERIFY2(bottom >= 0 && bottom < button.height(), qPrintable(QString::number(bottom)));
}

void tst_QImageButton::setImagesResultAndSize_data()
{
    QTest::addColumn<QString>("normal");
    QTest::addColumn<bool>("resize");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QSize>("size");

    // A null normal name is refused, and the size stays although resizing was asked for.
    QTest::newRow("null name") << "null" << true << false << QSize(50, 30);
    QTest::newRow("empty name") << "" << true << false << QSize(50, 30);
    // The result says that the name was accepted, not that a picture was loaded: these rows expect
    // true with the size unchanged.
    QTest::newRow("missing file") << "missing" << true << true << QSize(50, 30);
    QTest::newRow("unreadable file") << "garbage" << true << true << QSize(50, 30);
    QTest::newRow("directory") << "directory" << true << true << QSize(50, 30);
    QTest::newRow("picture, resizing") << "red" << true << true << QSize(30, 20);
    QTest::newRow("picture, not resizing") << "red" << false << true << QSize(50, 30);
}

void tst_QImageButton::setImagesResultAndSize()
{
    QFETCH(QString, normal);
    QFETCH(bool, resize);
    QFETCH(bool, result);
    QFETCH(QSize, size);

    QImageButton button(nullptr);
    // A position other than the origin, so that a resize which also moved the button would be
    // noticed.
    button.setGeometry(5, 6, 50, 30);
    std::wstring name;
    if (normal == QLatin1String("red"))
        name = wide(m_red);
    else if (!normal.isEmpty() && normal != QLatin1String("null"))
        name = wide(unreadable(normal));
    const std::wstring down = wide(m_green);
    // Points into name, which therefore must not change or go away before the call.
    const wchar_t *pNormal = normal == QLatin1String("null") ? nullptr : name.c_str();

    QCOMPARE(button.setImages(pNormal, down.c_str(), nullptr, nullptr, resize, false), result);
    QCOMPARE(button.size(), size);
    QCOMPARE(button.pos(), QPoint(5, 6));
}

void tst_QImageButton::rejectedSetImagesChangesNothing()
{
    QImageButton button(nullptr);
    button.resize(50, 30);
    const std::wstring red = wide(m_red), green = wide(m_green), blue = wide(m_blue),
                       yellow = wide(m_yellow);
    // Sets up a stretched red picture with no state pictures, so each thing the refused calls try
    // to change would be visible.
    QVERIFY(button.setImages(red.c_str(), nullptr, nullptr, nullptr, false, true));

    // Asks for the opposite of the present settings, resizing on and stretching off, along with
    // three readable state pictures.
    QVERIFY(!button.setImages(L"", green.c_str(), blue.c_str(), yellow.c_str(), true, false));
    QVERIFY(!button.setImages(nullptr, green.c_str(), blue.c_str(), yellow.c_str(), true, false));

    // Still stretched, still 50 x 30, and no state picture of its own.
    QCOMPARE(button.size(), QSize(50, 30));
    QVERIFY(paintedExactly(paintOf(button), button.rect(), kRed));
    // Walks through the states in turn. Disabled comes last because it takes precedence over the
    // others. Green, blue or yellow would show that a refused call had stored its picture.
    button.setDown(true);
    QVERIFY(paintedExactly(paintOf(button), button.rect(), kRed));
    button.setDown(false);
    TestHover::enter(&button);
    QVERIFY(paintedExactly(paintOf(button), button.rect(), kRed));
    button.setEnabled(false);
    QVERIFY(paintedExactly(paintOf(button), button.rect(), kRed));
}

void tst_QImageButton::unreadableNormalStillLoadsOthers()
{
    QImageButton button(nullptr);
    button.resize(50, 30);
    const std::wstring bad = wide(unreadable(QStringLiteral("garbage"))), red = wide(m_red),
                       green = wide(m_green), blue = wide(m_blue), yellow = wide(m_yellow);
    // The button is still 50 x 30 after this, as there was no normal picture to size it to.
    QVERIFY(button.setImages(bad.c_str(), green.c_str(), blue.c_str(), yellow.c_str(), true, true));

    // Once a normal picture arrives, the pictures of the first call show.
    QVERIFY(button.setImages(red.c_str(), nullptr, nullptr, nullptr, false, false));
    QVERIFY(paintedExactly(paintOf(button), QRect(0, 0, 30, 20), kRed));
    button.setDown(true);
    // The green picture is 40 x 25 but is expected cut to the normal picture's 30 x 20.
    QVERIFY(paintedExactly(paintOf(button), QRect(0, 0, 30, 20), kGreen));
    button.setDown(false);
    TestHover::enter(&button);
    QVERIFY(paintedExactly(paintOf(button), QRect(0, 0, 30, 20), kBlue));
    // The mouse is still over the button; disabled takes precedence.
    button.setEnabled(false);
    QVERIFY(paintedExactly(paintOf(button), QRect(0, 0, 30, 20), kYellow));
}

void tst_QImageButton::unreadablePictureKeepsEarlierOne_data()
{
    QTest::addColumn<int>("slot"); // 0 normal, 1 down, 2 over, 3 disabled
    QTest::addColumn<QString>("kind");

    // For the normal picture, a failed reload must not bring back the plain push button look: the
    // earlier red one stays.
    QTest::newRow("normal, missing") << 0 << "missing";
    QTest::newRow("normal, unreadable") << 0 << "garbage";
    QTest::newRow("normal, empty file") << 0 << "empty file";
    QTest::newRow("normal, directory") << 0 << "directory";
    QTest::newRow("down, unreadable") << 1 << "garbage";
    QTest::newRow("down, missing") << 1 << "missing";
    QTest::newRow("over, directory") << 2 << "directory";
    QTest::newRow("disabled, empty file") << 3 << "empty file";
}

void tst_QImageButton::unreadablePictureKeepsEarlierOne()
{
    QFETCH(int, slot);
    QFETCH(QString, kind);

    QImageButton button(nullptr);
    button.resize(50, 30);
    const std::wstring red = wide(m_red), green = wide(m_green), blue = wide(m_blue),
                       yellow = wide(m_yellow), bad = wide(unreadable(kind));
    QVERIFY(
        button.setImages(red.c_str(), green.c_str(), blue.c_str(), yellow.c_str(), false, false));

    // Starts as a call that gives only the normal picture; the slot under test then gets the bad
    // name. For slot 0 that replaces the good normal name. The pointers belong to the strings
    // above.
    const wchar_t *names[4] = {red.c_str(), nullptr, nullptr, nullptr};
    names[slot] = bad.c_str();
    // Resizing is on, but the check below holds either way: at 50 x 30 or at 30 x 20 the unscaled
    // picture covers the same rectangle.
    QVERIFY(button.setImages(names[0], names[1], names[2], names[3], true, false));

    const QColor colour = showState(button, slot);
    QVERIFY(paintedExactly(paintOf(button), QRect(0, 0, 30, 20), colour));
}

void tst_QImageButton::statePicturesAreReadWhenSet_data()
{
    QTest::addColumn<int>("slot"); // 1 down, 2 over, 3 disabled
    QTest::addColumn<bool>("removed");

    QTest::newRow("down, replaced") << 1 << false;
    QTest::newRow("over, replaced") << 2 << false;
    QTest::newRow("disabled, replaced") << 3 << false;
    QTest::newRow("down, removed") << 1 << true;
    QTest::newRow("over, removed") << 2 << true;
    QTest::newRow("disabled, removed") << 3 << true;
}

void tst_QImageButton::statePicturesAreReadWhenSet()
{
    QFETCH(int, slot);
    QFETCH(bool, removed);

    // Each state's picture in a file of its own, changed after setImages and
    // before the state is first painted: the button shows what it was given.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    // The row's tag is part of the name, as in "down,_replaced_down.png", so files replaced or
    // removed for one row cannot affect another.
    const QString down = writePicture(tag + "_down.png", QSize(30, 20), kGreen);
    const QString over = writePicture(tag + "_over.png", QSize(30, 20), kBlue);
    const QString disabled = writePicture(tag + "_disabled.png", QSize(30, 20), kYellow);
    const std::wstring red = wide(m_red), wDown = wide(down), wOver = wide(over),
                       wDisabled = wide(disabled);
    QImageButton button(nullptr);
    QVERIFY(button.setImages(red.c_str(), wDown.c_str(), wOver.c_str(), wDisabled.c_str(), true,
                             false));

    // Indexed by slot, so entry 0 is only a filler. A replaced file turns white, which would show
    // if the button read it again on painting; a removed one could not be read at all.
    // writePicture adds the directory itself, hence the bare file name passed to it.
    const QString changed[] = {QString(), down, over, disabled};
    if (removed)
        QVERIFY(QFile::remove(changed[slot]));
    else
        writePicture(QFileInfo(changed[slot]).fileName(), QSize(30, 20), kWhite);

    const QColor colour = showState(button, slot);
    QVERIFY(paintedExactly(paintOf(button), button.rect(), colour));
}

void tst_QImageButton::setButtonImagesWithEmptyDisabledName()
{
    QImageButton button(nullptr);
    button.resize(80, 60);
    button.setFont(testFont());
    button.setText(QStringLiteral("Off"));
    button.setTextColor(0xFF000000, 0xFF000000, 0xFF000000, 0xFF606060);
    const std::wstring dir = wide(m_dir.path());
    // The names bring their own leading slash, as the directory path has none at its end.
    SetButtonImages(dir.c_str(), &button, L"/red.png", L"/green.png", L"/blue.png", L"", true,
                    false);
    // Proves that the normal picture was found under the joined path and that resizing was carried
    // out.
    QCOMPARE(button.size(), QSize(30, 20));

    button.setEnabled(false);
    // Without a picture of its own, the disabled state shows the normal one but uses the disabled
    // text colour, centred as no offset or alignment was set.
    const QImage expected =
        reference(button.size(), button.rect(), kRed, button.rect(), Qt::AlignCenter,
                  QColor(0x60, 0x60, 0x60), button.font(), button.text());
    QVERIFY(paintOf(button) == expected);

    // The other joined names did load.
    button.setEnabled(true);
    // The caption has to go, since paintedExactly accepts no text pixels.
    button.setText(QString());
    button.setDown(true);
    QVERIFY(paintedExactly(paintOf(button), button.rect(), kGreen));
}

void tst_QImageButton::setButtonImagesWithOverlongPath()
{
    QImageButton button(nullptr);
    button.resize(50, 30);
    // Makes a joined path of more than 600 characters that leads to no file.
    const std::wstring dir = wide(m_dir.path()) + std::wstring(600, L'x');
    SetButtonImages(dir.c_str(), &button, L"/red.png", L"/green.png", L"/blue.png", L"/yellow.png",
                    true, false);
    // Resizing was asked for, so the unchanged size shows that no normal picture was taken.
    QCOMPARE(button.size(), QSize(50, 30));
}

void tst_QImageButton::enterShowsHoverAndRunsHandler_data()
{
    QTest::addColumn<bool>("withTitle");
    QTest::addColumn<bool>("withDes");

    QTest::newRow("both labels") << true << true;
    QTest::newRow("title label only") << true << false;
    QTest::newRow("description label only") << false << true;
    QTest::newRow("no labels") << false << false;
}

void tst_QImageButton::enterShowsHoverAndRunsHandler()
{
    QFETCH(bool, withTitle);
    QFETCH(bool, withDes);

    // The labels are declared before the button, so they are destroyed after it and the handler's
    // pointers to them stay valid as long as the button lives.
    QLabel title(QStringLiteral("old title"));
    QLabel des(QStringLiteral("old description"));
    QImageButton button(nullptr);
    const std::wstring red = wide(m_red), blue = wide(m_blue);
    QVERIFY(button.setImages(red.c_str(), nullptr, blue.c_str(), nullptr, true, false));

    // Created with new and not deleted here, because the button takes it over in setEventHandle
    // and deletes it with itself.
    auto *handler = new stateHandle;
    handler->setTitle(QStringLiteral("Burn discs"));
    handler->setInformation(QStringLiteral("Line one\nLine two"));
    if (withTitle)
        handler->setLabelTitle(&title);
    if (withDes)
        handler->setLabelDes(&des);
    button.setEventHandle(handler);
    // Neither the setters nor attaching write a label.
    QCOMPARE(title.text(), QStringLiteral("old title"));
    QCOMPARE(des.text(), QStringLiteral("old description"));
    QVERIFY(paintedExactly(paintOf(button), button.rect(), kRed));

    // Entering does two things at once: the handler fills the labels it was given, and the button
    // switches to its over picture. A label that was not handed over keeps its old text.
    TestHover::enter(&button);
    QCOMPARE(title.text(), withTitle ? QStringLiteral("Burn discs") : QStringLiteral("old title"));
    QCOMPARE(des.text(),
             withDes ? QStringLiteral("Line one\nLine two") : QStringLiteral("old description"));
    QVERIFY(paintedExactly(paintOf(button), button.rect(), kBlue));
}

void tst_QImageButton::leaveKeepsLabels()
{
    QLabel title, des;
    QImageButton button(nullptr);
    const std::wstring red = wide(m_red), blue = wide(m_blue);
    QVERIFY(button.setImages(red.c_str(), nullptr, blue.c_str(), nullptr, true, false));
    auto *handler = new stateHandle;
    handler->setTitle(QStringLiteral("T"));
    handler->setInformation(QStringLiteral("D"));
    handler->setLabelTitle(&title);
    handler->setLabelDes(&des);
    button.setEventHandle(handler);

    TestHover::enter(&button);
    QCOMPARE(title.text(), QStringLiteral("T"));
    // Different texts stand in the labels before the mouse leaves, so a handler that restored or
    // cleared them on leaving would be caught.
    title.setText(QStringLiteral("other"));
    des.setText(QStringLiteral("texts"));
    TestHover::leave(&button);
    QCOMPARE(title.text(), QStringLiteral("other"));
    QCOMPARE(des.text(), QStringLiteral("texts"));
    QVERIFY(paintedExactly(paintOf(button), button.rect(), kRed));
}

void tst_QImageButton::clickShowsNormalUntilReentered()
{
    QLabel title;
    QImageButton button(nullptr);
    const std::wstring red = wide(m_red), green = wide(m_green), blue = wide(m_blue);
    QVERIFY(button.setImages(red.c_str(), green.c_str(), blue.c_str(), nullptr, true, false));
    auto *handler = new stateHandle;
    handler->setTitle(QStringLiteral("T"));
    handler->setLabelTitle(&title);
    button.setEventHandle(handler);
    // Connected before the click so that the signal is counted.
    QSignalSpy clicked(&button, &QAbstractButton::clicked);

    TestHover::enter(&button);
    QVERIFY(paintedExactly(paintOf(button), button.rect(), kBlue));
    // Sends a press and a release at a point inside the 30 x 20 button.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(clicked.count(), 1);
    // The mouse is still over the button, yet it shows its normal picture.
    QVERIFY(paintedExactly(paintOf(button), button.rect(), kRed));

    // Emptied so that the text found at the end can only come from the second entering.
    title.clear();
    // Leaving alone does not bring the over picture back; the next entering does.
    TestHover::leave(&button);
    QVERIFY(paintedExactly(paintOf(button), button.rect(), kRed));
    TestHover::enter(&button);
    QVERIFY(paintedExactly(paintOf(button), button.rect(), kBlue));
    QCOMPARE(title.text(), QStringLiteral("T"));
}

void tst_QImageButton::deletingButtonDeletesOnlyHandler()
{
    // Parent of the labels and the button. It is on the stack and deletes the labels at the end,
    // so the test does not.
    QWidget window;
    auto *title = new QLabel(&window);
    auto *des = new QLabel(&window);
    // A QPointer turns null when its object is deleted, so it can be tested safely after the
    // button is gone.
    QPointer<QLabel> titleAlive(title), desAlive(des);
    // Held here as well, so its sharing shows whether the handler still lives.
    const QString titleText = QString::fromLatin1("Feature %1").arg(1);
    // Built at run time like the title, because the static data of a QStringLiteral would not show
    // by isDetached() when other copies disappear.
    const QString desText = QString::fromLatin1("Description %1").arg(2);

    auto *button = new QImageButton(&window);
    auto *handler = new stateHandle;
    handler->setTitle(titleText);
    handler->setInformation(desText);
    handler->setLabelTitle(title);
    handler->setLabelDes(des);
    button->setEventHandle(handler);
    TestHover::enter(button);
    QCOMPARE(title->text(), titleText);
    // Makes the label drop its copy of titleText, which leaves the handler as the one other
    // holder.
    title->setText(QStringLiteral("kept"));
    // Still shared, so the handler has kept its copy. Without this check the opposite result below
    // would prove nothing.
    QVERIFY(!titleText.isDetached());

    // Deleting a child directly also takes it out of its parent, so the window will not delete it
    // again.
    delete button;
    QVERIFY(titleAlive);
    QVERIFY(desAlive);
    QCOMPARE(title->text(), QStringLiteral("kept"));
    // The label still holds desText itself, which is why the sharing test uses the title instead.
    QCOMPARE(des->text(), desText);
    // No other copy of the title is left, so the handler was destroyed together with the button.
    QVERIFY(titleText.isDetached());
    des->setText(QStringLiteral("still usable"));
    QCOMPARE(des->text(), QStringLiteral("still usable"));
}

// Supplies main() with the application object that widgets need. The include after it brings in
// the moc output, which is required because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(tst_QImageButton)
#include "tst_qimagebutton.moc"
