#ifndef TEXTFITCHECK_H
#define TEXTFITCHECK_H

class Findings;
class LauncherView;

// Checks that the texts fit where the window shows them, measured on the
// window's own labels and buttons with the fonts and sizes they really have.
class TextFitCheck
{
public:
    // Hovers over the product buttons of view, as a customer would.
    static void run(LauncherView &view, Findings &findings);
};

#endif // TEXTFITCHECK_H
