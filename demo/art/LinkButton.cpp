/*
 * Draws a pill-shaped button with a round badge and a white symbol. render() picks five colours
 * from the state, then paints the body, the shadow of a pressed button, the badge and finally the
 * glyph, each on top of the one before. The glyph is placed relative to the badge's centre, so
 * moving that centre moves both.
 */
#include "LinkButton.h"

#include "Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

void LinkButton::paintGlyph(QPainter &p, const QPointF &c) const
{
    p.setPen(Qt::NoPen);
    p.setBrush(palette::white(255));
    if (m_glyph == Glyph::Home) {
        // The roof's base lies 1 px below the top of the walls, so the two shapes overlap and no
        // seam shows. It is 17 px wide against 11 for the walls, which makes the eaves.
        const QPolygonF roof({c + QPointF(-8.5, 0), c + QPointF(0, -8), c + QPointF(8.5, 0)});
        p.drawPolygon(roof);
        QPainterPath house;
        house.addRect(QRectF(c.x() - 5.5, c.y() - 1, 11, 8));
        QPainterPath door;
        door.addRect(QRectF(c.x() - 1.5, c.y() + 2.5, 3, 4.5));
        // The door is cut out rather than painted, so the badge's own gradient shows through. Both
        // rectangles end 7 px below the centre, which leaves the door open at the bottom.
        p.drawPath(house.subtracted(door));
        return;
    }
    // A shopping cart: handle, basket and two wheels.
    p.setPen(QPen(palette::white(255), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The handle and frame are one open line, so they need a pen and no brush. The basket and
    // wheels after it are filled shapes and need the reverse.
    p.drawPolyline(QPolygonF(
        {c + QPointF(-9, -6), c + QPointF(-6, -6), c + QPointF(-3.5, 3.5), c + QPointF(6.5, 3.5)}));
    p.setPen(Qt::NoPen);
    p.setBrush(palette::white(255));
    p.drawPolygon(QPolygonF({c + QPointF(-5.2, -3.5), c + QPointF(8.5, -3.5), c + QPointF(6.5, 1.8),
                             c + QPointF(-3.8, 1.8)}));
    p.drawEllipse(c + QPointF(-2, 6.8), 1.8, 1.8);
    p.drawEllipse(c + QPointF(5, 6.8), 1.8, 1.8);
}

QImage LinkButton::render(int scale) const
{
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (scale != 1)
        p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);

    // These are the Normal colours. Each branch below replaces all five, so a new state must do
    // the same or it will mix in Normal ones.
    QColor top = palette::white(255), bottom(0xdc, 0xe3, 0xec), border(0x8c, 0x9e, 0xb8);
    QColor discTop(0xff, 0xbf, 0x55), discBottom = palette::amberDark();
    if (m_state == ButtonState::Over) {
        top = QColor(0xff, 0xf7, 0xe6);
        bottom = QColor(0xff, 0xd8, 0x8f);
        border = palette::amber();
        discTop = palette::amberLight();
        discBottom = palette::amber();
    } else if (m_state == ButtonState::Down) {
        // Darker above than below, the reverse of the Normal gradient, so the surface looks
        // hollow.
        top = QColor(0xc2, 0xcc, 0xda);
        bottom = QColor(0xe0, 0xe6, 0xee);
        border = QColor(0x5f, 0x72, 0x8e);
        discTop = palette::amber();
        discBottom = palette::amberDark();
    } else if (m_state == ButtonState::Disabled) {
        top = QColor(0xdc, 0xde, 0xe2);
        bottom = QColor(0xc9, 0xcc, 0xd1);
        border = QColor(0xa4, 0xa8, 0xaf);
        discTop = QColor(0xb4, 0xb7, 0xbd);
        discBottom = QColor(0x9a, 0x9e, 0xa5);
    }

    // The half-pixel inset puts the 1 px border on whole pixels at scale 1, which keeps it sharp
    // and inside the image. The pill is 118 x 39, and a radius of 19.5 makes its ends full half
    // circles.
    const QRectF pill(0.5, 0.5, kWidth - 1, kHeight - 1);
    const qreal radius = pill.height() / 2;
    QLinearGradient fill(0, 0, 0, kHeight);
    fill.setColorAt(0.0, top);
    fill.setColorAt(1.0, bottom);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(pill, radius, radius);

    if (m_state == ButtonState::Down) {
        QPainterPath body;
        body.addRoundedRect(pill, radius, radius);
        // The gradient is fully transparent from 7 px down, so filling the whole body darkens just
        // its top, and the path keeps the shadow inside the rounded ends.
        QLinearGradient inset(0, 0, 0, 7);
        inset.setColorAt(0.0, QColor(0, 0, 0, 60));
        inset.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.fillPath(body, inset);
    }

    const qreal shift = m_state == ButtonState::Down ? 1 : 0;
    // With radius 14 the badge covers x 5.5 to 33.5, or 6.5 to 34.5 when pressed, which stays left
    // of the caption at x 40. The gradient below is built from the same centre, so its shading
    // moves along.
    const QPointF centre(19.5 + shift, 20 + shift);
    QLinearGradient disc(centre - QPointF(0, 14), centre + QPointF(0, 14));
    disc.setColorAt(0.0, discTop);
    disc.setColorAt(1.0, discBottom);
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.setBrush(disc);
    p.drawEllipse(centre, 14, 14);
    paintGlyph(p, centre);
    return image;
}
