#ifndef LABELTEXT_H
#define LABELTEXT_H

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QLabel;
class QPainter;

// A label's plain text drawn paragraph by paragraph, each paragraph (lines up
// to an empty line) in the direction of its own text, from its first strong
// letter after an item's number. Right-to-left paragraphs line up with the
// right edge of a box that may be narrower than the label, so that a title
// ends where the description below it ends. A label whose text holds nothing
// written right to left is laid out as the label lays it out; unless it is all
// Latin, it is drawn once and the drawing kept for the paints that follow.
class LabelText : public QObject
{
    Q_OBJECT

public:
    // Draws label's text from now on; its right-to-left lines end nBoxWidth
    // pixels right of its contents' left edge.
    static void install(QLabel *label, int nBoxWidth);

    // Draws label's text as the label shows it, with the label's top-left
    // corner at `at`, not clipped to the label.
    static void draw(QPainter &painter, const QLabel *label, const QPoint &at);

    // Draws text as label would show it, ready for when it does, without
    // changing what it shows.
    static void prepare(QLabel *label, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Drawn
    {
        QString text;
        QFont font;
        QBrush brush;
        Qt::Alignment alignment;
        QRect contents;
        QSize size;
        qreal ratio = 1;
        QPoint dpi;
        QImage image;
    };

    LabelText(QLabel *label, int nBoxWidth);
    ~LabelText() override;

    static bool keptAt(qreal ratio);
    static void drawText(QPainter &painter, const QLabel *label, const QString &text,
                         const QPoint &at);
    const QImage &drawn(const QLabel *label, const QString &text, qreal ratio);

    int m_nBoxWidth;
    std::vector<Drawn> m_drawn;
};

#endif // LABELTEXT_H
