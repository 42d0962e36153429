#ifndef PICTURECHECK_H
#define PICTURECHECK_H

#include "SuiteLayout.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <array>

class Findings;

// Checks the twelve pictures under images/: that the launcher can read each
// one, and that their sizes fit where the window draws them.
class PictureCheck
{
public:
    static void run(const QByteArray &folder, const QSize &windowSize, Findings &findings);

    // Each picture's size, by its place in the layout.
    using Sizes = std::array<QSize, SuiteLayout::kPictureCount>;

private:
    // The picture's size, or an invalid size when the launcher cannot show it
    // (and a finding says why).
    static QSize check(const QByteArray &path, const QString &file, const QString &effect,
                       bool needed, Findings &findings);
    static Sizes checkPictures(const QByteArray &folder, Findings &findings);
    // The @2x pictures a suite has, against their normal ones' sizes.
    static void checkHighDensity(const QByteArray &folder, const Sizes &sizes, Findings &findings);
};

#endif // PICTURECHECK_H
