#ifndef TEXTFITCHECK_H
#define TEXTFITCHECK_H

#include "ConfigCheck.h"

#include <QList>
#include <QRect>

class Findings;
class LauncherView;
class QFont;
class QImageButton;
class QString;

// Checks that the texts fit where the window shows them, measured on the
// window's own labels and buttons with the fonts and sizes they really have.
class TextFitCheck
{
public:
    // Hovers over the product buttons of view, as a customer would.
    // places: where each key is in the configuration, for the findings.
    static void run(LauncherView &view, const ConfigCheck::Places &places, Findings &findings);
    // The window made for one language: the texts of the keys in places,
    // which file (empty: none) gives, and the two fixed captions in the
    // window's translation, which captionsFile holds (empty: the launcher's own).
    static void runLanguage(LauncherView &view, const QString &file,
                            const ConfigCheck::Places &places, const QString &captionsFile,
                            Findings &findings);

    // Where a button's caption leaves ink, relative to where the caption
    // starts (its text offset), as the button draws it but not clipped; null
    // when nothing is drawn.
    static QRect captionInk(const QImageButton *button);
    // The room the button shows its caption in, from that same corner.
    static QRect captionRoom(const QImageButton *button);
    // The characters of text that no installed font draws, each once.
    static QList<uint> undrawable(const QString &text, const QFont &font);
};

#endif // TEXTFITCHECK_H
