/*
 * Makes images with the screen's resolution and finds the bounds of what was drawn in them by
 * comparing each pixel with the background.
 */
#include "TestImage.h"

#include <QGuiApplication>
#include <QScreen>

namespace TestImage {

QImage atScreenResolution(const QSize &pixels, QImage::Format format, qreal ratio)
{
    QImage image(pixels, format);
    image.setDevicePixelRatio(ratio);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // An inch is 0.0254 m, so 96 dpi gives 3780 dots per metre.
        image.setDotsPerMeterX(qRound(screen->logicalDotsPerInchX() / 0.0254));
        image.setDotsPerMeterY(qRound(screen->logicalDotsPerInchY() / 0.0254));
    }
    return image;
}

QRect inkBox(const QImage &image, QRgb background)
{
    // These start outside the image on the opposite sides, so the first inked pixel sets all four.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == background)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace TestImage
