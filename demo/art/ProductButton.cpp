#include "ProductButton.h"

#include "Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

struct Look
{
    QColor top, bottom, border, iconTop, iconBottom, glyph;
};

Look lookOf(ButtonState state)
{
    switch (state) {
    case ButtonState::Over:
        return {QColor(0xff, 0xf7, 0xe6), QColor(0xff, 0xd8, 0x8f), palette::amber(),
                palette::amberLight(),    palette::amber(),         palette::white(255)};
    case ButtonState::Down:
        return {QColor(0xc6, 0xcf, 0xdc), QColor(0xe2, 0xe7, 0xee), QColor(0x6f, 0x81, 0x9b),
                palette::amber(),         palette::amberDark(),     palette::white(235)};
    case ButtonState::Disabled:
        return {QColor(0xdc, 0xde, 0xe2), QColor(0xc9, 0xcc, 0xd1), QColor(0xa4, 0xa8, 0xaf),
                QColor(0xb4, 0xb7, 0xbd), QColor(0x9a, 0x9e, 0xa5), palette::white(200)};
    case ButtonState::Normal:
        break;
    }
    return {palette::white(255),      QColor(0xd9, 0xe0, 0xea), QColor(0x9c, 0xad, 0xc4),
            QColor(0xff, 0xbf, 0x55), palette::amberDark(),     palette::white(255)};
}

} // namespace

QImage ProductButton::render() const
{
    const Look look = lookOf(m_state);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The left corners lie outside the picture: the button grows out of the
    // window's edge like a tab.
    QPainterPath body;
    body.addRoundedRect(QRectF(-12, 0.5, kWidth - 0.5 + 12, kHeight - 1), 10, 10);

    QLinearGradient fill(0, 0, 0, kHeight);
    fill.setColorAt(0.0, look.top);
    fill.setColorAt(1.0, look.bottom);
    p.fillPath(body, fill);

    if (m_state == ButtonState::Down) {
        // Pressed in: a shadow along the top edge.
        QLinearGradient inset(0, 0, 0, 8);
        inset.setColorAt(0.0, QColor(0, 0, 0, 60));
        inset.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.fillPath(body, inset);
    } else if (m_state != ButtonState::Disabled) {
        p.setPen(QPen(palette::white(200), 1));
        p.drawLine(QPointF(0, 1.5), QPointF(kWidth - 10, 1.5));
    }

    // Icon disc in the area left of the text.
    const qreal shift = m_state == ButtonState::Down ? 1 : 0;
    const QPointF centre(22 + shift, 25.5 + shift);
    if (m_state == ButtonState::Over) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(247, 168, 53, 70));
        p.drawEllipse(centre, 18, 18);
    }
    QLinearGradient disc(centre - QPointF(0, 14), centre + QPointF(0, 14));
    disc.setColorAt(0.0, look.iconTop);
    disc.setColorAt(1.0, look.iconBottom);
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.setBrush(disc);
    p.drawEllipse(centre, 14, 14);
    const QPolygonF play(
        {centre + QPointF(-4, -7), centre + QPointF(7.5, 0), centre + QPointF(-4, 7)});
    p.setPen(Qt::NoPen);
    p.setBrush(look.glyph);
    p.drawPolygon(play);

    p.setPen(QPen(look.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    return image;
}
