#include "LabelText.h"

#include "DescriptionLines.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Whether text holds letters of a script other than Latin: Qt shapes such text
// through fallback fonts, which is worth doing once, not at every paint.
bool hasOtherScript(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        uint c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        switch (QChar::script(c)) {
        case QChar::Script_Latin:
        case QChar::Script_Common:
        case QChar::Script_Inherited:
        case QChar::Script_Unknown:
            break;
        default:
            return true;
        }
    }
    return false;
}

// Plain text holding right-to-left letters needs more than the label does;
// text in other scripts is kept laid out between paints. Latin text is left
// to the label.
bool drawsItself(const QLabel *label)
{
    const QString text = label->text();
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return false;
    return hasRightToLeftText(text) || hasOtherScript(text);
}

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

QBrush textBrush(const QLabel *label)
{
    QPalette palette = label->palette();
    palette.setCurrentColorGroup(!label->isEnabled()       ? QPalette::Disabled
                                 : label->isActiveWindow() ? QPalette::Active
                                                           : QPalette::Inactive);
    return palette.brush(label->foregroundRole());
}

} // namespace

LabelText::LabelText(QLabel *label, int nBoxWidth) : QObject(label), m_nBoxWidth(nBoxWidth)
{
}

LabelText::~LabelText() = default;

void LabelText::install(QLabel *label, int nBoxWidth)
{
    label->installEventFilter(new LabelText(label, nBoxWidth));
}

bool LabelText::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label || event->type() != QEvent::Paint || !drawsItself(label))
        return false;
    QPainter painter(label);
    draw(painter, label, QPoint(0, 0));
    return true;
}

void LabelText::draw(QPainter &painter, const QLabel *label, const QPoint &at)
{
    const QRect box = label->contentsRect().translated(at);
    const LabelText *own = label->findChild<LabelText *>(QString(), Qt::FindDirectChildrenOnly);
    const QString text = label->text();
    painter.save();
    painter.setFont(label->font());
    painter.setPen(QPen(textBrush(label), painter.pen().widthF()));
    if (!own || !drawsItself(label)) {
        // As the label draws itself.
        painter.setLayoutDirection(label->layoutDirection());
        const Qt::Alignment align = QStyle::visualAlignment(
            text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, label->alignment());
        painter.drawText(box, int(align) | Qt::TextDontClip, text);
        painter.restore();
        return;
    }

    const Laid &laid = own->laidOut(label->font(), text, box.width());
    const int rise = laid.rise;
    const qreal height = laid.height;
    qreal top = qMax(0, -rise);
    if (label->alignment() & Qt::AlignBottom)
        top = box.height() - height;
    else if (label->alignment() & Qt::AlignVCenter)
        top = qMax(top, (box.height() - height) / 2);
    for (const auto &layout : laid.layouts)
        layout->draw(&painter, QPointF(box.x(), box.y() + top));
    painter.restore();
}

// The text laid out line by line, as the label lays out its lines, each in its
// paragraph's direction. The last two texts are kept: hovering back onto a
// product shows its texts again without shaping them again.
const LabelText::Laid &LabelText::laidOut(const QFont &font, const QString &text, int nWidth) const
{
    for (auto it = m_laid.begin(); it != m_laid.end(); ++it) {
        if ((*it)->text == text && (*it)->nWidth == nWidth && (*it)->font == font) {
            if (it != m_laid.begin())
                std::rotate(m_laid.begin(), it, it + 1);
            return *m_laid.front();
        }
    }
    std::unique_ptr<Laid> laid(new Laid);
    laid->text = text;
    laid->font = font;
    laid->nWidth = nWidth;
    const QFontMetrics fontMetrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    qreal height = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0 || lines.at(i - 1).isEmpty())
            direction = paragraphDirection(lines, i);
        laid->layouts.emplace_back(new QTextLayout(lines.at(i), font));
        QTextLayout &layout = *laid->layouts.back();
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignAbsolute |
                            (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        layout.setTextOption(option);
        layout.beginLayout();
        // Laid out once, unbounded; a right-to-left line is then moved to end
        // at the box's right edge, or, too long for the box but not for the
        // label, to start at the label's left edge.
        const qreal unbounded = 1 << 20;
        QTextLine line = layout.createLine();
        line.setLineWidth(unbounded);
        qreal x = 0;
        if (direction == Qt::RightToLeft) {
            const qreal natural = line.naturalTextWidth();
            x = (natural <= m_nBoxWidth ? m_nBoxWidth
                 : natural <= nWidth    ? natural
                                        : nWidth) -
                unbounded;
        }
        height = std::ceil(height + fontMetrics.leading());
        line.setPosition(QPointF(x, height));
        height += line.height();
        layout.endLayout();
    }
    laid->height = height;
    // Marks above the first line's letters (Arabic hamza, Hebrew points) that
    // would rise above the box move the text down just below its edge; Qt 5's
    // hinted glyphs reach a pixel past the outline they are measured by.
    const int above = laid->layouts.empty() || laid->layouts.front()->lineCount() == 0
                          ? 0
                          : fontMetrics.boundingRect(lines.first()).top() +
                                qRound(laid->layouts.front()->lineAt(0).ascent());
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    laid->rise = above < 0 ? above - 1 : 0;
#else
    laid->rise = qMin(above, 0);
#endif
    const std::size_t kKept = 2;
    if (m_laid.size() == kKept)
        m_laid.pop_back();
    m_laid.emplace(m_laid.begin(), std::move(laid));
    return *m_laid.front();
}
