/*
 * Walks the chunks of a PNG held in memory, without decompressing or checking CRCs. The
 * constructor does the walk once and records what it finds, which the accessors then report;
 * withoutTransparency() walks the stored bytes again to copy them. Both walks start after the
 * signature and stop at IEND or when fewer than eight bytes remain.
 */
#include "PngChunks.h"

#include <QtEndian>

#include <cstring>

namespace {

const char kSignature[] = "\x89PNG\r\n\x1a\n";
// The array also holds the literal's terminating zero, so its sizeof would be one too many.
constexpr int kSignatureSize = 8;
// Length and type before a chunk's data, CRC after it.
constexpr qint64 kHeaderSize = 8;
constexpr qint64 kFrameSize = 12;

quint32 be32At(const QByteArray &bytes, qint64 pos)
{
    return qFromBigEndian<quint32>(bytes.constData() + pos);
}

bool typeAt(const QByteArray &bytes, qint64 pos, const char *type)
{
    return std::memcmp(bytes.constData() + pos + 4, type, 4) == 0;
}

quint16 be16At(const QByteArray &bytes, qint64 pos)
{
    return qFromBigEndian<quint16>(bytes.constData() + pos);
}

} // namespace

PngChunks::PngChunks(const QByteArray &bytes) : m_bytes(bytes)
{
    m_isPng = bytes.size() >= kSignatureSize &&
              std::memcmp(bytes.constData(), kSignature, kSignatureSize) == 0;
    if (!m_isPng)
        return;
    const qint64 size = bytes.size();
    bool rgb16 = false;
    bool seenData = false;
    qint64 pos = kSignatureSize;
    // A file cut inside a chunk header is left to the decoder, which stops
    // at once: it declares nothing.
    while (size - pos >= kHeaderSize && !typeAt(bytes, pos, "IEND")) {
        const qint64 length = be32At(bytes, pos);
        // Length is unsigned 32-bit held in 64 bits, so a huge value neither turns negative nor
        // overflows. With 30 bytes in all and pos 8, a chunk has room for 10 bytes of data, so a
        // length of 13 fails here.
        if (length > size - pos - kFrameSize) {
            m_framingFits = false;
            return;
        }
        const qint64 data = pos + kHeaderSize;
        if (pos == kSignatureSize && typeAt(bytes, pos, "IHDR") && length == 13) {
            const char depth = bytes.at(data + 8), colourType = bytes.at(data + 9);
            rgb16 = depth == 16 && colourType == 2;
        } else if (typeAt(bytes, pos, "IDAT")) {
            seenData = true;
        } else if (rgb16 && !seenData && !m_hasRgb16Key && typeAt(bytes, pos, "tRNS") &&
                   length == 6) {
            // As libpng takes it: the first well-formed one before the data.
            m_hasRgb16Key = true;
            m_rgb16Key = QRgba64::fromRgba64(be16At(bytes, data), be16At(bytes, data + 2),
                                             be16At(bytes, data + 4), 0xffff);
        }
        // Skips data and CRC: an IHDR at 8 with length 13 has its data at 16, and the next chunk
        // starts at 33.
        pos = data + length + 4;
    }
}

QByteArray PngChunks::withoutTransparency() const
{
    if (!m_isPng)
        return m_bytes;
    QByteArray out;
    out.reserve(m_bytes.size());
    out.append(m_bytes.constData(), kSignatureSize);
    const qint64 size = m_bytes.size();
    qint64 pos = kSignatureSize;
    while (size - pos >= kHeaderSize && !typeAt(m_bytes, pos, "IEND")) {
        const qint64 length = be32At(m_bytes, pos);
        // Clamped because this walk does not consult framingFits(): a chunk that claims too much
        // is copied up to the end of the file.
        const qint64 end = qMin(size, pos + kFrameSize + length);
        if (!typeAt(m_bytes, pos, "tRNS"))
            out.append(m_bytes.constData() + pos, static_cast<int>(end - pos));
        pos = end;
    }
    // Copies IEND with whatever follows it, or the few bytes of a cut header. The other chunks
    // keep their CRCs, since each covers its own chunk alone.
    out.append(m_bytes.constData() + pos, static_cast<int>(size - pos));
    return out;
}
