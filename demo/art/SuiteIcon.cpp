/*
 * Paints the icon in layers, back to front: gradient tile, gloss, ring and play mark, all in
 * 64-unit coordinates that the painter's scale maps to pixels.
 */
#include "SuiteIcon.h"

#include "Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

QImage SuiteIcon::render(int scale) const
{
    QImage image(kSize * scale, kSize * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (scale != 1)
        p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF tile(2, 2, kSize - 4, kSize - 4);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0.0, palette::amberLight());
    fill.setColorAt(1.0, palette::amberDark());
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, 14, 14);

    // Gloss on the upper half.
    QPainterPath gloss;
    gloss.addRoundedRect(tile, 14, 14);
    QPainterPath upper;
    // The ellipse runs from y = -34 to y = 30, so the gloss ends in a curve just above the tile's
    // middle at 32.
    upper.addEllipse(QRectF(-10, -34, kSize + 20, 64));
    p.setBrush(palette::white(45));
    p.drawPath(gloss.intersected(upper));

    const QPointF centre(kSize / 2.0, kSize / 2.0);
    p.setPen(QPen(palette::white(240), 4.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 19, 19);

    // The corners' x offsets average (-6 + 11 - 6) / 3, about -0.3, so the triangle looks centred.
    const QPolygonF play(
        {centre + QPointF(-6, -10), centre + QPointF(11, 0), centre + QPointF(-6, 10)});
    p.setPen(Qt::NoPen);
    p.setBrush(palette::white(250));
    p.drawPolygon(play);
    return image;
}
