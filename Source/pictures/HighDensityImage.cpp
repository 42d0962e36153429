/*
 * Picks between a 1x picture and its denser twin, and scales the chosen one so that it covers the
 * same area on screen. read() fetches the bytes, decode() turns them into an image, and the twin
 * is accepted by comparing its proportions with the size sizeOf() finds for the 1x file.
 */
#include "HighDensityImage.h"

#include "ImageFile.h"
#include "SuiteLayout.h"

#include <QBuffer>
#include <QImageReader>
#include <QtMath>

QString HighDensityImage::densePath(const QString &path)
{
    const auto slash = path.lastIndexOf(QLatin1Char('/'));
    const auto dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot must follow at least one character of the file name: in "images/a.png" slash is 6
    // and dot 8, so the suffix goes before ".png"; in "images/.png" dot is 7 and the suffix goes
    // at the end.
    const auto at = dot > slash + 1 ? dot : path.size();
    return path.left(at) + QLatin1String(SuiteLayout::kDenseSuffix) + path.mid(at);
}

HighDensityImage::Bytes HighDensityImage::read(const QString &path, qreal devicePixelRatio)
{
    Bytes bytes;
    bytes.normal = ImageFile::read(path);
    if (wanted(devicePixelRatio))
        bytes.dense = ImageFile::read(densePath(path));
    return bytes;
}

QImage HighDensityImage::decode(const Bytes &bytes)
{
    if (bytes.dense.isEmpty())
        return ImageFile::decodeCached(bytes.normal);
    QImage dense = ImageFile::decodeCached(bytes.dense);
    if (dense.isNull())
        return ImageFile::decodeCached(bytes.normal);
    const QSize normalSize = sizeOf(bytes.normal);
    if (normalSize.isValid() && sameAspect(dense.size(), normalSize)) {
        // The ratio comes from the real widths: 199 pixels over a 1x width of 100 gives 1.99, so
        // logicalSize() still yields 100. Setting it detaches the image, leaving the copy kept by
        // decodeCached() unchanged.
        dense.setDevicePixelRatio(qreal(dense.width()) / normalSize.width());
        return dense;
    }
    if (normalSize.isValid()) {
        QImage normal = ImageFile::decodeCached(bytes.normal);
        if (!normal.isNull())
            return normal;
    }
    // No 1x picture to be had: the @2x one alone, at half its size.
    dense.setDevicePixelRatio(2);
    return dense;
}

bool HighDensityImage::suits(const QSize &denseSize, const QByteArray &normalBytes)
{
    const QSize normalSize = sizeOf(normalBytes);
    return !normalSize.isValid() || sameAspect(denseSize, normalSize);
}

QSize HighDensityImage::logicalSize(const QImage &image)
{
    const qreal ratio = image.devicePixelRatio();
    if (ratio == 1)
        return image.size();
    return QSize(qRound(image.width() / ratio), qRound(image.height() / ratio));
}

QSize HighDensityImage::sizeOf(const QByteArray &bytes)
{
    // The invalid size tells decode() and suits() that there is no 1x file to compare with.
    if (bytes.isEmpty())
        return QSize();
    // The header says the size; only a file without one is decoded for it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty())
        return size;
    return ImageFile::decodeCached(bytes).size();
}

bool HighDensityImage::sameAspect(const QSize &dense, const QSize &normal)
{
    if (dense.isEmpty() || normal.isEmpty())
        return false;
    // Scaled to the 1x width, the @2x picture has the 1x height, rounded, and
    // the other way round.
    const qreal height = qreal(dense.height()) * normal.width() / dense.width();
    // Both directions are needed for thin pictures: 150x2 against 100x1 gives height 1.33, which
    // rounds to a match, but width 75, which does not.
    const qreal width = qreal(dense.width()) * normal.height() / dense.height();
    return qRound(height) == normal.height() && qRound(width) == normal.width();
}
