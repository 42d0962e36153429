#ifndef WINDOWLAYOUT_H
#define WINDOWLAYOUT_H

#include "SuiteLayout.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

// The launcher window's design: its size, where the suite icon goes, each
// button's pictures and where its caption starts, which the window takes from
// here; and each button's and label's place, which the form
// (Source/window/MainWindow.ui) gives and tests/form holds this copy to.
class WindowLayout
{
public:
    // The fixed size of the window, which the background is stretched to.
    static QSize windowSize();
    // Where the suite icon is painted, whatever its picture's size.
    static QRect suiteIcon();
    // A point over nothing but the background: no widget and no icon.
    static QPoint bareSpot();

    // The buttons in reading order, the order Tab goes round them.
    enum class ButtonId
    {
        Dvd,
        Video,
        HomePage,
        Purchase,
    };
    static constexpr int kButtonCount = int(ButtonId::Purchase) + 1;
    struct Button
    {
        ButtonId id;
        const char *objectName;
        // As the form gives it; a button then takes its normal picture's size.
        QRect geometry;
        // Where its caption starts, from its top-left corner.
        QPoint captionOffset;
        // The picture of each state; disabled is the normal one where the
        // button has no picture of its own for it.
        SuiteLayout::Picture normal;
        SuiteLayout::Picture pressed;
        SuiteLayout::Picture hover;
        SuiteLayout::Picture disabled;
    };
    static const std::array<Button, kButtonCount> &buttons();
    static const Button &button(ButtonId id);

    enum class LabelId
    {
        ProductName,
        Title,
        Description,
        Copyright,
    };
    static constexpr int kLabelCount = int(LabelId::Copyright) + 1;
    struct Label
    {
        LabelId id;
        const char *objectName;
        QRect geometry;
    };
    static const std::array<Label, kLabelCount> &labels();
    static const Label &label(LabelId id);
};

#endif // WINDOWLAYOUT_H
