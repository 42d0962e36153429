/*
 * Turns the Key and Picture enumerations into lists, names and paths. Enumerators serve directly
 * as array indexes, so they must count up from 0 and each name table must follow their order. The
 * lists are built once and shared, and picturePath builds on pictureName.
 */
#include "SuiteLayout.h"

namespace {

// Every value of an enumeration whose values count up from 0, in order.
template <typename Enum, std::size_t count> std::array<Enum, count> every()
{
    std::array<Enum, count> all{};
    for (std::size_t i = 0; i < count; ++i)
        all[i] = Enum(i);
    return all;
}

} // namespace

const std::array<SuiteLayout::Key, SuiteLayout::kKeyCount> &SuiteLayout::keys()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const auto all = every<Key, kKeyCount>();
    return all;
}

const char *SuiteLayout::keyName(Key key)
{
    // In the order of Key.
    static const char *const names[kKeyCount] = {
        "HomePage",
        "AID",
        "RegnowURL",
        "Order",
        "DVDName",
        "VideoName",
        "ProductName",
        "copyRight",
        "DVDFeatureName",
        "DVDDescription",
        "VideoFeatureName",
        "VideoDescription",
        "Title",
    };
    // There is no range check: key must be one of the enumerators. A new Key needs its name at the
    // same place in the table, as a missing last entry would be a null pointer.
    return names[int(key)];
}

const std::array<SuiteLayout::Picture, SuiteLayout::kPictureCount> &SuiteLayout::pictures()
{
    static const auto all = every<Picture, kPictureCount>();
    return all;
}

const char *SuiteLayout::pictureName(Picture picture)
{
    // In the order of Picture.
    static const char *const names[kPictureCount] = {
        "background",    "suite_icon",  "homepage", "homepage_down", "homepage_on", "purchase",
        "purchase_down", "purchase_on", "button",   "button_down",   "button_on",   "button_dis",
    };
    return names[int(picture)];
}

std::optional<SuiteLayout::Picture> SuiteLayout::standIn(Picture picture)
{
    // Each enumerator is listed and there is no default, so a compiler can warn when a new picture
    // is not handled here.
    switch (picture) {
    case Picture::HomePageDown:
    case Picture::HomePageOver:
        return Picture::HomePage;
    case Picture::PurchaseDown:
    case Picture::PurchaseOver:
        return Picture::Purchase;
    case Picture::ButtonDown:
    case Picture::ButtonOver:
    case Picture::ButtonDisabled:
        return Picture::Button;
    case Picture::Background:
    case Picture::SuiteIcon:
    case Picture::HomePage:
    case Picture::Purchase:
    case Picture::Button:
        break;
    }
    return std::nullopt;
}

std::string SuiteLayout::picturePath(Picture picture, int scale)
{
    // Only scale 2 adds the suffix; any other scale, 3 included, gives the plain name. The path is
    // only composed, without looking whether the file exists.
    return std::string("images/") + pictureName(picture) + (scale == 2 ? kDenseSuffix : "") +
           ".png";
}
