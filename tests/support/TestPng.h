#ifndef TESTPNG_H
#define TESTPNG_H

#include <QByteArray>
#include <QRgba64>
#include <QSize>

#include <functional>

// PNG files assembled chunk by chunk, for the kinds no encoder writes.
class TestPng
{
public:
    static QByteArray signature();
    static QByteArray be32(quint32 value);
    static QByteArray chunk(const char *type, const QByteArray &data);
    static QByteArray header(QSize size, int depth, int colourType);

    // A whole file: signature, header, the ancillary chunks as given, the
    // scanlines (each led by its filter byte) in one IDAT chunk, and IEND.
    static QByteArray file(QSize size, int depth, int colourType, const QByteArray &scanlines,
                           const QByteArray &ancillary = QByteArray());

    // A 16-bit RGB picture; with a transparent colour (tRNS) when key is set.
    static QByteArray rgb16(QSize size, const std::function<QRgba64(int x, int y)> &pixel,
                            const QRgba64 *key = nullptr);

    // A 16-bit RGB picture with a transparent colour, which a third of its
    // pixels have.
    static QByteArray rgb16Keyed(QSize size);

    // 57 bytes: a 1x1 picture's header, then a chunk of the given type that
    // declares about 2 GB, of which 16 bytes are there.
    static QByteArray chunkDeclaring2GB(const char *type);
};

#endif // TESTPNG_H
