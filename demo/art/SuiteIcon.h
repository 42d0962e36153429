#ifndef DEMO_ART_SUITEICON_H
#define DEMO_ART_SUITEICON_H

#include <QImage>

// The suite's icon: an amber tile with a lens ring and a play mark. Drawn at
// twice the size the launcher shows it, which scales it to 32 x 32.
class SuiteIcon
{
public:
    static constexpr int kSize = 64;

    // At scale 2, the @2x picture: the same drawing at twice the resolution.
    QImage render(int scale = 1) const;
};

#endif // DEMO_ART_SUITEICON_H
