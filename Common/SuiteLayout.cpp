#include "SuiteLayout.h"

const std::array<SuiteLayout::Key, SuiteLayout::kKeyCount> &SuiteLayout::keys()
{
    static const std::array<Key, kKeyCount> all = {
        Key::HomePage,
        Key::Aid,
        Key::RegnowUrl,
        Key::Order,
        Key::DvdName,
        Key::VideoName,
        Key::ProductName,
        Key::Copyright,
        Key::DvdFeatureName,
        Key::DvdDescription,
        Key::VideoFeatureName,
        Key::VideoDescription,
        Key::Title,
    };
    return all;
}

const char *SuiteLayout::keyName(Key key)
{
    switch (key) {
    case Key::HomePage:
        return "HomePage";
    case Key::Aid:
        return "AID";
    case Key::RegnowUrl:
        return "RegnowURL";
    case Key::Order:
        return "Order";
    case Key::DvdName:
        return "DVDName";
    case Key::VideoName:
        return "VideoName";
    case Key::ProductName:
        return "ProductName";
    case Key::Copyright:
        return "copyRight";
    case Key::DvdFeatureName:
        return "DVDFeatureName";
    case Key::DvdDescription:
        return "DVDDescription";
    case Key::VideoFeatureName:
        return "VideoFeatureName";
    case Key::VideoDescription:
        return "VideoDescription";
    case Key::Title:
        return "Title";
    }
    return "";
}

const std::array<SuiteLayout::Picture, SuiteLayout::kPictureCount> &SuiteLayout::pictures()
{
    static const std::array<Picture, kPictureCount> all = {
        Picture::Background,   Picture::SuiteIcon,  Picture::HomePage,     Picture::HomePageDown,
        Picture::HomePageOver, Picture::Purchase,   Picture::PurchaseDown, Picture::PurchaseOver,
        Picture::Button,       Picture::ButtonDown, Picture::ButtonOver,   Picture::ButtonDisabled,
    };
    return all;
}

const char *SuiteLayout::pictureName(Picture picture)
{
    switch (picture) {
    case Picture::Background:
        return "background";
    case Picture::SuiteIcon:
        return "suite_icon";
    case Picture::HomePage:
        return "homepage";
    case Picture::HomePageDown:
        return "homepage_down";
    case Picture::HomePageOver:
        return "homepage_on";
    case Picture::Purchase:
        return "purchase";
    case Picture::PurchaseDown:
        return "purchase_down";
    case Picture::PurchaseOver:
        return "purchase_on";
    case Picture::Button:
        return "button";
    case Picture::ButtonDown:
        return "button_down";
    case Picture::ButtonOver:
        return "button_on";
    case Picture::ButtonDisabled:
        return "button_dis";
    }
    return "";
}

std::optional<SuiteLayout::Picture> SuiteLayout::standIn(Picture picture)
{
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
    return std::string("images/") + pictureName(picture) + (scale == 2 ? kDenseSuffix : "") +
           ".png";
}
