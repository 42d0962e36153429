#include "ImageFile.h"

#include "PngChunks.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// Decodes that decode() remembers (GUI thread only), and the most memory one
// of them may hold, file and picture together: enough for the buttons'
// pictures, little memory held for the life of the process.
constexpr int kRecentDecodes = 4;
constexpr qint64 kMaxRecentBytes = 1024 * 1024;

bool isOpaque(const QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QRgb alpha = 0xff000000u;
        for (int x = 0; x < width; ++x)
            alpha &= line[x];
        if ((alpha & 0xff000000u) != 0xff000000u)
            return false;
    }
    return true;
}

QImage readImage(const QByteArray &bytes, bool bPng)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A PNG goes straight to Qt's own decoder, which its contents would pick
    // anyway: guessing the format first loads every image format plugin (and
    // libjpeg and the rest) to ask each of them.
    if (bPng) {
        reader.setFormat(QByteArrayLiteral("png"));
        reader.setAutoDetectImageFormat(false);
    }
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > ImageFile::kMaxPixels)
        return QImage();
    return reader.read();
}

// Makes the pixels of the transparent colour transparent, as a PNG decoder
// does, comparing all 16 bits of each sample.
void applyKey(QImage &image, QRgba64 key)
{
    if (image.isNull())
        return;
    image.convertTo(QImage::Format_RGBA64);
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgba64 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgba64 &pixel = line[x];
            if (pixel.red() == key.red() && pixel.green() == key.green() &&
                pixel.blue() == key.blue())
                pixel.setAlpha(0);
        }
    }
}

} // namespace

bool ImageFile::readBytes(const QString &path, QByteArray &bytes)
{
    // Only regular files, never blocking: a FIFO or device must not stall painting.
    return RegularFile::read(path.toUtf8().constData(), std::size_t(kMaxFileBytes), bytes) ==
               RegularFile::Status::Read &&
           !bytes.isEmpty();
}

QImage ImageFile::decodeBytes(const QByteArray &bytes)
{
    const PngChunks png(bytes);
    if (png.isPng() && !png.framingFits())
        return QImage();
    QImage image;
    if (png.hasRgb16Key()) {
        // Without its tRNS chunk Qt decodes such a picture fully; the
        // transparent colour is applied afterwards.
        image = readImage(png.withoutTransparency(), true);
        applyKey(image, png.rgb16Key());
    } else {
        image = readImage(bytes, png.isPng());
    }
    if (image.format() == QImage::Format_ARGB32) {
        // Painting blends premultiplied pixels: converting once here, exactly
        // as painting would, spares every paint a conversion of the whole
        // picture. A picture without transparent pixels has the same bits as
        // an opaque one, which painting copies instead of blending (as QPixmap
        // does for such pictures).
        if (isOpaque(image))
            image.reinterpretAsFormat(QImage::Format_RGB32);
        else
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    return image;
}

QImage ImageFile::decode(const QString &path)
{
    return decodeCached(read(path));
}

QByteArray ImageFile::read(const QString &path)
{
    QByteArray bytes;
    readBytes(path, bytes);
    return bytes;
}

QImage ImageFile::decodeCached(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QImage();
    // The two product buttons load the same pictures: the recent decodes are
    // kept by their bytes, so that a file read twice is decoded once.
    static QByteArray recentBytes[kRecentDecodes];
    static QImage recentImages[kRecentDecodes];
    static int nNext = 0;
    for (int i = 0; i < kRecentDecodes; ++i) {
        if (recentBytes[i] == bytes)
            return recentImages[i];
    }
    QImage image = decodeBytes(bytes);
    if (bytes.size() + image.sizeInBytes() <= kMaxRecentBytes) {
        recentBytes[nNext] = bytes;
        recentImages[nNext] = image;
        nNext = (nNext + 1) % kRecentDecodes;
    }
    return image;
}

void ImageFile::prefetch(const QString &path)
{
    if (m_prefetched.valid())
        return;
    try {
        m_prefetched = std::async(std::launch::async, [path]() {
            Decoded decoded;
            try {
                if (readBytes(path, decoded.bytes))
                    decoded.image = decodeBytes(decoded.bytes);
            } catch (...) {
                // Out of memory: load() tries again on its own.
                decoded = Decoded();
            }
            return decoded;
        });
    } catch (...) {
        // No thread or no memory to be had: load() decodes the file itself.
    }
}

void ImageFile::waitForPrefetch() const
{
    if (m_prefetched.valid())
        m_prefetched.wait();
}

QImage ImageFile::load(const QString &path)
{
    if (m_prefetched.valid()) {
        Decoded decoded = m_prefetched.get();
        m_bytes = decoded.bytes;
        m_image = decoded.image;
    }
    QByteArray bytes;
    if (!readBytes(path, bytes)) {
        m_bytes.clear();
        m_image = QImage();
        return m_image;
    }
    if (bytes != m_bytes) {
        m_image = decodeBytes(bytes);
        m_bytes = bytes;
    }
    return m_image;
}
