#include "DescriptionLines.h"

#include <QRect>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace {

// An item's number: a digit and its dot, "1." or in full-width form "１．".
enum class ItemNumber
{
    None,
    Plain,
    FullWidth,
};

ItemNumber itemNumberAt(const QString &str, int i)
{
    if (i < 0 || i + 1 >= str.size() || !str.at(i).isDigit())
        return ItemNumber::None;
    if (str.at(i + 1) == QLatin1Char('.'))
        return ItemNumber::Plain;
    return str.at(i + 1) == QChar(0xFF0E) ? ItemNumber::FullWidth : ItemNumber::None;
}

// Whether Unicode allows a line break inside str's part from nFrom to nTo,
// at neither end.
bool allowsBreakWithin(const QString &str, int nFrom, int nTo)
{
    const QString part = str.mid(nFrom, nTo - nFrom);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, part);
    for (qsizetype k = finder.toNextBoundary(); k > 0 && k < part.size();
         k = finder.toNextBoundary()) {
        if (finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity)
            return true;
    }
    return false;
}

// Whether c belongs to a script that does not separate its words by spaces,
// so that a line may break between its characters.
bool isWordlessScript(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
    case QChar::Script_Yi:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
        return true;
    default:
        return false;
    }
}

// Whether Unicode allows a line break inside str's part from nFrom to nTo
// (at neither end) beside a character of such a script: a line that broke
// at a space before that part ended early.
bool allowsWordlessBreakWithin(const QString &str, int nFrom, int nTo)
{
    const QString part = str.mid(nFrom, nTo - nFrom);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, part);
    for (qsizetype k = finder.toNextBoundary(); k > 0 && k < part.size();
         k = finder.toNextBoundary()) {
        if ((finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity) &&
            (isWordlessScript(part.at(k - 1)) || isWordlessScript(part.at(k))))
            return true;
    }
    return false;
}

// The classic rule: characters measured one by one, breaks before a space or
// ".", and an item's digit left unmeasured. Returns false when it had to break
// a line inside a word where Unicode allows a better place, or at a space
// where a script without spaces allowed a later one, which the shaped rule
// finds; a word with no such place is cut as the classic rule cuts it.
bool classicBreak(QString &str, const QFontMetrics &fontMetrics, int w)
{
    const auto charAt = [&str](int pos) { return pos < str.size() ? str.at(pos) : QChar(); };
    bool bBrokeInsideWord = false;
    int nCurrentWidth = 0;
    int i = 0;
    // First character of the line being measured; a break must fall after it
    // to shorten the line.
    int nRunStart = 0;
    while (!charAt(i).isNull()) {
        if (i != 0 && itemNumberAt(str, i) == ItemNumber::Plain) {
            // A numbered item starts a new paragraph; its "." begins the new line.
            str.insert(i, QStringLiteral("\n\n"));
            nCurrentWidth = 0;
            i += 3;
            nRunStart = i;
            continue;
        }
        nCurrentWidth += fontMetrics.horizontalAdvance(str.at(i));
        if (nCurrentWidth <= w) {
            ++i;
            continue;
        }
        int j = i - 1;
        while (j > nRunStart && str.at(j) != QLatin1Char(' ') && str.at(j) != QLatin1Char('.'))
            --j;
        if (j > nRunStart) {
            // Where words are not separated by spaces (Chinese with a Latin
            // word in it), breaking at the space ends the line early.
            bBrokeInsideWord = bBrokeInsideWord || allowsWordlessBreakWithin(str, j + 1, i + 1);
            // Break before the space or "."; it starts the next line and is measured again.
            str.insert(j, QLatin1Char('\n'));
            nCurrentWidth = 0;
            i = j + 1;
        } else if (i > nRunStart && !(str.at(i).isLowSurrogate() && i - 1 == nRunStart)) {
            // No break point on this line: break before the overflowing
            // character, never between the two halves of a surrogate pair.
            if (str.at(i).isLowSurrogate() && str.at(i - 1).isHighSurrogate())
                --i;
            bBrokeInsideWord = bBrokeInsideWord || allowsBreakWithin(str, nRunStart, i);
            str.insert(i, QLatin1Char('\n'));
            nCurrentWidth = 0;
            i = i + 1;
        } else {
            // A character wider than the whole line stands alone on it: the
            // next character overflows and breaks before itself.
            ++i;
            continue;
        }
        nRunStart = i;
    }
    return !bBrokeInsideWord;
}

// Where the item's number at the start of a line ends, with the spaces after
// it: no break may fall before that position. 0 when the line holds no number.
int itemNumberEnd(const QString &str, int nStart, int nEnd)
{
    if (nEnd - nStart < 2 || itemNumberAt(str, nStart) == ItemNumber::None)
        return 0;
    int k = nStart + 2;
    while (k < nEnd && str.at(k).isSpace())
        ++k;
    return k;
}

// Whether the classic result may stand: every line fits as drawn, none holds
// an item's number alone, and nothing calls for the shaped rule (text written
// right to left, items numbered in full-width form).
bool classicFits(const QString &original, const QString &broken, const QFontMetrics &fontMetrics,
                 int w)
{
    if (hasRightToLeftText(original))
        return false;
    for (int i = 1; i + 1 < original.size(); ++i)
        if (itemNumberAt(original, i) == ItemNumber::FullWidth)
            return false;
    const int nEnd =
        broken.indexOf(QChar(0)) < 0 ? int(broken.size()) : int(broken.indexOf(QChar(0)));
    int nStart = 0;
    while (nStart <= nEnd) {
        int nStop = int(broken.indexOf(QLatin1Char('\n'), nStart));
        if (nStop < 0 || nStop > nEnd)
            nStop = nEnd;
        const QString line = broken.mid(nStart, nStop - nStart);
        if (descriptionLineWidth(fontMetrics, line) > w)
            return false;
        if (itemNumberEnd(broken, nStart, nStop) == nStop && nStop > nStart)
            return false;
        nStart = nStop + 1;
    }
    return true;
}

// The width that the part of line from nFrom to nTo needs.
int partWidth(const QFontMetrics &fontMetrics, const QString &line, int nFrom, int nTo)
{
    return descriptionLineWidth(fontMetrics, line.mid(nFrom, nTo - nFrom));
}

// The last position in points (ascending) at which the line from s fits in w;
// -1 when none does. Widths grow with the position, so it halves the range.
int lastFitting(const QFontMetrics &fontMetrics, const QString &line, int s,
                const std::vector<int> &points, int w)
{
    int low = -1;
    int high = int(points.size());
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (partWidth(fontMetrics, line, s, points[mid]) <= w ? low : high) = mid;
    }
    // Shaping can make a longer run narrower; never keep a line that does not fit.
    while (low >= 0 && partWidth(fontMetrics, line, s, points[low]) > w)
        --low;
    return low < 0 ? -1 : points[low];
}

// The text between nStart and nEnd, as it stands between two line feeds,
// broken into lines that fit: adds the positions of the line feeds to insert.
void breakLine(const QString &str, int nStart, int nEnd, const QFontMetrics &fontMetrics, int w,
               std::vector<int> &breaks)
{
    const QString line = str.mid(nStart, nEnd - nStart);
    const int n = int(line.size());
    std::vector<bool> grapheme(n + 1, false);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype p = 0; p >= 0; p = graphemes.toNextBoundary())
        grapheme[p] = true;
    // An item's number stays with the spaces after it and its first
    // character, where they fit; where they do not (a run of tabs), only the
    // number itself is kept together with one character.
    int nGuard = std::max(0, itemNumberEnd(str, nStart, nEnd) - nStart);
    if (nGuard > 0) {
        QTextBoundaryFinder first(QTextBoundaryFinder::Grapheme, line);
        first.setPosition(std::min(nGuard, n));
        const qsizetype next = nGuard < n ? first.toNextBoundary() : n;
        if (partWidth(fontMetrics, line, 0, int(next < 0 ? n : next)) > w)
            nGuard = 2;
    }

    // Unicode's break opportunities, after each run of spaces and before
    // each "." as the classic rule breaks. The spaces end their line, where
    // they draw nothing: at the start of the next one they would move it off
    // its edge, the left one or, right to left, the right one.
    std::vector<bool> unicode(n + 1, false);
    QTextBoundaryFinder opportunities(QTextBoundaryFinder::Line, line);
    for (int p = int(opportunities.toNextBoundary()); p > 0 && p < n;
         p = int(opportunities.toNextBoundary()))
        unicode[p] = true;
    std::vector<int> candidates;
    for (int p = nGuard + 1; p < n; ++p) {
        const bool bAfterSpaces =
            line.at(p - 1) == QLatin1Char(' ') && line.at(p) != QLatin1Char(' ');
        const bool bClassic = bAfterSpaces || line.at(p) == QLatin1Char('.');
        if ((bClassic || unicode[p]) && line.at(p) != QLatin1Char(' ') && grapheme[p])
            candidates.push_back(p);
    }

    int s = 0;
    while (partWidth(fontMetrics, line, s, n) > w) {
        const auto from = std::upper_bound(candidates.begin(), candidates.end(), s);
        int p = lastFitting(fontMetrics, line, s, std::vector<int>(from, candidates.end()), w);
        if (p < 0) {
            // A word wider than the line: broken between two characters,
            // as they are clustered in the line that starts at s, which is
            // how it is drawn (a cluster can differ in the whole paragraph).
            std::vector<int> inside;
            QTextBoundaryFinder rest(QTextBoundaryFinder::Grapheme, line.mid(s));
            for (qsizetype q = rest.toNextBoundary(); q > 0; q = rest.toNextBoundary()) {
                const int at = s + int(q);
                if (at > nGuard && at < n)
                    inside.push_back(at);
            }
            p = lastFitting(fontMetrics, line, s, inside, w);
            // Not even one character fits: it stands alone on its line.
            if (p < 0)
                p = inside.empty() ? n : inside.front();
        }
        if (p >= n)
            break;
        breaks.push_back(nStart + p);
        s = p;
    }
}

// Items set off as the classic rule sets them off, then every line broken by
// its shaped width.
void shapedBreak(QString &str, const QFontMetrics &fontMetrics, int w)
{
    int nEnd = str.indexOf(QChar(0)) < 0 ? int(str.size()) : int(str.indexOf(QChar(0)));
    for (int i = 1; i + 1 < nEnd; ++i) {
        if (itemNumberAt(str, i) != ItemNumber::None) {
            str.insert(i, QStringLiteral("\n\n"));
            nEnd += 2;
            i += 2;
        }
    }
    std::vector<int> breaks;
    int nStart = 0;
    while (nStart <= nEnd) {
        int nStop = int(str.indexOf(QLatin1Char('\n'), nStart));
        if (nStop < 0 || nStop > nEnd)
            nStop = nEnd;
        breakLine(str, nStart, nStop, fontMetrics, w, breaks);
        nStart = nStop + 1;
    }
    for (auto it = breaks.rbegin(); it != breaks.rend(); ++it)
        str.insert(*it, QLatin1Char('\n'));
}

} // namespace

int descriptionLineWidth(const QFontMetrics &fontMetrics, const QString &text)
{
    // Spaces at the end draw nothing.
    int n = int(text.size());
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    if (n == 0)
        return 0;
    return fontMetrics.horizontalAdvance(text.left(n));
}

bool isDescriptionItemStart(const QString &line)
{
    return itemNumberAt(line, 0) != ItemNumber::None;
}

bool hasRightToLeftText(const QString &str)
{
    for (const QChar c : str) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

void breakDescriptionLines(QString &str, const QFont &font, int w)
{
    const QFontMetrics fontMetrics(font);
    QString classic = str;
    if (classicBreak(classic, fontMetrics, w) && classicFits(str, classic, fontMetrics, w)) {
        str = classic;
        return;
    }
    shapedBreak(str, fontMetrics, w);
}
