#ifndef TESTPNG_H
#define TESTPNG_H

#include <QByteArray>
#include <QImage>
#include <QRgba64>
#include <QSize>

#include <functional>

// PNG files assembled chunk by chunk, for the kinds no encoder writes, and the
// ones Qt's encoder writes.
namespace TestPng {

QByteArray signature();
QByteArray be32(quint32 value);
QByteArray chunk(const char *type, const QByteArray &data);
QByteArray header(QSize size, int depth, int colourType);

// A whole file: signature, header, the ancillary chunks as given, the
// scanlines (each led by its filter byte) in one IDAT chunk, and IEND.
QByteArray file(QSize size, int depth, int colourType, const QByteArray &scanlines,
                const QByteArray &ancillary = QByteArray());

// A 16-bit RGB picture; with a transparent colour (tRNS) when key is set.
QByteArray rgb16(QSize size, const std::function<QRgba64(int x, int y)> &pixel,
                 const QRgba64 *key = nullptr);

// A 16-bit RGB picture with a transparent colour, which a third of its
// pixels have.
QByteArray rgb16Keyed(QSize size);

// 57 bytes: a 1x1 picture's header, then a chunk of the given type that
// declares about 2 GB, of which 16 bytes are there.
QByteArray chunkDeclaring2GB(const char *type);

// A well-formed PNG header that declares width x height, with a token of data.
QByteArray pngDeclaring(quint32 width, quint32 height);

// The picture as Qt writes it. PNG at quality 100 is not compressed, so that
// pictures of one size make files of one size; -1 compresses as Qt does by
// default.
QByteArray encode(const QImage &image, const char *format = "PNG", int quality = 100);

// A picture of one colour, as a PNG file.
QByteArray filled(QSize size, QRgb colour, int quality = 100);

} // namespace TestPng

#endif // TESTPNG_H
