#ifndef HIGHDENSITYIMAGE_H
#define HIGHDENSITYIMAGE_H

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Pictures for screens of high pixel density: beside images/<name>.png a suite
// may ship images/<name>@2x.png, drawn at twice the resolution. It is used only
// where the device pixel ratio is above 1, read and decoded as the 1x file is,
// and only while it has the 1x picture's aspect ratio; at ratio 1 it is never
// read.
class HighDensityImage
{
public:
    // The files of one picture as read: the 1x file and, for a screen of
    // high density only, the @2x file.
    struct Bytes
    {
        QByteArray normal;
        QByteArray dense;

        bool isEmpty() const { return normal.isEmpty() && dense.isEmpty(); }
    };

    static bool wanted(qreal devicePixelRatio) { return devicePixelRatio > 1; }

    // "dir/name@2x.png" for "dir/name.png".
    static QString densePath(const QString &path);

    static Bytes read(const QString &path, qreal devicePixelRatio);

    // The @2x picture when it decodes and suits the 1x file, its device pixel
    // ratio set so that it covers the 1x picture's size (half its own when
    // there is no 1x picture); else the 1x picture.
    static QImage decode(const Bytes &bytes);

    // Whether a @2x picture of this size may stand in for the 1x file's
    // picture: it has the same aspect ratio, to a pixel of the 1x picture,
    // or there is no 1x picture.
    static bool suits(const QSize &denseSize, const QByteArray &normalBytes);

    // The size a picture covers on screen, in device-independent pixels.
    static QSize logicalSize(const QImage &image);

private:
    static QSize sizeOf(const QByteArray &bytes);
    static bool sameAspect(const QSize &dense, const QSize &normal);
};

#endif // HIGHDENSITYIMAGE_H
