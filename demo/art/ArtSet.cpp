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
    // Each picture at 1x and, drawn again at twice the resolution, as @2x.
    for (const int scale : {1, 2}) {
        const QString suffix = scale == 1 ? QStringLiteral(".png") : QStringLiteral("@2x.png");
        const auto add = [&](const char *name, const QImage &image) {
            m_pictures.append({QStringLiteral("images/") + QLatin1String(name) + suffix, image});
        };
        using Glyph = LinkButton::Glyph;
        add("background", Background().render(scale));
        add("suite_icon", SuiteIcon().render(scale));
        add("homepage", LinkButton(Glyph::Home, ButtonState::Normal).render(scale));
        add("homepage_down", LinkButton(Glyph::Home, ButtonState::Down).render(scale));
        add("homepage_on", LinkButton(Glyph::Home, ButtonState::Over).render(scale));
        add("purchase", LinkButton(Glyph::Cart, ButtonState::Normal).render(scale));
        add("purchase_down", LinkButton(Glyph::Cart, ButtonState::Down).render(scale));
        add("purchase_on", LinkButton(Glyph::Cart, ButtonState::Over).render(scale));
        add("button", ProductButton(ButtonState::Normal).render(scale));
        add("button_down", ProductButton(ButtonState::Down).render(scale));
        add("button_on", ProductButton(ButtonState::Over).render(scale));
        add("button_dis", ProductButton(ButtonState::Disabled).render(scale));
    }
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
