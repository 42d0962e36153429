/*
 * Finds texts that the launcher's window would cut off or that the installed fonts cannot draw. A
 * text is redrawn without clipping on a canvas larger than its box, and the rectangle of its inked
 * pixels is compared with the box; ink outside would be lost. The texts are read from a live
 * window, and the mouse is made to enter the product buttons in turn, because both products share
 * one title label and one description label. Findings carry the line and column that places holds
 * for a key.
 */
#include "TextFitCheck.h"

#include "ConfigCheck.h"
#include "DescriptionLines.h"
#include "Findings.h"
#include "LabelText.h"
#include "LauncherView.h"
#include "MainWindow.h"
#include "SuiteLanguage.h"
#include "SuiteLayout.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>

#include <optional>

namespace {

using Key = SuiteLayout::Key;

// The name serves in messages and also as the index into places, so places has to use the same
// spelling.
QString name(Key key)
{
    return QLatin1String(SuiteLayout::keyName(key));
}

// A transparent canvas at the screen's resolution, as the window's: Qt 5
// gives a new image 72 dpi, and text in points would come out smaller there.
QImage screenCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Converts dots per inch to dots per metre, an inch being 0.0254 m: 96 dpi gives 3779.5,
        // rounded to 3780. Without a screen the image keeps its own resolution.
        image.setDotsPerMeterX(qRound(screen->logicalDotsPerInchX() / 0.0254));
        image.setDotsPerMeterY(qRound(screen->logicalDotsPerInchY() / 0.0254));
    }
    image.fill(Qt::transparent);
    return image;
}

// The rectangle that holds every inked pixel of canvas; faint edge pixels of
// smoothing count, so that they are not missed when cut off.
QRect inkIn(const QImage &canvas)
{
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel, so a canvas
    // without ink returns null. Alpha runs from 0 to 255 and the threshold is 96: a pixel at 95 is
    // passed over, one at 96 counts as ink.
    QRect found;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(line[x]) >= 96)
                found |= QRect(x, y, 1, 1);
    }
    return found;
}

// Where the text's ink falls, relative to the top-left corner of box, when
// drawn as a label or button draws it into box (flags as theirs) but not
// clipped. Null when nothing is drawn.
QRect ink(const QFont &font, int flags, const QString &text, const QSize &box)
{
    // Measured in a rectangle about a million pixels wide and high, so that the real box does not
    // limit the result.
    const QSize need =
        QFontMetrics(font).boundingRect(QRect(0, 0, 1 << 20, 1 << 20), flags, text).size();
    // A QFont holds its size either in pixels or in points and answers -1 for the other, so the
    // sum follows the font's size: 12 points give 4 - 1 + 12 = 15.
    const int margin = 4 + font.pixelSize() + font.pointSize();
    // The box is set in from the canvas's edges, so that ink to its left or above it still lands
    // on the canvas and can be measured.
    const QPoint at(margin, qMax(need.height(), box.height()) + margin);
    QImage canvas =
        screenCanvas(at.x() + box.width() + need.width() + margin, 2 * at.y() + box.height());
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(at, box), flags | Qt::TextDontClip, text);
    painter.end();
    // Makes the box's corner the origin: ink that starts at x = 12 when at.x() is 15 becomes -3,
    // three pixels left of the box. A null rectangle stays null when moved.
    return inkIn(canvas).translated(-at);
}

// Where a label's text leaves ink, relative to its contents' top-left corner,
// as the window draws it but not clipped.
QRect labelInk(const QLabel *label, std::optional<int> rightToLeftEdge)
{
    const QSize box = label->contentsRect().size();
    const QSize need = QFontMetrics(label->font())
                           .boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, label->text())
                           .size();
    // The margin includes the text's whole width and is left on both sides of the box, because a
    // text aligned right or centred can spill over the left edge.
    const int margin = 8 + need.width() + QFontMetrics(label->font()).height();
    const QPoint at(margin, margin + need.height());
    QImage canvas = screenCanvas(box.width() + 2 * margin, box.height() + 2 * at.y());
    QPainter painter(&canvas);
    LabelText::draw(painter, label->text(), QRect(at, box),
                    LabelText::lookOf(label, rightToLeftEdge));
    painter.end();
    return inkIn(canvas).translated(-at);
}

// Gives at most one finding for a text, with the first undrawable character as the example.
// Callers run it before they measure, so one text can get this finding and another about its size.
void checkGlyphs(const QString &text, const QFont &font, Key key, const char *what,
                 const ConfigCheck::Places &places, const QString &file, Findings &findings)
{
    const QList<uint> missing = TextFitCheck::undrawable(text, font);
    if (missing.isEmpty())
        return;
    const ConfigCheck::Position at = places.value(name(key));
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // families() is static in Qt 6; Qt 5 needs an object to call it on.
    const QStringList families = QFontDatabase::families();
#else
    const QStringList families = QFontDatabase().families();
#endif
    // The code point is padded to four hexadecimal digits, so 0x915 appears as U+0915. One is
    // taken off the number of families for the font named before it, and qMax keeps a machine
    // without fonts at 0 instead of -1.
    findings.add(Findings::Warning, file,
                 QStringLiteral("%1 (%2) uses %3 character%4 that no font on this machine draws, "
                                "e.g. U+%5: customers see boxes; looked in %6 (for \"%7\") and "
                                "the %8 other installed font families; install a font for its "
                                "script")
                     .arg(name(key), QLatin1String(what))
                     .arg(missing.size())
                     .arg(missing.size() == 1 ? QString() : QStringLiteral("s"))
                     .arg(missing.first(), 4, 16, QLatin1Char('0'))
                     .arg(QFontInfo(font).family(), font.family())
                     .arg(qMax(0, int(families.size()) - 1)),
                 at.line, at.column);
}

bool fits(const QRect &inked, const QSize &box)
{
    // Null ink needs its own test, because contains() is false for a null rectangle and a text
    // that draws nothing would count as cut off. A box 100 wide covers x = 0 to 99, so ink with
    // right() at 99 fits and at 100 does not.
    return inked.isNull() || QRect(QPoint(0, 0), box).contains(inked);
}

QString quotedText(const QString &text)
{
    QString shown = text;
    // Line breaks become blanks so that the quoted text stays on one line of the finding.
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// A description: the launcher has broken it into lines for its box, which
// shows those from the top that fit.
void checkDescription(QLabel *label, std::optional<int> rightToLeftEdge, Key key,
                      const ConfigCheck::Places &places, const QString &file, Findings &findings)
{
    const ConfigCheck::Position at = places.value(name(key));
    const QString text = label->text();
    if (text.isEmpty())
        return;
    checkGlyphs(text, label->font(), key, "the description", places, file, findings);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QSize box = label->contentsRect().size();
    const QRect inked = labelInk(label, rightToLeftEdge);
    if (inked.isNull())
        return;
    // A line wider than the box is cut at its side.
    const QFontMetrics metrics(label->font());
    for (int i = 0; i < lines.size(); ++i) {
        // Both conditions are needed: over measures this line alone, while inked covers the whole
        // text. A line that measures too wide is let pass when no ink crosses a side, as when the
        // surplus is empty space.
        const int over = descriptionLineWidth(metrics, lines.at(i)) - box.width();
        if (over > 0 && (inked.left() < 0 || inked.right() >= box.width()))
            findings.add(
                Findings::Warning, file,
                QStringLiteral("%1 line %2, \"%3\", is %4 pixels wider than its box "
                               "and is cut at the %5 edge; shorten its words")
                    .arg(name(key))
                    .arg(i + 1)
                    .arg(lines.at(i).trimmed().left(30))
                    .arg(over)
                    .arg(inked.left() < 0 ? QStringLiteral("left") : QStringLiteral("right")),
                at.line, at.column);
    }
    // Rows above the box are negative, so a top of -3 means three rows are lost.
    if (inked.top() < 0)
        findings.add(Findings::Warning, file,
                     QStringLiteral("%1: marks above its first line, \"%2\", rise %3 pixels "
                                    "above its box and are cut off")
                         .arg(name(key), lines.first().trimmed().left(30))
                         .arg(-inked.top()),
                     at.line, at.column);
    // bottom() is the last inked row, counted from 0, so in a box 100 high it may be 99 at most.
    // Passing this test also gives the search below its premise: all lines together do not fit.
    if (inked.bottom() < box.height())
        return;
    // The most lines from the top that show whole.
    const auto below = [&](int n) {
        // The probe takes over the label's font, alignment and geometry, so that the first n lines
        // are measured in the same box while the window's own label keeps its text.
        QLabel probe;
        probe.setFont(label->font());
        probe.setAlignment(label->alignment());
        probe.setGeometry(label->geometry());
        probe.setText(QStringList(lines.mid(0, n)).join(QLatin1Char('\n')));
        return labelInk(&probe, rightToLeftEdge).bottom() >= box.height();
    };
    // Search by halving: low lines are known to show whole, high lines are known not to, and the
    // loop ends when the two are neighbours. With 8 lines of which 5 fit, 4 fits, 6 does not, 5
    // does, and low ends at 5. This relies on added lines not making the text end higher up.
    int low = 0;
    int high = int(lines.size());
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (below(mid) ? high : low) = mid;
    }
    int hidden = low;
    while (hidden < lines.size() && lines.at(hidden).trimmed().isEmpty())
        ++hidden;
    // If the hidden lines are all blank, hidden is past the end and value() yields an empty
    // string. The last figure is the number of rows lost: a bottom of 104 in a box 100 high gives
    // 104 + 1 - 100 = 5.
    findings.add(Findings::Warning, file,
                 QStringLiteral("%1 does not fit its box: broken into lines as the launcher "
                                "breaks it, %2 of its %3 lines show; from line %4, \"%5\", on it "
                                "is hidden below the box, %6 pixels; shorten it")
                     .arg(name(key))
                     .arg(low)
                     .arg(lines.size())
                     .arg(hidden + 1)
                     .arg(lines.value(hidden).trimmed().left(30))
                     .arg(inked.bottom() + 1 - box.height()),
                 at.line, at.column);
}

// A label of one line (or more, if the text says so).
void checkLabel(QLabel *label, std::optional<int> rightToLeftEdge, Key key, const char *what,
                const ConfigCheck::Places &places, const QString &file, Findings &findings)
{
    const ConfigCheck::Position at = places.value(name(key));
    const QString text = label->text();
    if (text.isEmpty())
        return;
    checkGlyphs(text, label->font(), key, what, places, file, findings);
    const QSize box = label->contentsRect().size();
    const QRect inked = labelInk(label, rightToLeftEdge);
    if (fits(inked, box))
        return;
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    // One finding at most comes from the measuring, and the sides go before the height: a text
    // that is both too wide and too high is reported as too wide. The wording for the right edge
    // can use right() + 1 as the width needed, because the left edge has been ruled out by then.
    if (inked.left() < 0)
        findings.add(Findings::Warning, file,
                     QStringLiteral("%1 %2 is %3 pixels wide; %4 is %5 pixels wide and cuts "
                                    "off its left end, %6 pixels; shorten it")
                         .arg(name(key), quotedText(text))
                         .arg(inked.width())
                         .arg(QLatin1String(what))
                         .arg(box.width())
                         .arg(-inked.left()),
                     at.line, at.column);
    else if (inked.right() >= box.width())
        findings.add(Findings::Warning, file,
                     QStringLiteral("%1 %2 is %3 pixels wide; %4 is %5 pixels wide and cuts "
                                    "off the rest; shorten it")
                         .arg(name(key), quotedText(text))
                         .arg(inked.right() + 1)
                         .arg(QLatin1String(what))
                         .arg(box.width()),
                     at.line, at.column);
    else
        findings.add(
            Findings::Warning, file,
            QStringLiteral("%1 has %2 line%3; %4 is %5 pixels high and cuts off %6%7")
                .arg(name(key))
                .arg(lines)
                .arg(lines == 1 ? QString() : QStringLiteral("s"))
                .arg(QLatin1String(what))
                .arg(box.height())
                .arg(inked.top() < 0 && inked.bottom() >= box.height()
                         ? QStringLiteral("its top and bottom")
                     : inked.top() < 0 ? QStringLiteral("the top of its first line")
                                       : QStringLiteral("the bottom of its last line "
                                                        "(descenders)"))
                .arg(key == Key::Copyright ? QStringLiteral("; each % starts a line") : QString()),
            at.line, at.column);
}

// A product caption, drawn from its offset in the button's top-left corner.
void checkCaption(QImageButton *button, Key key, const ConfigCheck::Places &places,
                  const QString &file, Findings &findings)
{
    const ConfigCheck::Position at = places.value(name(key));
    const QString text = button->text();
    if (text.isEmpty())
        return;
    checkGlyphs(text, button->font(), key, "the button's caption", places, file, findings);
    const QPoint offset = button->textOffset();
    const QSize box = TextFitCheck::captionRoom(button).size();
    const QRect inked = TextFitCheck::captionInk(button);
    if (fits(inked, box))
        return;
    // Ink is counted from where the caption starts, so offset.y() is added to get rows of the
    // button: an offset of 6 and an ink top of -9 give -3, three rows above the button.
    if (offset.y() + inked.top() < 0)
        findings.add(Findings::Warning, file,
                     QStringLiteral("%1 %2 is %3 pixels high; its button is %4 pixels high and "
                                    "cuts off its top and bottom")
                         .arg(name(key), quotedText(text))
                         .arg(inked.height())
                         .arg(button->height()),
                     at.line, at.column);
    else if (inked.right() >= box.width())
        findings.add(Findings::Warning, file,
                     QStringLiteral("%1 %2 is %3 pixels wide; its button has %4 pixels right "
                                    "of where the caption starts, and cuts off the rest")
                         .arg(name(key), quotedText(text))
                         .arg(inked.right() + 1)
                         .arg(box.width()),
                     at.line, at.column);
    else
        findings.add(Findings::Warning, file,
                     QStringLiteral("%1 %2 reaches %3 pixels below the top of its button, "
                                    "which is %4 pixels high: its bottom (descenders) is cut off")
                         .arg(name(key), quotedText(text))
                         .arg(offset.y() + inked.bottom() + 1)
                         .arg(button->height()),
                     at.line, at.column);
}

// A fixed caption in the window's translation, drawn as a product caption is.
void checkFixedCaption(QImageButton *button, const char *written, const QString &file,
                       const QString &tag, Findings &findings)
{
    const QString text = button->text();
    // A caption equal to the written one has not been translated, and this check is about
    // translations.
    if (text.isEmpty() || text == QLatin1String(written))
        return;
    const QPoint offset = button->textOffset();
    const QSize box = TextFitCheck::captionRoom(button).size();
    const QRect inked = TextFitCheck::captionInk(button);
    if (fits(inked, box))
        return;
    // Without a vendor's file the launcher's own translation is shown.
    const QString remedy = file.isEmpty()
                               ? QStringLiteral("; ship %1 with a shorter one")
                                     .arg(QString::fromLatin1(SuiteLanguage::translationFile(tag)))
                               : QStringLiteral("; shorten it");
    // With no file to point at, the message itself has to say whose translation is shown; with
    // one, the finding already names it.
    const QString source =
        file.isEmpty() ? QStringLiteral("the launcher's own translation, ") : QString();
    QString what;
    // In rows of the button, an offset of 6 and an ink bottom of 34 give 40, which is past the
    // last row, 39, of a button 40 high. Height is tested first, so a caption that is too high and
    // too wide gets the message about height.
    if (offset.y() + inked.top() < 0 || offset.y() + inked.bottom() >= button->height())
        what = QStringLiteral("reaches past the top or bottom of its button, which is %1 "
                              "pixels high")
                   .arg(button->height());
    else
        what = QStringLiteral("is %1 pixels wide; its button has %2 pixels right of where the "
                              "caption starts, and cuts off the rest")
                   .arg(inked.right() + 1)
                   .arg(box.width());
    findings.add(Findings::Warning, file,
                 QStringLiteral("the %1 button's caption %2(%3) %4%5")
                     .arg(QLatin1String(written), source, quotedText(text), what, remedy));
}

// With onlyPlaced, a key that places lacks is skipped, so that a text inherited from the default
// configuration is not reported against a language's file that does not contain it.
void checkTexts(LauncherView &view, const ConfigCheck::Places &places, bool onlyPlaced,
                const QString &file, Findings &findings)
{
    MainWindow &w = view.window();
    // A language's window shows the other keys as the default one does.
    const auto wanted = [&](Key key) { return !onlyPlaced || places.contains(name(key)); };
    const auto checkLabelOf = [&](QLabel *label, Key key, const char *what) {
        if (wanted(key))
            checkLabel(label, w.rightToLeftEdge(label), key, what, places, file, findings);
    };
    const auto checkDescriptionOf = [&](Key key) {
        if (wanted(key))
            checkDescription(w.label_des, w.rightToLeftEdge(w.label_des), key, places, file,
                             findings);
    };
    const auto checkCaptionOf = [&](QImageButton *button, Key key) {
        if (wanted(key))
            checkCaption(button, key, places, file, findings);
    };
    checkLabelOf(w.label_productName, Key::ProductName, "the suite name's label");
    checkLabelOf(w.label_copyRight, Key::Copyright, "its label");
    checkCaptionOf(w.pbtnDVD, Key::DvdName);
    checkCaptionOf(w.pbtnVideo, Key::VideoName);

    // The product texts show when the mouse is over the product's button.
    LauncherView::enter(w.pbtnDVD);
    // Has to follow the enter above: before it, the shared labels do not yet hold this product's
    // texts.
    checkLabelOf(w.label_title, Key::DvdFeatureName, "the feature title's label");
    checkDescriptionOf(Key::DvdDescription);
    LauncherView::leave(w.pbtnDVD);
    LauncherView::enter(w.pbtnVideo);
    checkLabelOf(w.label_title, Key::VideoFeatureName, "the feature title's label");
    checkDescriptionOf(Key::VideoDescription);
    // Hands the view back with the mouse over neither product button.
    LauncherView::leave(w.pbtnVideo);
}

} // namespace

void TextFitCheck::run(LauncherView &view, const ConfigCheck::Places &places, Findings &findings)
{
    // false checks all the keys, also those that have no entry in places.
    checkTexts(view, places, false, ConfigCheck::kFile, findings);
}

void TextFitCheck::runLanguage(LauncherView &view, const QString &file,
                               const ConfigCheck::Places &places, const QString &captionsFile,
                               Findings &findings)
{
    // The two halves are independent: an empty file skips the configured texts, an empty tag skips
    // the fixed captions. They may come from different files, so each half reports against its
    // own.
    if (!file.isEmpty())
        checkTexts(view, places, true, file, findings);
    const QString &tag = view.window().textLanguage();
    if (tag.isEmpty())
        return;
    MainWindow &w = view.window();
    checkFixedCaption(w.pbtnHome, "Homepage", captionsFile, tag, findings);
    checkFixedCaption(w.pbtnOrder, "Purchase", captionsFile, tag, findings);
}

QRect TextFitCheck::captionInk(const QImageButton *button)
{
    // The result is relative to where the caption starts, not to the button's corner, and can have
    // negative coordinates or reach past captionRoom.
    return ink(button->font(), Qt::AlignLeft, button->text(), captionRoom(button).size());
}

QRect TextFitCheck::captionRoom(const QImageButton *button)
{
    // A button of 200 x 40 with its caption at (50, 10) leaves 150 x 30. The rectangle still
    // starts at (0, 0), to match captionInk; whoever compares with the button itself has to add
    // the offset.
    const QPoint offset = button->textOffset();
    return QRect(QPoint(0, 0), button->size() - QSize(offset.x(), offset.y()));
}

// Qt falls back through every font that covers a script, so a character
// still drawn with the missing glyph has none.
QList<uint> TextFitCheck::undrawable(const QString &text, const QFont &font)
{
    QList<uint> missing;
    // UCS-4 gives one number per character, also for those beyond U+FFFF that a QString stores as
    // two units; going through the QChars would test halves of them.
    const auto codes = text.toUcs4();
    for (const uint code : codes) {
        const QChar::Category category = QChar::category(code);
        // Control and format characters and blanks have no shape for a customer to miss, so a font
        // without a glyph for them is not reported. A character already found is not laid out
        // again.
        if (missing.contains(code) || category == QChar::Other_Control ||
            category == QChar::Other_Format || QChar::isSpace(code))
            continue;
        QString one;
        // U+1F600, for example, becomes the pair D83D DE00.
        if (QChar::requiresSurrogates(code))
            one = QString(QChar(QChar::highSurrogate(code))) + QChar(QChar::lowSurrogate(code));
        else
            one = QChar(static_cast<ushort>(code));
        // Each character gets a layout of its own, so that a missing glyph can be traced to it; in
        // a longer text, glyphs and characters need not match one to one.
        QTextLayout layout(one, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        // Glyph index 0 is the one a font uses for characters it lacks, commonly drawn as a box.
        for (const QGlyphRun &run : layout.glyphRuns())
            if (run.glyphIndexes().contains(0))
                missing.append(code);
    }
    return missing;
}
