#ifndef LABELTEXTKEEPER_H
#define LABELTEXTKEEPER_H

#include "LabelText.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QLabel;

// Paints a label's plain text through LabelText when it holds right-to-left
// letters or a script other than Latin, and keeps it drawn: Qt shapes such
// text through fallback fonts and blends it glyph by glyph at every paint,
// which costs a product's hover more than a millisecond. The last two texts
// stay drawn at the paint device's density, so that hovering back onto a
// product blends one picture. Latin text is left to the label.
class LabelTextKeeper : public QObject
{
    Q_OBJECT

public:
    // Right-to-left paragraphs end rightToLeftEdge pixels right of the
    // label's contents' left edge.
    LabelTextKeeper(QLabel *label, int rightToLeftEdge);
    ~LabelTextKeeper() override;

    // How label's text is laid out and drawn now.
    LabelText::Look look() const;

    // Draws text as the label would show it now, ready for when it does,
    // without changing what it shows.
    void prepare(const QString &text);

    // How many times a text has been drawn to be kept.
    int drawings() const { return m_nDrawings; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Everything that changes the kept drawing.
    struct Key
    {
        QString text;
        LabelText::Look look;
        QRect contents;
        QSize size;
        qreal ratio = 1;
        QPoint dpi;

        bool operator==(const Key &other) const;
    };
    struct Kept
    {
        Key key;
        QImage image;
    };

    Key keyFor(const QString &text, qreal ratio) const;
    const QImage &drawn(const Key &key);

    QLabel *m_label;
    int m_nRightToLeftEdge;
    std::vector<Kept> m_kept;
    int m_nDrawings = 0;
};

#endif // LABELTEXTKEEPER_H
