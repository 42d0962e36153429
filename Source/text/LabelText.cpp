#include "LabelText.h"

#include "DescriptionLines.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The direction of the paragraph that starts at line nFirst: that of its first
// strong letter after an item's number.
Qt::LayoutDirection paragraphDirection(const QStringList &lines, int nFirst)
{
    for (int i = nFirst; i < lines.size() && !lines.at(i).isEmpty(); ++i) {
        const QString &line = lines.at(i);
        for (int k = i == nFirst && isDescriptionItemStart(line) ? 2 : 0; k < line.size(); ++k) {
            switch (line.at(k).direction()) {
            case QChar::DirL:
                return Qt::LeftToRight;
            case QChar::DirR:
            case QChar::DirAL:
                return Qt::RightToLeft;
            default:
                break;
            }
        }
    }
    return Qt::LeftToRight;
}

// One line laid out in its paragraph's direction below the height laid out
// so far, which it adds to. Laid out once, unbounded; a right-to-left line is
// then moved to end at the edge, or, too long for the edge but not for the
// box, to start at the box's left edge.
std::unique_ptr<QTextLayout> layOutLine(const QString &text, const QFont &font,
                                        Qt::LayoutDirection direction, int nEdge, int boxWidth,
                                        const QFontMetrics &fontMetrics, qreal &height)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignAbsolute |
                        (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    layout->setTextOption(option);
    layout->beginLayout();
    const qreal unbounded = 1 << 20;
    QTextLine line = layout->createLine();
    line.setLineWidth(unbounded);
    qreal x = 0;
    if (direction == Qt::RightToLeft) {
        const qreal natural = line.naturalTextWidth();
        x = (natural <= nEdge ? nEdge : natural <= boxWidth ? natural : boxWidth) - unbounded;
    }
    height = std::ceil(height + fontMetrics.leading());
    line.setPosition(QPointF(x, height));
    height += line.height();
    layout->endLayout();
    return layout;
}

// Where the laid-out lines start in the box, by the label's alignment.
qreal textTop(const std::vector<std::unique_ptr<QTextLayout>> &layouts, const QStringList &lines,
              const QFontMetrics &fontMetrics, Qt::Alignment alignment, int boxHeight, qreal height)
{
    // Marks above the first line's letters (Arabic hamza, Hebrew points) that
    // would rise above the box move the text down just below its edge; Qt 5's
    // hinted glyphs reach a pixel past the outline they are measured by.
    const int above = layouts.empty() || layouts.front()->lineCount() == 0
                          ? 0
                          : fontMetrics.boundingRect(lines.first()).top() +
                                qRound(layouts.front()->lineAt(0).ascent());
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    const int rise = above < 0 ? above - 1 : 0;
#else
    const int rise = qMin(above, 0);
#endif
    qreal top = qMax(0, -rise);
    if (alignment & Qt::AlignBottom)
        top = boxHeight - height;
    else if (alignment & Qt::AlignVCenter)
        top = qMax(top, (boxHeight - height) / 2);
    return top;
}

} // namespace

bool LabelText::Look::operator==(const Look &other) const
{
    return font == other.font && brush == other.brush && alignment == other.alignment &&
           direction == other.direction && rightToLeftEdge == other.rightToLeftEdge;
}

LabelText::Look LabelText::lookOf(const QLabel *label, std::optional<int> rightToLeftEdge)
{
    QPalette palette = label->palette();
    palette.setCurrentColorGroup(!label->isEnabled()       ? QPalette::Disabled
                                 : label->isActiveWindow() ? QPalette::Active
                                                           : QPalette::Inactive);
    Look look;
    look.font = label->font();
    look.brush = palette.brush(label->foregroundRole());
    look.alignment = label->alignment();
    look.direction = label->layoutDirection();
    look.rightToLeftEdge = rightToLeftEdge;
    return look;
}

bool LabelText::isPlainText(const QLabel *label, const QString &text)
{
    return label->textFormat() == Qt::PlainText ||
           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
}

void LabelText::draw(QPainter &painter, const QString &text, const QRect &box, const Look &look)
{
    painter.save();
    painter.setFont(look.font);
    painter.setPen(QPen(look.brush, painter.pen().widthF()));
    if (!look.rightToLeftEdge || !hasRightToLeftText(text)) {
        // As the label draws itself.
        painter.setLayoutDirection(look.direction);
        const Qt::Alignment align = QStyle::visualAlignment(
            text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, look.alignment);
        painter.drawText(box, int(align) | Qt::TextDontClip, text);
        painter.restore();
        return;
    }

    // Line by line, as the label lays out its lines, each in its paragraph's direction.
    const QFontMetrics fontMetrics(look.font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    qreal height = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0 || lines.at(i - 1).isEmpty())
            direction = paragraphDirection(lines, i);
        layouts.push_back(layOutLine(lines.at(i), look.font, direction, *look.rightToLeftEdge,
                                     box.width(), fontMetrics, height));
    }
    const qreal top = textTop(layouts, lines, fontMetrics, look.alignment, box.height(), height);
    for (const auto &layout : layouts)
        layout->draw(&painter, QPointF(box.x(), box.y() + top));
    painter.restore();
}
