/*
 * Serves the launcher window's measurements as constants and two fixed tables, one of buttons and
 * one of labels. The tables are function-local statics, built on the first call and handed out by
 * reference. Lookup by id is plain indexing, so each row must stand at its enumerator's value, and
 * a new enumerator needs its row at the same place.
 */
#include "WindowLayout.h"

using Picture = SuiteLayout::Picture;

QSize WindowLayout::windowSize()
{
    return QSize(688, 419);
}

QRect WindowLayout::suiteIcon()
{
    return QRect(11, 12, 32, 32);
}

QPoint WindowLayout::bareSpot()
{
    return QPoint(250, 330);
}

const std::array<WindowLayout::Button, WindowLayout::kButtonCount> &WindowLayout::buttons()
{
    // In the order of ButtonId.
    static const std::array<Button, kButtonCount> all = {{
        {ButtonId::Dvd, "pbtnDVD", QRect(0, 110, 141, 51), QPoint(45, 27), Picture::Button,
         Picture::ButtonDown, Picture::ButtonOver, Picture::Button},
        {ButtonId::Video, "pbtnVideo", QRect(0, 210, 141, 51), QPoint(45, 27), Picture::Button,
         Picture::ButtonDown, Picture::ButtonOver, Picture::ButtonDisabled},
        {ButtonId::HomePage, "pbtnHome", QRect(549, 7, 119, 40), QPoint(40, 14), Picture::HomePage,
         Picture::HomePageDown, Picture::HomePageOver, Picture::HomePage},
        {ButtonId::Purchase, "pbtnOrder", QRect(425, 7, 119, 40), QPoint(43, 14), Picture::Purchase,
         Picture::PurchaseDown, Picture::PurchaseOver, Picture::Purchase},
    }};
    return all;
}

const WindowLayout::Button &WindowLayout::button(ButtonId id)
{
    return buttons()[std::size_t(id)];
}

const std::array<WindowLayout::Label, WindowLayout::kLabelCount> &WindowLayout::labels()
{
    // In the order of LabelId.
    static const std::array<Label, kLabelCount> all = {{
        {LabelId::ProductName, "label_productName", QRect(50, 13, 341, 32)},
        {LabelId::Title, "label_title", QRect(330, 90, 351, 31)},
        {LabelId::Description, "label_des", QRect(330, 130, 325, 171)},
        {LabelId::Copyright, "label_copyRight", QRect(210, 374, 451, 41)},
    }};
    return all;
}

const WindowLayout::Label &WindowLayout::label(LabelId id)
{
    return labels()[std::size_t(id)];
}
