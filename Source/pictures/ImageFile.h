#ifndef IMAGEFILE_H
#define IMAGEFILE_H

#include <QByteArray>
#include <QImage>
#include <QString>

#include <future>

// Reads pictures from disk, the format taken from the file's contents.
// An instance remembers the bytes it decoded last, so that reading the same
// unchanged file again costs a read and a compare, not a decode.
class ImageFile
{
public:
    // No launcher picture comes near these; larger ones are refused rather
    // than allowed to exhaust memory.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    static constexpr qint64 kMaxPixels = 8192LL * 8192LL;

    // The picture in the file, or a null picture when it cannot be read.
    // Bytes equal to those of one of the last few calls, when file and
    // picture are small, are not decoded again.
    static QImage decode(const QString &path);

    // The file's bytes, or none when it cannot be read; and their picture,
    // decoded as decode() does, for a picture whose decoding can wait.
    static QByteArray read(const QString &path);
    static QImage decodeCached(const QByteArray &bytes);

    // As decode(), but skips decoding when the file's bytes are those of the
    // previous call.
    QImage load(const QString &path);

    // Reads and decodes the file on another thread meanwhile; the next load()
    // waits for it and decodes again only if the file has changed since.
    void prefetch(const QString &path);
    // Blocks until a prefetch under way has read and decoded its file; lets
    // a test change the file only after that.
    void waitForPrefetch() const;

private:
    struct Decoded
    {
        QByteArray bytes;
        QImage image;
    };

    static bool readBytes(const QString &path, QByteArray &bytes);
    static QImage decodeBytes(const QByteArray &bytes);

    QByteArray m_bytes;
    QImage m_image;
    std::future<Decoded> m_prefetched;
};

#endif // IMAGEFILE_H
