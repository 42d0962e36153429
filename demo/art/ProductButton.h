#ifndef DEMO_ART_PRODUCTBUTTON_H
#define DEMO_ART_PRODUCTBUTTON_H

#include "ButtonState.h"

#include <QImage>

// A large product button, 141 x 51, flush with the window's left edge. The
// launcher writes the product name from (45, 27) in black, so everything right
// of the icon area (0..44) stays light.
class ProductButton
{
public:
    static constexpr int kWidth = 141;
    static constexpr int kHeight = 51;

    explicit ProductButton(ButtonState state) : m_state(state) {}
    // At scale 2, the @2x picture: the same drawing at twice the resolution.
    QImage render(int scale = 1) const;

private:
    ButtonState m_state;
};

#endif // DEMO_ART_PRODUCTBUTTON_H
