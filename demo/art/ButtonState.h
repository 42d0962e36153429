#ifndef DEMO_ART_BUTTONSTATE_H
#define DEMO_ART_BUTTONSTATE_H

// The four pictures a launcher button can have.
enum class ButtonState
{
    Normal,
    Down,
    Over,
    Disabled
};

#endif // DEMO_ART_BUTTONSTATE_H
