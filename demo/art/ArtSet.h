#ifndef DEMO_ART_ARTSET_H
#define DEMO_ART_ARTSET_H

#include <QImage>
#include <QString>
#include <QVector>

// Every picture the launcher reads, by its name under a suite folder, at 1x
// and as @2x for screens of high density.
class ArtSet
{
public:
    struct Picture
    {
        QString name; // relative to the suite folder, e.g. "images/button.png"
        QImage image;
    };

    ArtSet();
    const QVector<Picture> &pictures() const { return m_pictures; }

    // Writes every picture under suiteDir, creating its images folder.
    // Returns false, after saying why on standard error, when one fails.
    bool writeTo(const QString &suiteDir) const;

private:
    QVector<Picture> m_pictures;
};

#endif // DEMO_ART_ARTSET_H
