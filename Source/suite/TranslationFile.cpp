#include "TranslationFile.h"

#include <QtEndian>

#include <cstring>
#include <vector>

// What is checked is what QTranslator reads (qtbase's qtranslator.cpp): it
// walks the sections and checks that each fits in the file, but takes every
// offset and length inside them on trust when it looks a text up.

namespace {

const unsigned char kMagic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                  0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};

enum Section : unsigned char
{
    Contexts = 0x2f,
    Hashes = 0x42,
    Messages = 0x69,
    NumerusRules = 0x88,
    Dependencies = 0x96,
    Language = 0xa7
};

// The fields of a message that Qt reads; at any other it stops.
enum Field : unsigned char
{
    End = 1,
    Translation = 3,
    Obsolete1 = 5,
    SourceText = 6,
    Context = 7,
    Comment = 8
};

struct Span
{
    const uchar *data = nullptr;
    quint32 size = 0;
};

quint32 read32(const uchar *p)
{
    return qFromBigEndian<quint32>(p);
}

quint16 read16(const uchar *p)
{
    return qFromBigEndian<quint16>(p);
}

QString sectionName(unsigned char tag)
{
    switch (tag) {
    case Contexts:
        return QStringLiteral("contexts");
    case Hashes:
        return QStringLiteral("hashes");
    case Messages:
        return QStringLiteral("messages");
    case NumerusRules:
        return QStringLiteral("plural rules");
    case Dependencies:
        return QStringLiteral("dependencies");
    case Language:
        return QStringLiteral("language");
    default:
        return QStringLiteral("0x%1").arg(uint(tag), 2, 16, QLatin1Char('0'));
    }
}

const qint64 kEnd = -1;
const qint64 kBad = -2;

// Walks through a section that only ever move forward: from a message's first
// field to its end, along a chain of context names. Each position's verdict
// is kept, so that a file whose walks share their bytes is not read again and
// again: the checking stays linear in the section's size.
class Walks
{
public:
    explicit Walks(quint32 size) : m_state(size, Unknown) {}

    // step(p), for p inside the section, gives the position after the item
    // at p (inside the section too), kEnd at the walk's end or kBad.
    template <class Step> bool endsWell(quint32 start, const Step &step)
    {
        m_path.clear();
        State verdict = Bad;
        qint64 p = start;
        for (;;) {
            if (m_state[std::size_t(p)] != Unknown) {
                verdict = State(m_state[std::size_t(p)]);
                break;
            }
            m_path.push_back(quint32(p));
            const qint64 next = step(quint32(p));
            if (next == kEnd || next == kBad) {
                verdict = next == kEnd ? Good : Bad;
                break;
            }
            p = next;
        }
        for (quint32 q : m_path)
            m_state[q] = verdict;
        return verdict == Good;
    }

private:
    enum State : unsigned char
    {
        Unknown,
        Good,
        Bad
    };
    std::vector<unsigned char> m_state;
    std::vector<quint32> m_path;
};

bool fail(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

// Qt reads a chain of names from each bucket's offset until a zero length,
// after dividing the context's hash by the number of buckets.
bool checkContexts(const Span &contexts, QString *why)
{
    if (!contexts.size)
        return true;
    if (contexts.size < 2)
        return fail(why, QStringLiteral("the contexts section is cut short"));
    const quint32 buckets = read16(contexts.data);
    const quint32 names = 2 + 2 * buckets;
    if (!buckets || names > contexts.size)
        return fail(why, QStringLiteral("the contexts section's table is empty or runs past it"));
    QString reason = QStringLiteral("a context name runs past the end of the contexts section");
    const auto step = [&contexts](quint32 p) -> qint64 {
        const quint32 length = contexts.data[p];
        if (!length)
            return kEnd;
        const qint64 next = qint64(p) + 1 + length;
        return next < contexts.size ? next : kBad;
    };
    Walks walks(contexts.size);
    for (quint32 bucket = 0; bucket < buckets; ++bucket) {
        const quint32 offset = read16(contexts.data + 2 + 2 * bucket);
        if (!offset)
            continue;
        const quint32 start = names + 2 * offset;
        if (start >= contexts.size || !walks.endsWell(start, step))
            return fail(why, reason);
    }
    return true;
}

// Qt reads a message from each offset in the hash table: fields of a tag and
// a length, up to an End, none of them checked against the section's end.
bool checkMessages(const Span &hashes, const Span &messages, QString *why)
{
    if (hashes.size % 8)
        return fail(why, QStringLiteral("the hashes section's length is not a whole number of "
                                        "entries"));
    QString reason = QStringLiteral("a message runs past the end of the messages section");
    const auto step = [&messages, &reason](quint32 p) -> qint64 {
        const quint32 rest = messages.size - p - 1;
        switch (messages.data[p]) {
        case End:
            return kEnd;
        case Obsolete1:
            return rest > 4 ? qint64(p) + 5 : kBad;
        case Translation:
        case SourceText:
        case Context:
        case Comment: {
            if (rest <= 4)
                return kBad;
            // The next field's tag must be inside too: Qt reads it, and after
            // an empty comment reads its first byte as the comment's.
            const quint32 length = read32(messages.data + p + 1);
            return length < rest - 4 ? qint64(p) + 5 + length : kBad;
        }
        default:
            reason = QStringLiteral("a message has a field of a kind Qt does not read (%1)")
                         .arg(int(messages.data[p]));
            return kBad;
        }
    };
    Walks walks(messages.size);
    for (quint32 entry = 0; entry < hashes.size; entry += 8) {
        const quint32 offset = read32(hashes.data + entry + 4);
        if (offset >= messages.size)
            return fail(why, QStringLiteral("the hashes section points past the messages "
                                            "section"));
        if (!walks.endsWell(offset, step))
            return fail(why, reason);
    }
    return true;
}

} // namespace

bool TranslationFile::check(const QByteArray &data, QString *why)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const quint64 size = quint64(data.size());
    if (size < sizeof kMagic || std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
        return fail(why, QStringLiteral("it does not begin as a Qt translation (.qm) does"));
    Span contexts;
    Span hashes;
    Span messages;
    // As Qt walks them: a later section of a kind replaces an earlier one, and
    // the walk stops at a zero tag or length, or fewer than six bytes from the end.
    for (quint64 at = sizeof kMagic; size - at > 5;) {
        const unsigned char tag = bytes[at];
        const quint32 length = read32(bytes + at + 1);
        at += 5;
        if (!tag || !length)
            break;
        if (length > size - at)
            return fail(why, QStringLiteral("the %1 section runs past the end of the file")
                                 .arg(sectionName(tag)));
        const Span span{bytes + at, length};
        if (tag == Contexts)
            contexts = span;
        else if (tag == Hashes)
            hashes = span;
        else if (tag == Messages)
            messages = span;
        else if (tag == Dependencies)
            return fail(why, QStringLiteral("it has a dependencies section: Qt would load the "
                                            "translation files it names along with it"));
        at += length;
    }
    return checkContexts(contexts, why) && checkMessages(hashes, messages, why);
}
