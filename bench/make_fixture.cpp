// Lays out a suite folder for the benchmarks when the demo suite is not
// there: ProductConfig.xml and pictures of the sizes the launcher expects,
// with photo-like noise so that they compress and decode like real artwork.
// Usage: bench-fixture <folder>

#include "SuiteLayout.h"
#include "WindowLayout.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

// Deterministic noise, so that every run measures the same files.
class Noise
{
public:
    // Returns a value from -amplitude to +amplitude, both included. The upper bits are used
    // because the low bits of such a generator repeat after short cycles. For example, the first
    // call turns state 1 into 1103527590, which shifted gives 16838; with amplitude 6 that is
    // 16838 % 13 = 3, and 3 - 6 = -3.
    int next(int amplitude)
    {
        // The state is unsigned so that overflow wraps around, which is defined; with a signed
        // type it would not be.
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int>((m_state >> 16) % static_cast<unsigned>(2 * amplitude + 1)) -
               amplitude;
    }

private:
    // One generator is passed through all the pictures, so each picture's noise depends on how
    // many pixels were drawn before it. Reordering or resizing pictures changes the bytes of those
    // that follow.
    unsigned m_state = 1u;
};

// qRgba() keeps just the low 8 bits of each channel, so without this a dark 0 with noise -3 would
// turn into a bright 253.
int clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Works on 32-bit pixels that are not premultiplied, the formats the callers create. With
// premultiplied pixels, the added noise could push a colour above its alpha.
void addNoise(QImage &image, Noise &noise, int amplitude)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // One value is added to all three channels, so a pixel gets lighter or darker and
            // keeps roughly its tint. Alpha is left alone, so transparent corners stay
            // transparent.
            const int n = noise.next(amplitude);
            line[x] = qRgba(clamp255(qRed(p) + n), clamp255(qGreen(p) + n), clamp255(qBlue(p) + n),
                            qAlpha(p));
        }
    }
}

QImage background(Noise &noise)
{
    // A new QImage has undefined contents; the opaque gradient below covers every pixel, so no
    // separate fill is needed.
    QImage image(WindowLayout::windowSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, image.width(), image.height());
    sky.setColorAt(0, QColor(18, 42, 86));
    sky.setColorAt(0.6, QColor(40, 96, 160));
    sky.setColorAt(1, QColor(220, 230, 245));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    // Twelve growing ellipses around one centre: the pen's alpha climbs from 30 to 118 while its
    // width cycles through 2, 3 and 4. The largest, with radii 302 and 195, runs past the edges
    // and is clipped.
    for (int i = 0; i < 12; ++i) {
        painter.setPen(QPen(QColor(255, 255, 255, 30 + 8 * i), 2 + i % 3));
        painter.drawEllipse(QPointF(520, 260), 60 + 22 * i, 30 + 15 * i);
    }
    painter.fillRect(QRect(320, 80, 350, 230), QColor(255, 255, 255, 40));
    // The painter must let go of the image before addNoise() writes to its scan lines directly.
    painter.end();
    addNoise(image, noise, 6);
    return image;
}

QImage button(Noise &noise, int w, int h, const QColor &top, const QColor &bottom)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // Clears the undefined pixels, so that the area outside the rounded shape is transparent
    // rather than garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    QPainterPath path;
    // The 1 px inset leaves room for the 1.5 px outline, which reaches 0.75 px to either side of
    // the path and would otherwise be cut at the edge.
    path.addRoundedRect(QRectF(1, 1, w - 2, h - 2), 8, 8);
    painter.fillPath(path, fill);
    painter.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
    painter.drawPath(path);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.setPen(Qt::NoPen);
    // A 24 px disc centred vertically: at height 40 it spans y 8 to 32, at height 51 y 13.5 to
    // 37.5.
    painter.drawEllipse(QRectF(8, h / 2.0 - 12, 24, 24));
    painter.end();
    addNoise(image, noise, 3);
    return image;
}

// Drawn at 64 x 64 with a 2 px transparent margin, half of which the outline of the disc uses up.
// The small dark circle is centred on the same point, (32, 32).
QImage icon(Noise &noise)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient disc(32, 32, 30);
    disc.setColorAt(0, QColor(250, 250, 255));
    disc.setColorAt(0.3, QColor(120, 160, 230));
    disc.setColorAt(1, QColor(30, 50, 120));
    painter.setBrush(disc);
    painter.setPen(QPen(QColor(10, 20, 60), 2));
    painter.drawEllipse(QRectF(2, 2, 60, 60));
    painter.setBrush(QColor(20, 20, 20));
    painter.drawEllipse(QRectF(26, 26, 12, 12));
    painter.end();
    addNoise(image, noise, 3);
    return image;
}

// A drawing of each picture, of the size the demo's has.
QImage picture(Noise &noise, SuiteLayout::Picture which)
{
    using Picture = SuiteLayout::Picture;
    if (which == Picture::Background)
        return background(noise);
    if (which == Picture::SuiteIcon)
        return icon(noise);
    struct Button
    {
        Picture picture;
        int w, h;
        QColor top, bottom;
    };
    // The Down rows swap the Normal row's two colours, which turns the gradient upside down, and
    // the Over rows use lighter ones. Width and height must agree within a family, since the three
    // pictures replace one another on the same button.
    const Button buttons[] = {
        {Picture::HomePage, 119, 40, QColor(90, 140, 210), QColor(30, 70, 140)},
        {Picture::HomePageDown, 119, 40, QColor(30, 70, 140), QColor(90, 140, 210)},
        {Picture::HomePageOver, 119, 40, QColor(120, 170, 240), QColor(50, 100, 180)},
        {Picture::Purchase, 119, 40, QColor(230, 150, 60), QColor(180, 90, 20)},
        {Picture::PurchaseDown, 119, 40, QColor(180, 90, 20), QColor(230, 150, 60)},
        {Picture::PurchaseOver, 119, 40, QColor(250, 180, 90), QColor(210, 120, 40)},
        {Picture::Button, 141, 51, QColor(70, 120, 190), QColor(20, 50, 110)},
        {Picture::ButtonDown, 141, 51, QColor(20, 50, 110), QColor(70, 120, 190)},
        {Picture::ButtonOver, 141, 51, QColor(100, 160, 230), QColor(40, 80, 150)},
        {Picture::ButtonDisabled, 141, 51, QColor(150, 150, 150), QColor(100, 100, 100)},
    };
    for (const Button &b : buttons) {
        if (b.picture == which)
            return button(noise, b.w, b.h, b.top, b.bottom);
    }
    // A picture with no row here yields a null image. Saving that fails, so the gap shows up as a
    // "cannot write" message and a non-zero exit code.
    return QImage();
}

QString value(SuiteLayout::Key key)
{
    using Key = SuiteLayout::Key;
    // There is no default case, so a compiler that checks enum switches can point out a key added
    // without a text. The return after the switch covers a value outside the enum.
    switch (key) {
    case Key::HomePage:
        return QStringLiteral("https://www.example.com/suite/");
    case Key::Aid:
        return QString();
    case Key::RegnowUrl:
        // The text is stored as it stands, "%s" included. The XML writer escapes the ampersand as
        // &amp; and a reader turns it back, so it must not be escaped here.
        return QStringLiteral("https://shop.example.com/buy?item=42&affiliate=%s");
    case Key::Order:
        return QStringLiteral("https://shop.example.com/buy?item=42");
    case Key::DvdName:
        return QStringLiteral("Example DVD Maker");
    case Key::VideoName:
        return QStringLiteral("Example Video Converter");
    case Key::ProductName:
    case Key::Title:
        return QStringLiteral("Example Media Suite");
    case Key::Copyright:
        return QStringLiteral("Copyright \u00a9 2026 Example Software%All rights reserved.");
    case Key::DvdFeatureName:
        return QStringLiteral("Make DVDs from your own videos");
    case Key::DvdDescription:
        return QStringLiteral(
            "Turn home videos, downloaded clips and photo slide shows into DVDs that play on any "
            "home DVD player. 1. Add your videos and photos in almost any format. 2. Choose one "
            "of the menu templates, then name the chapters and add background music. 3. Preview "
            "the disc and burn it, or save it as an ISO image or a DVD folder.");
    case Key::VideoFeatureName:
        return QStringLiteral("Convert videos for every device");
    case Key::VideoDescription:
        return QStringLiteral(
            "Convert videos between all popular formats at full speed and without loss of "
            "quality. 1. Add the files or a whole folder. 2. Pick a device profile for phones, "
            "tablets, game consoles or the web, or set codec, size and bit rate yourself. 3. "
            "Trim, crop and join clips, add subtitles, and start the conversion.");
    }
    return QString();
}

// The format is given explicitly, so the file is a PNG whatever its extension says.
bool save(const QImage &image, const QString &path)
{
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "bench-fixture: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Checked before the application object is made, because Qt may remove options it recognises
    // from argc. Wrong usage exits with 2, a failure to write with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench-fixture <folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders as well, and succeeds if the folder is already there.
    if (!QDir().mkpath(dir + QStringLiteral("/images"))) {
        std::fprintf(stderr, "bench-fixture: cannot make %s/images\n", argv[1]);
        return 1;
    }
    Noise noise;
    bool ok = true;
    // save() stands on the left of &&, so it runs even after an earlier failure. Every picture is
    // tried and reported, and ok stays false once it has become false.
    for (const SuiteLayout::Picture p : SuiteLayout::pictures())
        ok = save(picture(noise, p),
                  dir + QLatin1Char('/') + QString::fromStdString(SuiteLayout::picturePath(p))) &&
             ok;

    QByteArray xml;
    // The document is built in memory first, so the file is opened only when the whole text is
    // ready to be written in one call.
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("ProductConfig"));
    for (const SuiteLayout::Key key : SuiteLayout::keys())
        writer.writeTextElement(QLatin1String(SuiteLayout::keyName(key)), value(key));
    writer.writeEndElement();
    writer.writeEndDocument();
    QFile config(dir + QLatin1Char('/') + QLatin1String(SuiteLayout::kConfigFile));
    // A short write counts as a failure too, hence the comparison with the full size. If open()
    // fails, write() is not reached.
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        config.write(xml) != qint64(xml.size())) {
        std::fprintf(stderr, "bench-fixture: cannot write %s/%s\n", argv[1],
                     SuiteLayout::kConfigFile);
        return 1;
    }
    return ok ? 0 : 1;
}
