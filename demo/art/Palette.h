#ifndef DEMO_ART_PALETTE_H
#define DEMO_ART_PALETTE_H

// Colours shared by the demo suite's pictures, so that buttons and background
// read as one design.

#include <QColor>

namespace palette {

inline QColor night()
{
    return QColor(0x0b, 0x14, 0x28);
}
inline QColor navy()
{
    return QColor(0x14, 0x26, 0x46);
}
inline QColor deepBlue()
{
    return QColor(0x18, 0x36, 0x5c);
}
inline QColor amber()
{
    return QColor(0xf7, 0xa8, 0x35);
}
inline QColor amberLight()
{
    return QColor(0xff, 0xcd, 0x6e);
}
inline QColor amberDark()
{
    return QColor(0xdb, 0x74, 0x1c);
}
inline QColor paper()
{
    return QColor(0xfb, 0xfc, 0xfe);
}
inline QColor paperShade()
{
    return QColor(0xe9, 0xee, 0xf5);
}
inline QColor white(int alpha)
{
    return QColor(255, 255, 255, alpha);
}

} // namespace palette

#endif // DEMO_ART_PALETTE_H
