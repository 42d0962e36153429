#ifndef DEMO_ART_BACKGROUND_H
#define DEMO_ART_BACKGROUND_H

#include <QImage>

// The launcher window's 688 x 419 background: a dark header behind the white
// product name, a light panel behind the black feature texts on the right, a
// dark footer behind the white copyright, and a glowing lens motif between.
class Background
{
public:
    static constexpr int kWidth = 688;
    static constexpr int kHeight = 419;

    // At scale 2, the @2x picture: the same drawing at twice the resolution.
    QImage render(int scale = 1) const;
};

#endif // DEMO_ART_BACKGROUND_H
