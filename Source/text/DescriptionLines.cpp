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

// Whether c is one of the characters before which Unicode never breaks a
// line, whatever precedes it: closing punctuation, full stops, commas, "!"
// and "?", combining marks and joiners, no-break spaces, and the Japanese
// marks that must not start a line.
bool mayNotBeginLine(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Punctuation_Close:
        return true;
    default:
        break;
    }
    switch (c) {
    // Infix separators and ends of sentences.
    case U',':
    case U'.':
    case U':':
    case U';':
    case U'!':
    case U'?':
    case U'/':
    case U'\u037E':
    case U'\u0589':
    case U'\u060C':
    case U'\u060D':
    case U'\u061B':
    case U'\u061F':
    case U'\u06D4':
    case U'\u07F8':
    case U'\u07F9':
    case U'\u2044':
    case U'\u203C':
    case U'\u203D':
    case U'\u2047':
    case U'\u2048':
    case U'\u2049':
    case U'\u2024':
    case U'\u2025':
    case U'\u2026':
    // Ideographic comma and full stop, and their full-width and small forms.
    case U'\u3001':
    case U'\u3002':
    case U'\uFE10':
    case U'\uFE11':
    case U'\uFE12':
    case U'\uFE13':
    case U'\uFE14':
    case U'\uFE15':
    case U'\uFE16':
    case U'\uFE50':
    case U'\uFE52':
    case U'\uFE54':
    case U'\uFE55':
    case U'\uFE56':
    case U'\uFE57':
    case U'\uFF01':
    case U'\uFF0C':
    case U'\uFF0E':
    case U'\uFF1A':
    case U'\uFF1B':
    case U'\uFF1F':
    case U'\uFF61':
    case U'\uFF64':
    // Japanese iteration marks, the middle dot, the wave dash.
    case U'\u3005':
    case U'\u301C':
    case U'\u303B':
    case U'\u309B':
    case U'\u309C':
    case U'\u309D':
    case U'\u309E':
    case U'\u30A0':
    case U'\u30FB':
    case U'\u30FD':
    case U'\u30FE':
    case U'\uFF65':
    case U'\uFF9E':
    case U'\uFF9F':
    // Joiners and glue: no-break spaces and hyphen, word joiner.
    case U'\u200C':
    case U'\u200D':
    case U'\u00A0':
    case U'\u2007':
    case U'\u2011':
    case U'\u202F':
    case U'\u2060':
    case U'\uFEFF':
    case U'\u0F0C':
    case U'\u0F12':
    case U'\u180E':
        return true;
    default:
        return false;
    }
}

bool isQuotationMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Punctuation_InitialQuote ||
           category == QChar::Punctuation_FinalQuote || c == U'"' || c == U'\'';
}

// Whether a line may begin at str's position pos: not inside a surrogate
// pair, nor before a character that may not begin a line. A quotation mark
// begins one only after a space, or an opening one after Chinese or Japanese:
// after a letter it closes a quotation (German closes with U+201C).
bool mayBeginLineAt(const QString &str, int pos)
{
    const QChar c = str.at(pos);
    if (c.isLowSurrogate() && pos > 0 && str.at(pos - 1).isHighSurrogate())
        return false;
    const char32_t code =
        c.isHighSurrogate() && pos + 1 < str.size() && str.at(pos + 1).isLowSurrogate()
            ? QChar::surrogateToUcs4(c, str.at(pos + 1))
            : c.unicode();
    if (isQuotationMark(code) && pos > 0) {
        const QChar before = str.at(pos - 1);
        return before.isSpace() || (QChar::category(code) == QChar::Punctuation_InitialQuote &&
                                    isWordlessScript(before));
    }
    return !mayNotBeginLine(code);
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
        } else {
            // No break point on this line: break before the overflowing
            // character, or before the last one before it that may begin a
            // line (a full stop after a long word goes with its word).
            int k = i;
            while (k > nRunStart && !mayBeginLineAt(str, k))
                --k;
            if (k == nRunStart) {
                // A character wider than the whole line stands alone on it,
                // with what may not begin a line after it: the next
                // character that may overflows and breaks before itself.
                ++i;
                continue;
            }
            bBrokeInsideWord = bBrokeInsideWord || allowsBreakWithin(str, nRunStart, k);
            str.insert(k, QLatin1Char('\n'));
            nCurrentWidth = 0;
            i = k + 1;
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

// How many characters at the start of line, an item's number with what follows
// it, no break may fall into: the number, the spaces after it and its first
// character (with what may not begin a line after that), where they fit;
// where they do not (a run of tabs), only the number itself with one
// character. 0 when the line holds no number.
int itemNumberGuard(const QString &line, const QFontMetrics &fontMetrics, int w)
{
    const int n = int(line.size());
    const int nGuard = itemNumberEnd(line, 0, n);
    if (nGuard == 0)
        return 0;
    QTextBoundaryFinder first(QTextBoundaryFinder::Grapheme, line);
    first.setPosition(std::min(nGuard, n));
    int next = nGuard;
    while (next < n && (next == nGuard || !mayBeginLineAt(line, next))) {
        const qsizetype boundary = first.toNextBoundary();
        next = boundary < 0 ? n : int(boundary);
    }
    return partWidth(fontMetrics, line, 0, next) > w ? 2 : nGuard;
}

// Where line may break, ascending, after its first nGuard characters:
// Unicode's break opportunities, after each run of spaces and before each "."
// as the classic rule breaks, but never inside a character nor before one
// that may not begin a line. The spaces end their line, where they draw
// nothing: at the start of the next one they would move it off its edge, the
// left one or, right to left, the right one.
std::vector<int> breakCandidates(const QString &line, int nGuard)
{
    const int n = int(line.size());
    std::vector<bool> grapheme(n + 1, false);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype p = 0; p >= 0; p = graphemes.toNextBoundary())
        grapheme[p] = true;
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
        if ((bClassic || unicode[p]) && line.at(p) != QLatin1Char(' ') && grapheme[p] &&
            mayBeginLineAt(line, p))
            candidates.push_back(p);
    }
    return candidates;
}

// Where a word wider than the line that starts at s is cut: between two
// characters, as they are clustered in that line, which is how it is drawn
// (a cluster can differ in the whole paragraph), the last place where what
// fits ends and the next line may begin; where not even one character fits,
// the first such place. line's length when there is none.
int cutInsideWord(const QString &line, int s, int nGuard, const QFontMetrics &fontMetrics, int w)
{
    const int n = int(line.size());
    std::vector<int> inside;
    QTextBoundaryFinder rest(QTextBoundaryFinder::Grapheme, line.mid(s));
    for (qsizetype q = rest.toNextBoundary(); q > 0; q = rest.toNextBoundary()) {
        const int at = s + int(q);
        if (at > nGuard && at < n && mayBeginLineAt(line, at))
            inside.push_back(at);
    }
    const int p = lastFitting(fontMetrics, line, s, inside, w);
    if (p >= 0)
        return p;
    return inside.empty() ? n : inside.front();
}

// The text between nStart and nEnd, as it stands between two line feeds,
// broken into lines that fit: adds the positions of the line feeds to insert.
void breakLine(const QString &str, int nStart, int nEnd, const QFontMetrics &fontMetrics, int w,
               std::vector<int> &breaks)
{
    const QString line = str.mid(nStart, nEnd - nStart);
    const int n = int(line.size());
    const int nGuard = itemNumberGuard(line, fontMetrics, w);
    const std::vector<int> candidates = breakCandidates(line, nGuard);

    int s = 0;
    while (partWidth(fontMetrics, line, s, n) > w) {
        const auto from = std::upper_bound(candidates.begin(), candidates.end(), s);
        int p = lastFitting(fontMetrics, line, s, std::vector<int>(from, candidates.end()), w);
        if (p < 0)
            p = cutInsideWord(line, s, nGuard, fontMetrics, w);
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

bool mayBeginDescriptionLine(const QString &text, int pos)
{
    return pos > 0 && pos < text.size() && mayBeginLineAt(text, pos);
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
