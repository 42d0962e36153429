#include "ImageFile.h"

#include <QBuffer>
#include <QImageReader>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// No launcher picture comes near these; larger ones are refused rather than
// allowed to exhaust memory.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxPixels = 8192LL * 8192LL;

// Decodes that decode() remembers (GUI thread only), and the largest file it
// remembers one for: enough for the buttons' pictures, little memory held.
constexpr int kRecentDecodes = 4;
constexpr int kMaxRecentBytes = 1024 * 1024;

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

} // namespace

bool ImageFile::readBytes(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    const QByteArray name = path.toUtf8();
    // Non-blocking, and only regular files: a FIFO or device must not stall painting.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
              st.st_size <= kMaxFileBytes;
    if (ok) {
        bytes.resize(static_cast<int>(st.st_size));
        qint64 total = 0;
        while (total < bytes.size()) {
            const ssize_t n =
                ::read(fd, bytes.data() + total, static_cast<size_t>(bytes.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            total += n;
        }
        // A file that shrank meanwhile is decoded as far as it goes.
        bytes.truncate(static_cast<int>(total));
        ok = total > 0;
    }
    ::close(fd);
    return ok;
}

QImage ImageFile::decodeBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        return QImage();
    QImage image = reader.read();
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
    if (bytes.size() <= kMaxRecentBytes) {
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
