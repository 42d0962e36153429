#ifndef DESCRIPTIONLINES_H
#define DESCRIPTIONLINES_H

#include <QFont>
#include <QFontMetrics>
#include <QString>

// Breaks a product description into lines no wider than w pixels in font, by
// inserting line feeds, and sets each numbered item ("1.", "2.", or in
// full-width form "１．") off with an empty line before it.
//
// Where the classic rule (running sum of character widths, breaks before a
// space or ".") gives lines that fit as drawn, its result is kept as it is.
// Otherwise each line is measured as it is drawn, shaped with its font, and
// broken where Unicode allows a line break as well as after spaces (which end
// the line, drawing nothing) or before "."; never inside a character, and
// never between an item's number and its text, nor before a character that
// may not begin a line. The classic result is also
// set aside where it broke at a space although a script without spaces
// (Chinese, Japanese, Thai) allowed a later break on that line.
void breakDescriptionLines(QString &str, const QFont &font, int w);

// The width a line of text needs, as drawn in fontMetrics: its shaped advance
// without the spaces at its end, which draw nothing.
int descriptionLineWidth(const QFontMetrics &fontMetrics, const QString &line);

// Whether a line of a broken description begins with an item's number
// ("1.", "１．"), from a digit and its dot.
bool isDescriptionItemStart(const QString &line);

// Whether a broken line may begin at text's position pos, where a word too
// wide for its line is cut: not inside a character, nor before one that ends
// the line before it (closing punctuation or quotation mark, a full stop, a
// comma, a combining mark or joiner, a no-break space).
bool mayBeginDescriptionLine(const QString &text, int pos);

// Whether text holds a letter or mark written right to left.
bool hasRightToLeftText(const QString &text);

#endif // DESCRIPTIONLINES_H
