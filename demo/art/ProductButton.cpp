#include "ProductButton.h"

#include "Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// The launcher's caption starts 27 px down and, at desktop resolutions, fills
// the lower part down to the edge. So the button is a film-strip band on top
// of a light plate that carries the icon and the caption side by side.
constexpr qreal kBandHeight = 17;

struct Look
{
    QColor bandTop, bandBottom, plateTop, plateBottom, border, discTop, discBottom;
};

Look lookOf(ButtonState state)
{
    switch (state) {
    case ButtonState::Over:
        return {palette::amberLight(),    palette::amber(), QColor(0xff, 0xf8, 0xea),
                QColor(0xff, 0xdf, 0xa3), palette::amber(), QColor(0x2f, 0x5a, 0x96),
                palette::navy()};
    case ButtonState::Down:
        return {QColor(0x16, 0x2c, 0x4e), QColor(0x1c, 0x37, 0x60), QColor(0xc4, 0xcd, 0xda),
                QColor(0xe0, 0xe6, 0xee), QColor(0x5f, 0x72, 0x8e), palette::amber(),
                palette::amberDark()};
    case ButtonState::Disabled:
        return {QColor(0xa3, 0xa8, 0xb0), QColor(0x93, 0x98, 0xa0), QColor(0xdf, 0xe1, 0xe5),
                QColor(0xcc, 0xcf, 0xd4), QColor(0xa4, 0xa8, 0xaf), QColor(0xbc, 0xbf, 0xc5),
                QColor(0xa2, 0xa6, 0xad)};
    case ButtonState::Normal:
        break;
    }
    return {QColor(0x31, 0x5c, 0x97), QColor(0x22, 0x44, 0x75), palette::white(255),
            QColor(0xda, 0xe1, 0xeb), QColor(0x8c, 0x9e, 0xb8), QColor(0xff, 0xbf, 0x55),
            palette::amberDark()};
}

} // namespace

QImage ProductButton::render(int scale) const
{
    const Look look = lookOf(m_state);
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (scale != 1)
        p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);

    // The left corners lie outside the picture: the button grows out of the
    // window's edge like a tab.
    QPainterPath body;
    body.addRoundedRect(QRectF(-12, 0.5, kWidth - 0.5 + 12, kHeight - 1), 6, 6);

    QLinearGradient plate(0, kBandHeight, 0, kHeight);
    plate.setColorAt(0.0, look.plateTop);
    plate.setColorAt(1.0, look.plateBottom);
    p.fillPath(body, plate);

    QPainterPath band;
    band.addRect(QRectF(-12, 0, kWidth + 12, kBandHeight));
    QLinearGradient bandFill(0, 0, 0, kBandHeight);
    bandFill.setColorAt(0.0, look.bandTop);
    bandFill.setColorAt(1.0, look.bandBottom);
    p.fillPath(body.intersected(band), bandFill);
    p.fillRect(QRectF(0, kBandHeight, kWidth - 1, 1), QColor(0, 0, 0, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(palette::white(m_state == ButtonState::Over ? 150 : 95));
    for (qreal x = 5; x + 7 < kWidth - 6; x += 11)
        p.drawRoundedRect(QRectF(x, 6, 7, 5), 1.5, 1.5);

    if (m_state == ButtonState::Down) {
        // Pressed in: a shadow along the top of the plate.
        QLinearGradient inset(0, kBandHeight, 0, kBandHeight + 7);
        inset.setColorAt(0.0, QColor(0, 0, 0, 55));
        inset.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(0, kBandHeight, kWidth - 1, 7), inset);
    } else if (m_state != ButtonState::Disabled) {
        p.fillRect(QRectF(0, 1, kWidth - 10, 1), palette::white(70));
    }

    // The icon disc stands on the plate, left of the caption.
    const qreal shift = m_state == ButtonState::Down ? 1 : 0;
    const QPointF centre(22 + shift, 36.5 + shift);
    if (m_state == ButtonState::Over) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(247, 168, 53, 90));
        p.drawEllipse(centre, 15, 15);
    }
    QLinearGradient disc(centre - QPointF(0, 12), centre + QPointF(0, 12));
    disc.setColorAt(0.0, look.discTop);
    disc.setColorAt(1.0, look.discBottom);
    p.setPen(QPen(QColor(0, 0, 0, 45), 1));
    p.setBrush(disc);
    p.drawEllipse(centre, 12, 12);
    const QPolygonF play(
        {centre + QPointF(-3.5, -6), centre + QPointF(6.5, 0), centre + QPointF(-3.5, 6)});
    p.setPen(Qt::NoPen);
    p.setBrush(palette::white(m_state == ButtonState::Disabled ? 210 : 255));
    p.drawPolygon(play);

    p.setPen(QPen(look.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    return image;
}
