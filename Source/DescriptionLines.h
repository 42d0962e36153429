#ifndef DESCRIPTIONLINES_H
#define DESCRIPTIONLINES_H

#include <QFont>
#include <QString>

// Breaks a product description into lines no wider than w pixels in font, by
// inserting line feeds, and sets each numbered item ("1.", "2.") off with an
// empty line before it. Breaks go before a space or "."; a line without one
// is broken before the character that overflows it.
void breakDescriptionLines(QString &str, const QFont &font, int w);

#endif // DESCRIPTIONLINES_H
