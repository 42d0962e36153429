#ifndef DEMO_ART_SUITEICON_H
#define DEMO_ART_SUITEICON_H

#include <QImage>

// The suite's icon: an amber tile with a lens ring and a play mark. Drawn at
// twice the size the launcher shows it, which scales it to 32 x 32.
class SuiteIcon
{
public:
    static constexpr int kSize = 64;

    QImage render() const;
};

#endif // DEMO_ART_SUITEICON_H
