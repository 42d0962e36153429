/*
 * Paints a label's text from pictures drawn once when that text is plain and holds right-to-left
 * letters or another script. The event filter catches the label's paint event, builds a key from
 * the label's present state and blends the picture kept under it; prepare() fills the same store
 * ahead of time. Nothing clears the store on a change: a new font, size or density gives a key
 * that matches no kept picture.
 */
#include "LabelTextKeeper.h"

#include "DescriptionLines.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Whether text holds letters of a script other than Latin.
bool hasOtherScript(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        uint c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        // "DVD 5" has Latin and Common characters only and stays with the label; one Greek letter
        // is enough to return true.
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

bool keepsDrawn(const QLabel *label, const QString &text)
{
    return LabelText::isPlainText(label, text) &&
           (hasRightToLeftText(text) || hasOtherScript(text));
}

bool isWhole(qreal value)
{
    return value == std::floor(value);
}

// A drawing is kept at whole densities only; any other would be resampled.
bool keptAt(qreal ratio)
{
    return ratio >= 1 && isWhole(ratio);
}

} // namespace

bool LabelTextKeeper::Key::operator==(const Key &other) const
{
    return text == other.text && look == other.look && contents == other.contents &&
           size == other.size && ratio == other.ratio && dpi == other.dpi;
}

LabelTextKeeper::LabelTextKeeper(QLabel *label, int rightToLeftEdge)
    : QObject(label), m_label(label), m_nRightToLeftEdge(rightToLeftEdge)
{
    label->installEventFilter(this);
}

LabelTextKeeper::~LabelTextKeeper() = default;

LabelText::Look LabelTextKeeper::look() const
{
    return LabelText::lookOf(m_label, m_nRightToLeftEdge);
}

bool LabelTextKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_label || event->type() != QEvent::Paint ||
        !keepsDrawn(m_label, m_label->text()))
        return false;
    QPainter painter(m_label);
    // A painter that would resample the drawing draws afresh: one that turns,
    // scales by other than a whole number or moves by part of a pixel.
    const QTransform transform = painter.deviceTransform();
    // Scale 2 at whole offsets maps picture pixels onto device pixels one to one; scale 1.25, a
    // mirroring -1 or an offset of 0.5 is drawn afresh.
    if (transform.type() > QTransform::TxScale || transform.m11() != transform.m22() ||
        !keptAt(transform.m11()) || !isWhole(transform.dx()) || !isWhole(transform.dy()))
        LabelText::draw(painter, m_label->text(), m_label->contentsRect(), look());
    else
        painter.drawImage(QPointF(0, 0), drawn(keyFor(m_label->text(), transform.m11())));
    // Stops the event here, or the label would paint its own text over this one.
    return true;
}

void LabelTextKeeper::prepare(const QString &text)
{
    // The paint looks the picture up by the painter's scale, so a prepared one is found only where
    // that equals this ratio.
    const qreal ratio = m_label->devicePixelRatioF();
    if (keepsDrawn(m_label, text) && keptAt(ratio))
        drawn(keyFor(text, ratio));
}

LabelTextKeeper::Key LabelTextKeeper::keyFor(const QString &text, qreal ratio) const
{
    Key key;
    key.text = text;
    key.look = look();
    key.contents = m_label->contentsRect();
    key.size = m_label->size();
    key.ratio = ratio;
    key.dpi = QPoint(m_label->logicalDpiX(), m_label->logicalDpiY());
    return key;
}

// The text drawn on a transparent picture of the label.
const QImage &LabelTextKeeper::drawn(const Key &key)
{
    auto it = std::find_if(m_kept.begin(), m_kept.end(),
                           [&key](const Kept &kept) { return kept.key == key; });
    if (it == m_kept.end()) {
        const std::size_t kKept = 2;
        // The front is the latest used. With A, B kept, asking for C drops B and leaves C, A.
        if (m_kept.size() == kKept)
            m_kept.pop_back();
        QImage image(key.size * key.ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(key.ratio);
        // The label's resolution, which its font's pixel size follows: Qt 5
        // gives a new image 72 dpi.
        image.setDotsPerMeterX(qRound(key.dpi.x() / 0.0254));
        // An inch is 0.0254 m, so 96 dpi becomes 3780 dots per metre.
        image.setDotsPerMeterY(qRound(key.dpi.y() / 0.0254));
        // A new QImage's pixels are uninitialised.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        LabelText::draw(painter, key.text, key.contents, key.look);
        // The painter must let go of the image before it is moved into the store.
        painter.end();
        ++m_nDrawings;
        m_kept.insert(m_kept.begin(), Kept{key, std::move(image)});
    } else if (it != m_kept.begin()) {
        std::rotate(m_kept.begin(), it, it + 1);
    }
    // The reference holds only until the next call, which may reorder or drop pictures.
    return m_kept.front().image;
}
