/*
 * Builds in memory a whole product folder for tests: a configuration file plus one flat-coloured
 * PNG per picture name in SuiteLayout. The picture list drives the rest, since files() loops over
 * it and each picture's colour comes from its position in it. Nothing is written to disk here; the
 * caller gets a table of relative paths and contents.
 */
#include "ColourSuite.h"

#include "SuiteLayout.h"
#include "TestPng.h"
#include "WindowLayout.h"

namespace ColourSuite {

namespace {

// The title goes into the XML as it stands, so it must already be valid element text, with
// characters such as & and < escaped.
QByteArray config(const QString &title)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ProductConfig>\n"
           "  <ProductName>Battery Suite</ProductName>\n"
           "  <HomePage>https://www.example.com/suite/</HomePage>\n"
           "  <AID></AID>\n"
           "  <RegnowURL>https://shop.example.com/buy?affiliate=%s</RegnowURL>\n"
           "  <Order>https://shop.example.com/buy?item=42</Order>\n"
           "  <DVDName>DVD Tool</DVDName>\n"
           "  <VideoName>Video Tool</VideoName>\n"
           "  <copyRight>Copyright &#169; 2026 Example%All rights reserved.</copyRight>\n"
           "  <DVDFeatureName>Burn discs</DVDFeatureName>\n"
           "  <DVDDescription>1. Burn. 2. Copy. 3. Label your discs.</DVDDescription>\n"
           "  <VideoFeatureName>Edit video</VideoFeatureName>\n"
           "  <VideoDescription>Cut, join and convert video files.</VideoDescription>\n"
           "  <Title>" +
           title.toUtf8() +
           "</Title>\n"
           "</ProductConfig>\n";
}

} // namespace

QString title()
{
    // The literal is split after \xbc because a hex escape takes every hex digit that follows, and
    // the "f" of the next word would be read as part of it.
    return QString::fromUtf8("Battery Suite \xe2\x80\x94 Pr\xc3\xbc"
                             "fung \xe2\x9c\x93");
}

QStringList pictureNames()
{
    QStringList names;
    for (SuiteLayout::Picture picture : SuiteLayout::pictures())
        names << QString::fromLatin1(SuiteLayout::pictureName(picture));
    return names;
}

QSize pictureSize(const QString &name)
{
    if (name == QLatin1String("background"))
        return WindowLayout::windowSize();
    if (name == QLatin1String("suite_icon"))
        return QSize(64, 64);
    if (name.startsWith(QLatin1String("button")))
        return QSize(240, 72);
    return QSize(110, 36);
}

unsigned pictureColour(const QString &name)
{
    // Each step adds less than 0x10 to a channel, so twelve names never carry from one channel
    // into the next: the first gets 0x2a4b6c, the twelfth 0x98c4f0. An unknown name has index -1
    // and gets the bare 0x204060.
    return 0x204060 + 0x0a0b0c * unsigned(pictureNames().indexOf(name) + 1);
}

QByteArray picture(QSize size, unsigned rgb)
{
    return TestPng::filled(size, rgb, -1);
}

TestFiles::Table files(const QString &title)
{
    TestFiles::Table table{{QStringLiteral("ProductConfig.xml"), config(title)}};
    for (const QString &name : pictureNames())
        table.append({QStringLiteral("images/") + name + QStringLiteral(".png"),
                      picture(pictureSize(name), pictureColour(name))});
    return table;
}

} // namespace ColourSuite
