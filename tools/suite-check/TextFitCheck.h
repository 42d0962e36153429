#ifndef TEXTFITCHECK_H
#define TEXTFITCHECK_H

#include "ConfigCheck.h"

class Findings;
class LauncherView;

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
};

#endif // TEXTFITCHECK_H
