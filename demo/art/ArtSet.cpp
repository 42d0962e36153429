#include "ArtSet.h"

#include "Background.h"
#include "LinkButton.h"
#include "ProductButton.h"
#include "SuiteIcon.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

ArtSet::ArtSet()
{
    m_pictures = {
        {"images/background.png", Background().render()},
        {"images/suite_icon.png", SuiteIcon().render()},
        {"images/homepage.png", LinkButton(LinkButton::Glyph::Home, ButtonState::Normal).render()},
        {"images/homepage_down.png",
         LinkButton(LinkButton::Glyph::Home, ButtonState::Down).render()},
        {"images/homepage_on.png", LinkButton(LinkButton::Glyph::Home, ButtonState::Over).render()},
        {"images/purchase.png", LinkButton(LinkButton::Glyph::Cart, ButtonState::Normal).render()},
        {"images/purchase_down.png",
         LinkButton(LinkButton::Glyph::Cart, ButtonState::Down).render()},
        {"images/purchase_on.png", LinkButton(LinkButton::Glyph::Cart, ButtonState::Over).render()},
        {"images/button.png", ProductButton(ButtonState::Normal).render()},
        {"images/button_down.png", ProductButton(ButtonState::Down).render()},
        {"images/button_on.png", ProductButton(ButtonState::Over).render()},
        {"images/button_dis.png", ProductButton(ButtonState::Disabled).render()},
    };
}

bool ArtSet::writeTo(const QString &suiteDir) const
{
    const QDir dir(suiteDir);
    for (const Picture &picture : m_pictures) {
        const QString path = dir.filePath(picture.name);
        if (!QDir().mkpath(QFileInfo(path).path())) {
            std::fprintf(stderr, "demo-art: cannot create the folder of %s\n", qPrintable(path));
            return false;
        }
        if (!picture.image.save(path, "PNG")) {
            std::fprintf(stderr, "demo-art: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}
