#ifndef LABELTEXT_H
#define LABELTEXT_H

#include <QFont>
#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

class QLabel;
class QPainter;
class QTextLayout;

// A label's plain text drawn paragraph by paragraph, each paragraph (lines up
// to an empty line) in the direction of its own text, from its first strong
// letter after an item's number. Right-to-left paragraphs line up with the
// right edge of a box that may be narrower than the label, so that a title
// ends where the description below it ends. A label whose text holds nothing
// written right to left is left to draw itself, as it always has.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Laid
    {
        QString text;
        QFont font;
        int nWidth = 0;
        std::vector<std::unique_ptr<QTextLayout>> layouts;
        qreal height = 0;
        int rise = 0;
    };

    LabelText(QLabel *label, int nBoxWidth);
    ~LabelText() override;

    const Laid &laidOut(const QFont &font, const QString &text, int nWidth) const;

    int m_nBoxWidth;
    mutable std::vector<std::unique_ptr<Laid>> m_laid;
};

#endif // LABELTEXT_H
