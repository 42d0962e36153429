#include "DescriptionLines.h"

#include <QFontMetrics>

void breakDescriptionLines(QString &str, const QFont &font, int w)
{
    const QFontMetrics fontMetrics(font);
    const auto charAt = [&str](int pos) { return pos < str.size() ? str.at(pos) : QChar(); };
    int nCurrentWidth = 0;
    int i = 0;
    // First character of the line being measured; a break must fall after it
    // to shorten the line.
    int nRunStart = 0;
    while (!charAt(i).isNull()) {
        if (i != 0 && str.at(i).isDigit() && charAt(i + 1) == QLatin1Char('.')) {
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
            // Break before the space or "."; it starts the next line and is measured again.
            str.insert(j, QLatin1Char('\n'));
            nCurrentWidth = 0;
            i = j + 1;
        } else if (i > nRunStart && !(str.at(i).isLowSurrogate() && i - 1 == nRunStart)) {
            // No break point on this line: break before the overflowing
            // character, never between the two halves of a surrogate pair.
            if (str.at(i).isLowSurrogate() && str.at(i - 1).isHighSurrogate())
                --i;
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
}
