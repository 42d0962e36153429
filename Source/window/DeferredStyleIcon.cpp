/*
 * Answers an icon's drawing and size requests from a real icon that the style supplies at the
 * first of them. The forwarding methods all go through icon(), which keeps what it fetched, while
 * key() and clone() fetch nothing. Qt 6 puts some of the questions through virtual methods of
 * their own and Qt 5 through numbered hooks, but both reach the same icon.
 */
#include "DeferredStyleIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleOption>

// The style and widget are held by QPointer, which turns null if either is destroyed before the
// icon is first used.
DeferredStyleIcon::DeferredStyleIcon(const QStyle *pStyle, QStyle::StandardPixmap standardPixmap,
                                     const QWidget *pWidget)
    : m_pStyle(const_cast<QStyle *>(pStyle)), m_standardPixmap(standardPixmap),
      m_pWidget(const_cast<QWidget *>(pWidget)), m_direction(QGuiApplication::layoutDirection())
{
}

const QIcon &DeferredStyleIcon::icon()
{
    // A flag rather than a null check on the icon, so that a style with no such icon is asked only
    // once. If the style is gone before the first use, the icon stays empty.
    if (!m_bFetched && m_pStyle) {
        // In the direction the application had when the icon was asked for,
        // which is what the style would have looked at then.
        QStyleOption option;
        option.direction = m_direction;
        m_icon = m_pStyle->standardIcon(m_standardPixmap, &option, m_pWidget.data());
        m_bFetched = true;
    }
    return m_icon;
}

void DeferredStyleIcon::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                              QIcon::State state)
{
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize DeferredStyleIcon::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon().actualSize(size, mode, state);
}

QPixmap DeferredStyleIcon::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon().pixmap(size, mode, state);
}

// The copy takes over a fetched icon; one made earlier fetches for itself.
QIconEngine *DeferredStyleIcon::clone() const
{
    return new DeferredStyleIcon(*this);
}

QString DeferredStyleIcon::key() const
{
    return QStringLiteral("DeferredStyleIcon");
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
QList<QSize> DeferredStyleIcon::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return icon().availableSizes(mode, state);
}

QString DeferredStyleIcon::iconName()
{
    return icon().name();
}

// Even this question fetches, since only the style's icon can answer it.
bool DeferredStyleIcon::isNull()
{
    return icon().isNull();
}

QPixmap DeferredStyleIcon::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                                        qreal scale)
{
    return icon().pixmap(size, scale, mode, state);
}
#else
void DeferredStyleIcon::virtual_hook(int id, void *data)
{
    switch (id) {
    case AvailableSizesHook: {
        auto *arg = static_cast<AvailableSizesArgument *>(data);
        arg->sizes = icon().availableSizes(arg->mode, arg->state);
        break;
    }
    case IconNameHook:
        *static_cast<QString *>(data) = icon().name();
        break;
    case IsNullHook:
        *static_cast<bool *>(data) = icon().isNull();
        break;
    case ScaledPixmapHook: {
        auto *arg = static_cast<ScaledPixmapArgument *>(data);
        // Qt 5's QIcon takes the ratio from a window; the icon's own pixmap
        // for the device size is what it would draw.
        arg->pixmap = icon().pixmap(arg->size * arg->scale, arg->mode, arg->state);
        // A size of 16 at scale 2 gives a 32 pixel pixmap, which the ratio makes cover 16 units
        // again.
        arg->pixmap.setDevicePixelRatio(arg->scale);
        break;
    }
    default:
        QIconEngine::virtual_hook(id, data);
    }
}
#endif
