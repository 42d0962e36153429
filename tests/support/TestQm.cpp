/*
 * Damages a sound .qm file at one chosen place, or builds a small one from nothing. broken() first
 * finds the source text and the two sections it may change, then overwrites bytes at offsets
 * counted from them.
 */
#include "TestQm.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace {

const char kMagic[] = "\x3c\xb8\x64\x18\xca\xef\x9c\x95\xcd\x21\x1c\xbf\x60\xa1\xbd\xdd";
const char kHashes = 0x42;
const char kMessages = 0x69;
const char kDependencies = char(0x96);

QByteArray be32(quint32 n)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(n, bytes.data());
    return bytes;
}

// Where the section of tag begins its data; -1 when there is none.
int sectionAt(const QByteArray &qm, char tag, quint32 &length)
{
    // Sections follow the 16 bytes of magic, each a tag byte and a four-byte length before its
    // data, hence the 5.
    for (int at = 16; at + 5 <= qm.size(); at += 5 + int(length)) {
        length = qFromBigEndian<quint32>(qm.constData() + at + 1);
        if (qm.at(at) == tag)
            return at + 5;
    }
    return -1;
}

// Where the source text "Homepage" is written: its tag, length, text.
int homepageSourceAt(const QByteArray &qm)
{
    return int(qm.indexOf(QByteArray("\x06") + be32(8) + "Homepage"));
}

} // namespace

QByteArray TestQm::broken(const QByteArray &qm, const QString &fault)
{
    QByteArray bytes = qm;
    quint32 length = 0;
    const int source = homepageSourceAt(bytes);
    const int messages = sectionAt(bytes, kMessages, length);
    // The next call overwrites length, so the messages' length is kept first.
    const quint32 messagesLength = length;
    const int hashes = sectionAt(bytes, kHashes, length);
    if (source < 0 || messages < 0 || hashes < 0)
        return QByteArray();
    if (fault == QLatin1String("message length")) {
        bytes.replace(source + 1, 4, be32(0x7fffffff));
    } else if (fault == QLatin1String("hash offset")) {
        // An entry is a four-byte hash and then a four-byte offset; this replaces the first
        // entry's offset.
        bytes.replace(hashes + 4, 4, be32(messagesLength + 16));
    } else if (fault == QLatin1String("truncated")) {
        // Only the tag byte of the source text stays. With messages at 100 and source at 150, the
        // file ends at 151 and the length becomes 51.
        bytes.truncate(source + 1);
        bytes.replace(messages - 4, 4, be32(quint32(bytes.size() - messages)));
    } else {
        return QByteArray();
    }
    return bytes;
}

QByteArray TestQm::dependingOn(const QString &file)
{
    QByteArray names;
    QDataStream stream(&names, QIODevice::WriteOnly);
    stream << file;
    // The 16 leaves out the literal's closing zero byte.
    return QByteArray(kMagic, 16) + kDependencies + be32(quint32(names.size())) + names;
}
