#ifndef TESTIMAGE_H
#define TESTIMAGE_H

#include <QImage>
#include <QRect>
#include <QSize>

// Pictures to paint into as the window paints on the screen, and where a
// drawing left its ink.
namespace TestImage {

// An unfilled image of `pixels` device pixels at the device pixel ratio given
// and the screen's logical resolution, so that a font in points comes out as
// on the screen: Qt 5 gives a new image 72 dpi.
QImage atScreenResolution(const QSize &pixels, QImage::Format format, qreal ratio = 1);

// The smallest rectangle that holds every pixel other than `background`
// (transparent by default); null when there is none.
QRect inkBox(const QImage &image, QRgb background = qRgba(0, 0, 0, 0));

} // namespace TestImage

#endif // TESTIMAGE_H
