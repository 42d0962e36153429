#include "TextFitCheck.h"

#include "ConfigCheck.h"
#include "Findings.h"
#include "LauncherView.h"
#include "MainWindow.h"
#include "SuiteLayout.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace {

using Key = SuiteLayout::Key;

QString name(Key key)
{
    return QLatin1String(SuiteLayout::keyName(key));
}

// Where the text's ink falls, relative to the top-left corner of box, when
// drawn as a label or button draws it into box (flags as theirs) but not
// clipped. Null when nothing is drawn.
QRect ink(const QFont &font, int flags, const QString &text, const QSize &box)
{
    const QSize need =
        QFontMetrics(font).boundingRect(QRect(0, 0, 1 << 20, 1 << 20), flags, text).size();
    const int margin = 4 + font.pixelSize() + font.pointSize();
    const QPoint at(margin, qMax(need.height(), box.height()) + margin);
    QImage canvas(at.x() + box.width() + need.width() + margin, 2 * at.y() + box.height(),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(at, box), flags | Qt::TextDontClip, text);
    painter.end();
    QRect found;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            // Faint edge pixels of smoothing are not missed when cut off.
            if (qAlpha(line[x]) >= 96)
                found |= QRect(x, y, 1, 1);
    }
    return found.translated(-at);
}

bool fits(const QRect &inked, const QSize &box)
{
    return inked.isNull() || QRect(QPoint(0, 0), box).contains(inked);
}

QString quotedText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// A description: the launcher has broken it into lines for its box, which
// shows those from the top that fit.
void checkDescription(QLabel *label, Key key, const ConfigCheck::Places &places, Findings &findings)
{
    const ConfigCheck::Position at = places.value(name(key));
    const QString text = label->text();
    if (text.isEmpty())
        return;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int flags = int(label->alignment());
    const QSize box = label->contentsRect().size();
    const auto prefix = [&](int n) { return QStringList(lines.mid(0, n)).join(QLatin1Char('\n')); };
    const auto below = [&](int n) {
        return ink(label->font(), flags, prefix(n), box).bottom() >= box.height();
    };
    if (!below(int(lines.size())))
        return;
    // The most lines from the top that show whole.
    int low = 0;
    int high = int(lines.size());
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (below(mid) ? high : low) = mid;
    }
    int hidden = low;
    while (hidden < lines.size() && lines.at(hidden).trimmed().isEmpty())
        ++hidden;
    findings.add(Findings::Warning, ConfigCheck::kFile,
                 QStringLiteral("%1 does not fit its box: broken into lines as the launcher "
                                "breaks it, %2 of its %3 lines show; from line %4, \"%5\", on it "
                                "is hidden below the box; shorten it")
                     .arg(name(key))
                     .arg(low)
                     .arg(lines.size())
                     .arg(hidden + 1)
                     .arg(lines.value(hidden).trimmed().left(30)),
                 at.line, at.column);
}

// A label of one line (or more, if the text says so).
void checkLabel(QLabel *label, Key key, const char *what, const ConfigCheck::Places &places,
                Findings &findings)
{
    const ConfigCheck::Position at = places.value(name(key));
    const QString text = label->text();
    if (text.isEmpty())
        return;
    const QSize box = label->contentsRect().size();
    const QRect inked = ink(label->font(), int(label->alignment()), text, box);
    if (fits(inked, box))
        return;
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    if (inked.right() >= box.width())
        findings.add(Findings::Warning, ConfigCheck::kFile,
                     QStringLiteral("%1 %2 is %3 pixels wide; %4 is %5 pixels wide and cuts "
                                    "off the rest; shorten it")
                         .arg(name(key), quotedText(text))
                         .arg(inked.right() + 1)
                         .arg(QLatin1String(what))
                         .arg(box.width()),
                     at.line, at.column);
    else
        findings.add(
            Findings::Warning, ConfigCheck::kFile,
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
                  Findings &findings)
{
    const ConfigCheck::Position at = places.value(name(key));
    const QString text = button->text();
    if (text.isEmpty())
        return;
    const QPoint offset = button->textOffset();
    const QSize box = button->size() - QSize(offset.x(), offset.y());
    const QRect inked = ink(button->font(), Qt::AlignLeft, text, box);
    if (fits(inked, box))
        return;
    if (inked.right() >= box.width())
        findings.add(Findings::Warning, ConfigCheck::kFile,
                     QStringLiteral("%1 %2 is %3 pixels wide; its button has %4 pixels right "
                                    "of where the caption starts, and cuts off the rest")
                         .arg(name(key), quotedText(text))
                         .arg(inked.right() + 1)
                         .arg(box.width()),
                     at.line, at.column);
    else
        findings.add(Findings::Warning, ConfigCheck::kFile,
                     QStringLiteral("%1 %2 reaches %3 pixels below the top of its button, "
                                    "which is %4 pixels high: its bottom (descenders) is cut off")
                         .arg(name(key), quotedText(text))
                         .arg(offset.y() + inked.bottom() + 1)
                         .arg(button->height()),
                     at.line, at.column);
}

} // namespace

void TextFitCheck::run(LauncherView &view, const ConfigCheck::Places &places, Findings &findings)
{
    MainWindow &w = view.window();
    checkLabel(w.label_productName, Key::ProductName, "the suite name's label", places, findings);
    checkLabel(w.label_copyRight, Key::Copyright, "its label", places, findings);
    checkCaption(w.pbtnDVD, Key::DvdName, places, findings);
    checkCaption(w.pbtnVideo, Key::VideoName, places, findings);

    // The product texts show when the mouse is over the product's button.
    LauncherView::enter(w.pbtnDVD);
    checkLabel(w.label_title, Key::DvdFeatureName, "the feature title's label", places, findings);
    checkDescription(w.label_des, Key::DvdDescription, places, findings);
    LauncherView::leave(w.pbtnDVD);
    LauncherView::enter(w.pbtnVideo);
    checkLabel(w.label_title, Key::VideoFeatureName, "the feature title's label", places, findings);
    checkDescription(w.label_des, Key::VideoDescription, places, findings);
    LauncherView::leave(w.pbtnVideo);
}
