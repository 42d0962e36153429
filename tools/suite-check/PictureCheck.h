#ifndef PICTURECHECK_H
#define PICTURECHECK_H

#include <QByteArray>
#include <QSize>
#include <QString>

class Findings;

// Checks the twelve pictures under images/: that the launcher can read each
// one, and that their sizes fit where the window draws them.
class PictureCheck
{
public:
    static void run(const QByteArray &folder, const QSize &windowSize, Findings &findings);

private:
    // The picture's size, or an invalid size when the launcher cannot show it
    // (and a finding says why).
    static QSize check(const QByteArray &path, const QString &file, const QString &effect,
                       bool needed, Findings &findings);
};

#endif // PICTURECHECK_H
