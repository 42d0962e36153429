#ifndef SUITELAYOUT_H
#define SUITELAYOUT_H

#include <array>
#include <optional>
#include <string>

// The suite folder as the launcher reads it: the keys of ProductConfig.xml,
// the pictures under images/, and how much of a value the launcher keeps.
// The launcher's window spells these out where its design does; the tools,
// the demo and the tests take them from here, and a test holds both together.
class SuiteLayout
{
public:
    static constexpr const char *kConfigFile = "ProductConfig.xml";
    // Beside it, the same keys in one language: ProductConfig.<tag>.xml, the
    // tag as Qt names languages ("de", "pt_BR", "zh_TW", "sr_Latn").
    static constexpr const char *kConfigPrefix = "ProductConfig.";
    static constexpr const char *kConfigSuffix = ".xml";
    // The launcher's own texts in one language, replacing its built-in
    // translation: translations/launcher_<tag>.qm.
    static constexpr const char *kTranslationFolder = "translations";
    static constexpr const char *kTranslationPrefix = "launcher_";
    static constexpr const char *kTranslationSuffix = ".qm";

    // The keys, in the order in which the launcher first reads each.
    enum class Key
    {
        HomePage,
        Aid,
        RegnowUrl,
        Order,
        DvdName,
        VideoName,
        ProductName,
        Copyright,
        DvdFeatureName,
        DvdDescription,
        VideoFeatureName,
        VideoDescription,
        Title,
    };
    static constexpr int kKeyCount = int(Key::Title) + 1;
    static const std::array<Key, kKeyCount> &keys();
    // The key's element name in the file ("HomePage", "copyRight").
    static const char *keyName(Key key);

    // The key that gives the order page: the address template RegnowURL,
    // with the affiliate ID put in place of its "%s", where an AID is given;
    // else the address in Order.
    static Key orderPageKey(bool bAidGiven) { return bAidGiven ? Key::RegnowUrl : Key::Order; }
    static constexpr const char *kAidPlaceholder = "%s";

    // What the launcher keeps of a value: AID and the product buttons'
    // captions in characters; every other value, a bundle name and any path
    // in bytes of UTF-8, never cutting a character.
    static constexpr int kAidCharacters = 19;
    static constexpr int kCaptionCharacters = 127;
    static constexpr int kValueBytes = 511;

    // The pictures under images/: the window's two, then each button's
    // normal, pressed, mouse-over and (Video button only) disabled picture.
    enum class Picture
    {
        Background,
        SuiteIcon,
        HomePage,
        HomePageDown,
        HomePageOver,
        Purchase,
        PurchaseDown,
        PurchaseOver,
        Button,
        ButtonDown,
        ButtonOver,
        ButtonDisabled,
    };
    static constexpr int kPictureCount = int(Picture::ButtonDisabled) + 1;
    static const std::array<Picture, kPictureCount> &pictures();
    // The picture's name, without folder and ".png" ("homepage_down").
    static const char *pictureName(Picture picture);
    // What a button shows in place of a state's picture that is missing or
    // unreadable: its normal picture. None for the others: without them the
    // window leaves their place empty, or draws a plain push button.
    static std::optional<Picture> standIn(Picture picture);

    // Beside images/<name>.png, images/<name>@2x.png for screens of twice
    // the density.
    static constexpr const char *kDenseSuffix = "@2x";
    // The picture's file relative to the suite folder: "images/button.png",
    // or at scale 2 "images/button@2x.png".
    static std::string picturePath(Picture picture, int scale = 1);
};

#endif // SUITELAYOUT_H
