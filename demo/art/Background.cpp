/*
 * Paints the window background as a stack of layers, from an opaque base up to the text panel.
 * render() prepares the image and the scaled painter, and the helpers then draw in 688 x 419
 * coordinates whatever the scale. Their order matters: the lens rings reach beyond the middle
 * zone, and the header, footer and panel painted afterwards cover the excess. The helpers share
 * one painter, so a pen or brush set in one is still active in the next until it is replaced.
 */
#include "Background.h"

#include "Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// Where the launcher places its texts; the bands and the panel follow them.
constexpr int kHeaderBottom = 58;
constexpr int kFooterTop = 362;
// Given as x, y, width and height, so the panel spans x 312 to 676 and y 74 to 320, between header
// and footer. The title rule in paintPanel() has its own fixed coordinates and must be moved along
// with it.
const QRectF kPanel(312, 74, 364, 246);
const QPointF kLensCentre(226, 206);

void paintBase(QPainter &p)
{
    QLinearGradient base(0, 0, Background::kWidth, Background::kHeight);
    base.setColorAt(0.0, QColor(0x12, 0x22, 0x40));
    base.setColorAt(0.5, palette::deepBlue());
    base.setColorAt(1.0, QColor(0x0d, 0x1a, 0x31));
    p.fillRect(QRectF(0, 0, Background::kWidth, Background::kHeight), base);
}

void paintLens(QPainter &p)
{
    // Past the radius of 200 the last colour continues; its alpha is 0, so the rest of the filled
    // band is unchanged.
    QRadialGradient glow(kLensCentre, 200);
    glow.setColorAt(0.0, QColor(255, 190, 90, 120));
    glow.setColorAt(0.35, QColor(255, 160, 60, 50));
    glow.setColorAt(1.0, QColor(255, 140, 40, 0));
    p.fillRect(QRectF(0, kHeaderBottom, Background::kWidth, kFooterTop - kHeaderBottom), glow);

    // Alpha drops by 10 per ring, from 70 at radius 34 to 20 at radius 204. Two more radii would
    // bring it to 0.
    const qreal radii[] = {34, 60, 90, 124, 162, 204};
    int alpha = 70;
    for (qreal r : radii) {
        p.setPen(QPen(palette::white(alpha), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(kLensCentre, r, r);
        alpha -= 10;
    }
    // Two bright arcs, like light caught on the rim of a lens.
    p.setPen(QPen(palette::amberLight(), 2.4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one runs
    // from 100 to 170 degrees, at the upper left, and its 180 px square puts it exactly on the
    // ring of radius 90. The next runs from 200 to 250 degrees on the ring of radius 124.
    p.drawArc(QRectF(kLensCentre.x() - 90, kLensCentre.y() - 90, 180, 180), 100 * 16, 70 * 16);
    p.setPen(QPen(QColor(255, 205, 110, 150), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(kLensCentre.x() - 124, kLensCentre.y() - 124, 248, 248), 200 * 16, 50 * 16);

    QRadialGradient core(kLensCentre, 30);
    core.setColorAt(0.0, QColor(255, 236, 190, 230));
    core.setColorAt(1.0, QColor(255, 200, 110, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(core);
    p.drawEllipse(kLensCentre, 30, 30);
}

void paintHeader(QPainter &p)
{
    QLinearGradient band(0, 0, 0, kHeaderBottom);
    band.setColorAt(0.0, QColor(0x0f, 0x1b, 0x34));
    band.setColorAt(1.0, palette::night());
    p.fillRect(QRectF(0, 0, Background::kWidth, kHeaderBottom), band);

    // An amber rule that fades out to the right.
    QLinearGradient rule(0, 0, Background::kWidth, 0);
    rule.setColorAt(0.0, palette::amber());
    rule.setColorAt(0.6, QColor(247, 168, 53, 90));
    rule.setColorAt(1.0, QColor(247, 168, 53, 0));
    p.fillRect(QRectF(0, kHeaderBottom, Background::kWidth, 2), rule);
}

void paintFooter(QPainter &p)
{
    const QRectF footer(0, kFooterTop, Background::kWidth, Background::kHeight - kFooterTop);
    QLinearGradient band(0, footer.top(), 0, footer.bottom());
    band.setColorAt(0.0, palette::night());
    band.setColorAt(1.0, QColor(0x07, 0x0d, 0x1b));
    p.fillRect(footer, band);
    p.fillRect(QRectF(0, kFooterTop, Background::kWidth, 1), palette::white(40));

    // A short amber mark in front of the copyright text.
    p.setPen(Qt::NoPen);
    p.setBrush(palette::amber());
    p.drawRoundedRect(QRectF(196, 380, 4, 30), 2, 2);
}

void paintPanel(QPainter &p)
{
    // Shadow first: a few widening, fading outlines under the panel.
    p.setBrush(Qt::NoBrush);
    // Alpha falls from 29 to 4 over the six outlines; a seventh would make it -1, which is not a
    // valid colour. The corner radius grows with k to keep the outlines parallel, and the +2 moves
    // the shadow down.
    for (int k = 1; k <= 6; ++k) {
        p.setPen(QPen(QColor(0, 0, 0, 34 - 5 * k), 2));
        p.drawRoundedRect(kPanel.adjusted(-k, -k + 2, k, k + 2), 12 + k, 12 + k);
    }

    QLinearGradient fill(0, kPanel.top(), 0, kPanel.bottom());
    fill.setColorAt(0.0, palette::paper());
    fill.setColorAt(1.0, palette::paperShade());
    p.setPen(QPen(palette::white(200), 1));
    p.setBrush(fill);
    p.drawRoundedRect(kPanel, 12, 12);

    // The title stands on an amber rule, between it and the description.
    QLinearGradient rule(330, 0, 660, 0);
    rule.setColorAt(0.0, palette::amber());
    rule.setColorAt(1.0, QColor(247, 168, 53, 0));
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(330, 124, 330, 2), rule);
}

} // namespace

QImage Background::render(int scale) const
{
    // The image starts with undefined pixels, so paintBase() has to stay first and opaque. Scale 2
    // gives 1376 x 838 pixels.
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    if (scale != 1)
        p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    paintBase(p);
    paintLens(p);
    paintHeader(p);
    paintFooter(p);
    paintPanel(p);
    return image;
}
