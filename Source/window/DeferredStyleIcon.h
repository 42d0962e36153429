#ifndef DEFERREDSTYLEICON_H
#define DEFERREDSTYLEICON_H

#include <QIcon>
#include <QIconEngine>
#include <QPointer>
#include <QStyle>
#include <QWidget>

// One of a style's standard icons, fetched from the style only when it is
// first drawn or measured. A style's icons are read from picture files, and
// reading the first one loads every image format plugin to learn its format.
class DeferredStyleIcon : public QIconEngine
{
public:
    DeferredStyleIcon(const QStyle *pStyle, QStyle::StandardPixmap standardPixmap,
                      const QWidget *pWidget);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
#else
    void virtual_hook(int id, void *data) override;
#endif

private:
    const QIcon &icon();

    QPointer<QStyle> m_pStyle;
    QStyle::StandardPixmap m_standardPixmap;
    QPointer<QWidget> m_pWidget;
    Qt::LayoutDirection m_direction;
    QIcon m_icon;
    bool m_bFetched = false;
};

#endif // DEFERREDSTYLEICON_H
