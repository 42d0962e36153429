/*
 * Draws the whole list of suite pictures in memory on construction and saves it to disk on
 * request. The constructor pairs each path from the suite layout with the image that draw() makes
 * for it, and writeTo() later joins those relative paths to a folder. Drawing and saving are
 * separate, so one set can be written to several folders without being drawn again.
 */
#include "ArtSet.h"

#include "Background.h"
#include "LinkButton.h"
#include "ProductButton.h"
#include "SuiteIcon.h"
#include "SuiteLayout.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

// The demo's drawing of one picture of the suite layout.
QImage draw(SuiteLayout::Picture picture, int scale)
{
    using Picture = SuiteLayout::Picture;
    using Glyph = LinkButton::Glyph;
    // Each case builds a short-lived drawing object and keeps just its image. A value outside the
    // enum falls through to a null image, which writeTo() would report as a file it cannot write.
    switch (picture) {
    case Picture::Background:
        return Background().render(scale);
    case Picture::SuiteIcon:
        return SuiteIcon().render(scale);
    case Picture::HomePage:
        return LinkButton(Glyph::Home, ButtonState::Normal).render(scale);
    case Picture::HomePageDown:
        return LinkButton(Glyph::Home, ButtonState::Down).render(scale);
    case Picture::HomePageOver:
        return LinkButton(Glyph::Home, ButtonState::Over).render(scale);
    case Picture::Purchase:
        return LinkButton(Glyph::Cart, ButtonState::Normal).render(scale);
    case Picture::PurchaseDown:
        return LinkButton(Glyph::Cart, ButtonState::Down).render(scale);
    case Picture::PurchaseOver:
        return LinkButton(Glyph::Cart, ButtonState::Over).render(scale);
    case Picture::Button:
        return ProductButton(ButtonState::Normal).render(scale);
    case Picture::ButtonDown:
        return ProductButton(ButtonState::Down).render(scale);
    case Picture::ButtonOver:
        return ProductButton(ButtonState::Over).render(scale);
    case Picture::ButtonDisabled:
        return ProductButton(ButtonState::Disabled).render(scale);
    }
    return QImage();
}

} // namespace

ArtSet::ArtSet()
{
    // Each picture at 1x and, drawn again at twice the resolution, as @2x.
    for (const int scale : {1, 2}) {
        // The same scale goes to both calls, so that a path marked as @2x gets the image of twice
        // the size. All the 1x pictures come first in the list, then all the larger ones.
        for (const SuiteLayout::Picture picture : SuiteLayout::pictures())
            m_pictures.append({QString::fromStdString(SuiteLayout::picturePath(picture, scale)),
                               draw(picture, scale)});
    }
}

bool ArtSet::writeTo(const QString &suiteDir) const
{
    const QDir dir(suiteDir);
    for (const Picture &picture : m_pictures) {
        const QString path = dir.filePath(picture.name);
        // The folder is taken from each picture's own path, so a layout with other subfolders
        // works unchanged. A folder that exists already counts as success.
        if (!QDir().mkpath(QFileInfo(path).path())) {
            std::fprintf(stderr, "demo-art: cannot create the folder of %s\n", qPrintable(path));
            return false;
        }
        // The first failure ends the run, and files written before it stay on disk.
        if (!picture.image.save(path, "PNG")) {
            std::fprintf(stderr, "demo-art: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}
