#ifndef COLOURSUITE_H
#define COLOURSUITE_H

#include "TestFiles.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

// A complete suite whose every picture is of one colour of its own, so that a
// pixel of the window names the file it came from.
namespace ColourSuite {

// The title that the suite's configuration gives the window.
QString title();

// The twelve picture names under images/, without ".png".
QStringList pictureNames();

// The size and the one colour of each picture.
QSize pictureSize(const QString &name);
unsigned pictureColour(const QString &name);

// A PNG of the given size in one colour, compressed: cut short, it loses
// picture data, not just its end.
QByteArray picture(QSize size, unsigned rgb);

// ProductConfig.xml and every picture.
TestFiles::Table files(const QString &title = ColourSuite::title());

} // namespace ColourSuite

#endif // COLOURSUITE_H
