#ifndef PNGCHUNKS_H
#define PNGCHUNKS_H

#include <QByteArray>
#include <QRgba64>

// What the chunk headers of a PNG file say, found by walking them up to IEND
// without decoding anything: whether the file can be what it claims to be,
// and the one fact that decoding needs to avoid a fault in Qt's PNG reader.
class PngChunks
{
public:
    // Walks bytes that begin with the PNG signature; other bytes are no PNG.
    explicit PngChunks(const QByteArray &bytes);

    bool isPng() const { return m_isPng; }

    // False when a chunk before IEND declares more bytes than the file holds:
    // decoders allocate what such a chunk declares before finding it missing.
    bool framingFits() const { return m_framingFits; }

    // Whether the picture is 16-bit RGB with a transparent colour (tRNS),
    // which Qt 5.15 and 6.4 decode into rows they leave partly unwritten;
    // and that colour, as 16-bit samples.
    bool hasRgb16Key() const { return m_hasRgb16Key; }
    QRgba64 rgb16Key() const { return m_rgb16Key; }

    // The file without its tRNS chunks.
    QByteArray withoutTransparency() const;

private:
    QByteArray m_bytes;
    bool m_isPng = false;
    bool m_framingFits = true;
    bool m_hasRgb16Key = false;
    QRgba64 m_rgb16Key = QRgba64::fromRgba64(0);
};

#endif // PNGCHUNKS_H
