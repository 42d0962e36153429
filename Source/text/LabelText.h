#ifndef LABELTEXT_H
#define LABELTEXT_H

#include <QBrush>
#include <QFont>
#include <QRect>
#include <QString>

#include <optional>

class QLabel;
class QPainter;

// Plain text laid out and drawn in a box as a label shows it. Where a right-to-
// left edge is given, text holding right-to-left letters is drawn paragraph by
// paragraph (lines up to an empty line), each in the direction of its own text,
// from its first strong letter after an item's number; right-to-left paragraphs
// end at that edge, which may lie left of the box's right edge, so that a title
// ends where the description below it ends. Any other text is drawn exactly as
// a plain QLabel draws it.
class LabelText
{
public:
    // What a label's settings give its text.
    struct Look
    {
        QFont font;
        QBrush brush;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        // Where right-to-left paragraphs end, in pixels right of the box's
        // left edge; none: the whole text in one direction, as a label draws it.
        std::optional<int> rightToLeftEdge;

        bool operator==(const Look &other) const;
    };

    // The label's font, the brush of its text in its current state, its
    // alignment and direction.
    static Look lookOf(const QLabel *label, std::optional<int> rightToLeftEdge);

    // Draws text in box, not clipped to it.
    static void draw(QPainter &painter, const QString &text, const QRect &box, const Look &look);

    // Whether label takes text as plain text.
    static bool isPlainText(const QLabel *label, const QString &text);
};

#endif // LABELTEXT_H
