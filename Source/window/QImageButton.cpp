#include "QImageButton.h"

#include "HighDensityImage.h"

#include <QColor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QtMath>

namespace {

enum QT_BUTTON_STATE
{
    QBS_NORMAL = 0,
    QBS_DOWN = 1,
    QBS_OVER = 2,
    QBS_DISABLE = 3
};

// A picture that cannot be read leaves the previous one in place.
void loadInto(QImage &image, const wchar_t *pFile, qreal ratio)
{
    QImage loaded =
        HighDensityImage::decode(HighDensityImage::read(strconv::toQString(pFile), ratio));
    if (!loaded.isNull())
        image = std::move(loaded);
}

// Bytes read earlier and not decoded yet take the picture's place, unless
// they turn out not to be a picture.
void decodePending(QImage &image, HighDensityImage::Bytes &pending)
{
    if (pending.isEmpty())
        return;
    QImage decoded = HighDensityImage::decode(pending);
    pending = HighDensityImage::Bytes();
    if (!decoded.isNull())
        image = std::move(decoded);
}

// The file is read now and decoded when its state is first painted, so that
// start-up decodes only the pictures it shows.
void readInto(QImage &image, HighDensityImage::Bytes &pending, const wchar_t *pFile, qreal ratio)
{
    HighDensityImage::Bytes bytes = HighDensityImage::read(strconv::toQString(pFile), ratio);
    if (bytes.isEmpty())
        return;
    decodePending(image, pending);
    pending = std::move(bytes);
}

// Enter and Return press a button as Space does, down while held, which a
// push button outside a dialog does not do by itself.
bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isArrowKey(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

QKeyEvent asSpace(const QKeyEvent *event)
{
    return QKeyEvent(event->type(), Qt::Key_Space, event->modifiers(), QStringLiteral(" "),
                     event->isAutoRepeat(), ushort(event->count()));
}

// A ring inside the picture's edge, dark outside and light inside, so that
// it shows on any picture.
void drawFocusRing(QPainter &painter, const QRectF &picture)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0), 2));
    painter.drawRect(picture.adjusted(1, 1, -1, -1));
    painter.setPen(QPen(QColor(255, 255, 255), 2));
    painter.drawRect(picture.adjusted(3, 3, -3, -3));
}

QColor colorFromWord(DWORD cr)
{
    QColor color;
    color.setRgb(static_cast<int>((cr >> 16) & 0xFF), static_cast<int>((cr >> 8) & 0xFF),
                 static_cast<int>(cr & 0xFF), static_cast<int>((cr >> 24) & 0xFF));
    return color;
}

// How far a caption drawn from the top of its rectangle must move up so that
// glyphs of a taller fallback font (CJK), which push its baseline down, stay
// inside a button nHeight high. Glyphs of the button's own font never move it.
int captionRise(const QFont &font, const QString &text, int nTop, int nHeight)
{
    if (text.isEmpty())
        return 0;
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (qRound(line.ascent()) <= metrics.ascent())
        return 0;
    const int nBottom = nTop + qCeil(line.ascent()) + metrics.boundingRect(text).bottom() + 1;
    return qMax(0, nBottom - nHeight);
}

} // namespace

QImageButton::QImageButton(QWidget *parent)
    : QPushButton(parent), txtAlignFlag(Qt::AlignCenter), bMouseOn(false), bImageOver(false),
      crNormal(0xFF000000), crDown(0xFF000000), crOver(0xFF000000), crDisable(0xFF7F7F7F),
      xOffset(0), yOffset(0), bStretchDrawMode(false), m_pEnterEvent(nullptr)
{
}

QImageButton::~QImageButton()
{
    delete m_pEnterEvent;
}

bool QImageButton::setImages(const wchar_t *pNormalFile, const wchar_t *pDownFile,
                             const wchar_t *pOverFile, const wchar_t *pDisableFile,
                             bool bButtonResize, bool bStretchDraw)
{
    if (!pNormalFile || pNormalFile[0] == 0)
        return false;
    // The pictures suit the screen the button is first shown on.
    const qreal ratio = devicePixelRatioF();
    loadInto(img_normal, pNormalFile, ratio);
    if (pDownFile && pDownFile[0])
        readInto(img_down, m_downBytes, pDownFile, ratio);
    if (pOverFile && pOverFile[0])
        readInto(img_on, m_onBytes, pOverFile, ratio);
    if (pDisableFile && pDisableFile[0])
        readInto(img_disable, m_disableBytes, pDisableFile, ratio);
    if (bButtonResize && img_normal.width() > 0)
        resize(HighDensityImage::logicalSize(img_normal));
    bStretchDrawMode = bStretchDraw;
    return true;
}

void QImageButton::setTextAlignment(Qt::AlignmentFlag AlignFlag)
{
    txtAlignFlag = AlignFlag;
}

void QImageButton::setImageTop(bool bTop)
{
    bImageOver = bTop;
}

void QImageButton::setTextOffset(int x, int y)
{
    xOffset = x;
    yOffset = y;
    txtAlignFlag = Qt::AlignLeft;
}

QPoint QImageButton::textOffset() const
{
    if (txtAlignFlag & Qt::AlignVertical_Mask)
        return QPoint(xOffset, yOffset);
    return QPoint(xOffset, yOffset - captionRise(font(), text(), yOffset, height()));
}

void QImageButton::setTextColor(DWORD Normal, DWORD Down, DWORD Over, DWORD Disable)
{
    crNormal = Normal;
    crDown = Down;
    crOver = Over;
    crDisable = Disable;
}

void QImageButton::setEventHandle(stateHandle *pHandle)
{
    // The launcher attaches one handler per button; a replaced one is not leaked.
    if (m_pEnterEvent != pHandle)
        delete m_pEnterEvent;
    m_pEnterEvent = pHandle;
}

void QImageButton::keyPressEvent(QKeyEvent *event)
{
    if (isArrowKey(event)) {
        event->ignore();
        return;
    }
    if (isEnterKey(event)) {
        QKeyEvent space = asSpace(event);
        QPushButton::keyPressEvent(&space);
        event->setAccepted(space.isAccepted());
        return;
    }
    QPushButton::keyPressEvent(event);
}

void QImageButton::keyReleaseEvent(QKeyEvent *event)
{
    if (isEnterKey(event)) {
        QKeyEvent space = asSpace(event);
        QPushButton::keyReleaseEvent(&space);
        event->setAccepted(space.isAccepted());
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

// A product button that takes the focus shows its product's texts, as when
// the mouse enters it.
void QImageButton::focusInEvent(QFocusEvent *event)
{
    QPushButton::focusInEvent(event);
    update();
    if (m_pEnterEvent)
        m_pEnterEvent->enterEvent();
}

void QImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    QPushButton::mouseReleaseEvent(event);
    bMouseOn = false;
    update();
}

void QImageButton::enterEvent(ButtonEnterEvent *event)
{
    QWidget::enterEvent(event);
    bMouseOn = true;
    update();
    if (m_pEnterEvent)
        m_pEnterEvent->enterEvent();
}

void QImageButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    bMouseOn = false;
    update();
}

void QImageButton::paintEvent(QPaintEvent *event)
{
    if (img_normal.width() == 0) {
        QPushButton::paintEvent(event);
        return;
    }
    // At the button's own corner whatever part is repainted: the painter is
    // clipped to that part.
    QRectF target(rect());
    // The normal picture's size on screen; a @2x picture covers it with twice the pixels.
    const QSize size = HighDensityImage::logicalSize(img_normal);

    QT_BUTTON_STATE state = QBS_NORMAL;
    if (!isEnabled())
        state = QBS_DISABLE;
    else if (isChecked() || isDown())
        state = QBS_DOWN;
    else if (bMouseOn)
        state = QBS_OVER;

    QPainter painter(this);
    const QString strText = text();

    QRect txtRect(textOffset(), rect().bottomRight());
    if (state == QBS_DOWN)
        txtRect.translate(1, 1);

    const DWORD colors[] = {crNormal, crDown, crOver, crDisable};
    painter.setPen(colorFromWord(colors[state]));

    if (bImageOver)
        painter.drawText(txtRect, txtAlignFlag, strText);

    const QImage *picture = &img_normal;
    if (state == QBS_DISABLE) {
        decodePending(img_disable, m_disableBytes);
        picture = &img_disable;
    } else if (state == QBS_DOWN) {
        decodePending(img_down, m_downBytes);
        picture = &img_down;
    } else if (state == QBS_OVER) {
        decodePending(img_on, m_onBytes);
        picture = &img_on;
    }
    if (picture->width() <= 0)
        picture = &img_normal;

    const qreal scale = picture->devicePixelRatio();
    const QRectF source(0, 0, size.width() * scale, size.height() * scale);
    if (!bStretchDrawMode)
        target.setSize(size);
    painter.drawImage(target, *picture, source);

    if (!bImageOver)
        painter.drawText(txtRect, txtAlignFlag, strText);

    if (hasFocus())
        drawFocusRing(painter, QRectF(QPointF(0, 0), size));
}
