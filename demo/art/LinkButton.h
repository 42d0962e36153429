#ifndef DEMO_ART_LINKBUTTON_H
#define DEMO_ART_LINKBUTTON_H

#include "ButtonState.h"

#include <QImage>

class QPainter;
class QPointF;

// A small pill-shaped button, 119 x 40, for a web page. A glyph sits at the
// left; the launcher writes the caption from x 40 or 43 in black.
class LinkButton
{
public:
    enum class Glyph
    {
        Home,
        Cart
    };

    static constexpr int kWidth = 119;
    static constexpr int kHeight = 40;

    LinkButton(Glyph glyph, ButtonState state) : m_glyph(glyph), m_state(state) {}
    // At scale 2, the @2x picture: the same drawing at twice the resolution.
    QImage render(int scale = 1) const;

private:
    void paintGlyph(QPainter &p, const QPointF &centre) const;

    Glyph m_glyph;
    ButtonState m_state;
};

#endif // DEMO_ART_LINKBUTTON_H
