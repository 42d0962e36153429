#ifndef RENDERER_H
#define RENDERER_H

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// Pictures of the launcher's window as a customer sees it, in each state the
// mouse or the keyboard can put it in, painted by the launcher's own window.
class Renderer
{
public:
    // The states, each a file name without ".png": "start", "hover-dvd", ...
    static QStringList states();

    // The window for folder in the given state, painted at the application's
    // scale (QT_SCALE_FACTOR), as a user of languages (best first; none: the
    // suite's default texts) sees it. A null picture for an unknown state.
    static QImage render(const QByteArray &folder, const QString &state,
                         const QStringList &languages = QStringList());

    // Writes every state into dir as <state>.png, or <state>@2x.png when the
    // application paints at scale 2. Returns the files written; on failure
    // says why in *pWhy.
    static QStringList renderAll(const QByteArray &folder, const QString &dir, QString *pWhy,
                                 const QStringList &languages = QStringList());
};

#endif // RENDERER_H
