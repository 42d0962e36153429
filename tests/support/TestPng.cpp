/*
 * Builds PNG files as byte arrays: chunk() frames data with its length and checksum, and file()
 * joins the chunks into a picture. The functions for damaged or oversized files use the same parts
 * but declare sizes that their data does not bear out. encode() and filled() leave the writing to
 * Qt instead.
 */
#include "TestPng.h"

#include <QBuffer>
#include <QtEndian>

namespace {

// The CRC-32 that PNG asks for, taken bit by bit from the lowest. The subtraction turns the low
// bit into a mask, all ones or zero, so the polynomial is applied only when that bit is set.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray be16(quint16 value)
{
    QByteArray out(2, '\0');
    qToBigEndian(value, out.data());
    return out;
}

} // namespace

namespace TestPng {

QByteArray signature()
{
    return QByteArray::fromHex("89504e470d0a1a0a");
}

QByteArray be32(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray body = QByteArray(type) + data;
    // The checksum covers the type and the data but not the length.
    return be32(quint32(data.size())) + body + be32(crc32(body));
}

QByteArray header(QSize size, int depth, int colourType)
{
    QByteArray ihdr = be32(quint32(size.width())) + be32(quint32(size.height()));
    ihdr += char(depth);
    ihdr += char(colourType);
    ihdr += QByteArray(3, '\0'); // deflate, adaptive filtering, no interlace
    return chunk("IHDR", ihdr);
}

QByteArray file(QSize size, int depth, int colourType, const QByteArray &scanlines,
                const QByteArray &ancillary)
{
    // qCompress puts the length before a zlib stream.
    const QByteArray zlib = qCompress(scanlines, 1).mid(4);
    // The ancillary chunks go before IDAT, where tRNS has to stand.
    return signature() + header(size, depth, colourType) + ancillary + chunk("IDAT", zlib) +
           chunk("IEND", QByteArray());
}

QByteArray rgb16(QSize size, const std::function<QRgba64(int, int)> &pixel, const QRgba64 *key)
{
    QByteArray scanlines;
    for (int y = 0; y < size.height(); ++y) {
        // Filter type 0, so the samples follow as they are: a row of two pixels takes 1 + 2 * 6 =
        // 13 bytes.
        scanlines += '\0';
        for (int x = 0; x < size.width(); ++x) {
            const QRgba64 p = pixel(x, y);
            scanlines += be16(p.red()) + be16(p.green()) + be16(p.blue());
        }
    }
    const QByteArray trns =
        key ? chunk("tRNS", be16(key->red()) + be16(key->green()) + be16(key->blue()))
            : QByteArray();
    return file(size, 16, 2, scanlines, trns);
}

QByteArray rgb16Keyed(QSize size)
{
    const QRgba64 key = QRgba64::fromRgba64(0x1234, 0x5678, 0x9abc, 0xffff);
    return rgb16(
        size,
        [&](int x, int y) {
            // The sum is divisible by 3 at (0,0) and (1,2), which get the key. The other pixels
            // have blue 0xffff, not the key's 0x9abc, so none of them matches it by chance.
            return (x + y) % 3
                       ? QRgba64::fromRgba64(quint16(x * 0x1d3), quint16(y * 0x3f1), 0xffff, 0xffff)
                       : key;
        },
        &key);
}

QByteArray chunkDeclaring2GB(const char *type)
{
    // The size is given because the text holds a zero byte, at which it would otherwise end.
    return signature() + header(QSize(1, 1), 8, 2) + be32(0x7ffffff0u) + type +
           QByteArray("Comment\0abcdefgh", 16);
}

QByteArray pngDeclaring(quint32 width, quint32 height)
{
    // A width above the range of int turns negative here, and header() casts it back to the same
    // 32 bits.
    return signature() + header(QSize(int(width), int(height)), 8, 2) +
           chunk("IDAT", QByteArray::fromHex("789c636000000000010001")) +
           chunk("IEND", QByteArray());
}

QByteArray encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QByteArray filled(QSize size, QRgb colour, int quality)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return encode(image, "PNG", quality);
}

} // namespace TestPng
