#include "LabelText.h"

#include "DescriptionLines.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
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

bool isPlainText(const QLabel *label, const QString &text)
{
    return label->textFormat() == Qt::PlainText ||
           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
}

// Only plain text holding right-to-left letters needs more than the label does.
bool drawsItself(const QLabel *label, const QString &text)
{
    return isPlainText(label, text) && hasRightToLeftText(text);
}

// Whether text holds letters of a script other than Latin, which Qt shapes
// through fallback fonts and blends glyph by glyph at every paint.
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

// Text that costs a product's hover more than a millisecond to draw is kept
// drawn; Latin text stays the label's own, drawn as it always was.
bool keepsDrawn(const QLabel *label, const QString &text)
{
    return isPlainText(label, text) && (hasRightToLeftText(text) || hasOtherScript(text));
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

bool isWhole(qreal value)
{
    return value == std::floor(value);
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

void LabelText::install(QLabel *label, int nBoxWidth)
{
    label->installEventFilter(new LabelText(label, nBoxWidth));
}

LabelText::~LabelText() = default;

bool LabelText::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label || event->type() != QEvent::Paint || !keepsDrawn(label, label->text()))
        return false;
    QPainter painter(label);
    // Kept at the device's density, a whole number of pixels a pixel; a
    // painter that would resample the drawing draws afresh.
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale || transform.m11() != transform.m22() ||
        !keptAt(transform.m11()) || !isWhole(transform.dx()) || !isWhole(transform.dy()))
        draw(painter, label, QPoint(0, 0));
    else
        painter.drawImage(QPointF(0, 0), drawn(label, label->text(), transform.m11()));
    return true;
}

bool LabelText::keptAt(qreal ratio)
{
    return ratio >= 1 && isWhole(ratio);
}

void LabelText::prepare(QLabel *label, const QString &text)
{
    LabelText *own = label->findChild<LabelText *>(QString(), Qt::FindDirectChildrenOnly);
    const qreal ratio = label->devicePixelRatioF();
    if (own && keepsDrawn(label, text) && keptAt(ratio))
        own->drawn(label, text, ratio);
}

// The label's text drawn on a transparent picture of the label, kept for the
// last two texts: hovering back onto a product blends one picture instead of
// shaping its text and blending each glyph again.
const QImage &LabelText::drawn(const QLabel *label, const QString &text, qreal ratio)
{
    Drawn key;
    key.text = text;
    key.font = label->font();
    key.brush = textBrush(label);
    key.alignment = label->alignment();
    key.contents = label->contentsRect();
    key.size = label->size();
    key.ratio = ratio;
    key.dpi = QPoint(label->logicalDpiX(), label->logicalDpiY());
    const auto same = [&key](const Drawn &kept) {
        return kept.text == key.text && kept.font == key.font && kept.brush == key.brush &&
               kept.alignment == key.alignment && kept.contents == key.contents &&
               kept.size == key.size && kept.ratio == key.ratio && kept.dpi == key.dpi;
    };
    auto it = std::find_if(m_drawn.begin(), m_drawn.end(), same);
    if (it == m_drawn.end()) {
        const std::size_t kKept = 2;
        if (m_drawn.size() == kKept)
            m_drawn.pop_back();
        key.image = QImage(key.size * ratio, QImage::Format_ARGB32_Premultiplied);
        key.image.setDevicePixelRatio(ratio);
        // The label's resolution, which its font's pixel size follows: Qt 5
        // gives a new image 72 dpi.
        key.image.setDotsPerMeterX(qRound(key.dpi.x() / 0.0254));
        key.image.setDotsPerMeterY(qRound(key.dpi.y() / 0.0254));
        key.image.fill(Qt::transparent);
        QPainter painter(&key.image);
        drawText(painter, label, text, QPoint(0, 0));
        painter.end();
        m_drawn.insert(m_drawn.begin(), std::move(key));
    } else if (it != m_drawn.begin()) {
        std::rotate(m_drawn.begin(), it, it + 1);
    }
    return m_drawn.front().image;
}

void LabelText::draw(QPainter &painter, const QLabel *label, const QPoint &at)
{
    drawText(painter, label, label->text(), at);
}

void LabelText::drawText(QPainter &painter, const QLabel *label, const QString &text,
                         const QPoint &at)
{
    const QRect box = label->contentsRect().translated(at);
    const LabelText *own = label->findChild<LabelText *>(QString(), Qt::FindDirectChildrenOnly);
    painter.save();
    painter.setFont(label->font());
    painter.setPen(QPen(textBrush(label), painter.pen().widthF()));
    if (!own || !drawsItself(label, text)) {
        // As the label draws itself.
        painter.setLayoutDirection(label->layoutDirection());
        const Qt::Alignment align = QStyle::visualAlignment(
            text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, label->alignment());
        painter.drawText(box, int(align) | Qt::TextDontClip, text);
        painter.restore();
        return;
    }

    // Line by line, as the label lays out its lines, each in its paragraph's direction.
    const QFontMetrics fontMetrics(label->font());
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    qreal height = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0 || lines.at(i - 1).isEmpty())
            direction = paragraphDirection(lines, i);
        layouts.emplace_back(new QTextLayout(lines.at(i), label->font()));
        QTextLayout &layout = *layouts.back();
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
            x = (natural <= own->m_nBoxWidth ? own->m_nBoxWidth
                 : natural <= box.width()    ? natural
                                             : box.width()) -
                unbounded;
        }
        height = std::ceil(height + fontMetrics.leading());
        line.setPosition(QPointF(x, height));
        height += line.height();
        layout.endLayout();
    }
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
    if (label->alignment() & Qt::AlignBottom)
        top = box.height() - height;
    else if (label->alignment() & Qt::AlignVCenter)
        top = qMax(top, (box.height() - height) / 2);
    for (const auto &layout : layouts)
        layout->draw(&painter, QPointF(box.x(), box.y() + top));
    painter.restore();
}
