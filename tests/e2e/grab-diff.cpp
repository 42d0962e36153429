// grab-diff A.png B.png [X,Y,W,H ...]: compares two window grabs pixel by
// pixel. Prints how many pixels differ and their bounding box, then how many
// lie outside the given rectangles (where the window draws text). Exit status
// 0 when none differs outside them, 1 when some do, 2 on bad input.

#include <QCoreApplication>
#include <QImage>
#include <QRegion>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: grab-diff A.png B.png [X,Y,W,H ...]\n");
        return 2;
    }
    const QImage a = QImage(args.at(1)).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(args.at(2)).convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || b.isNull() || a.size() != b.size()) {
        std::fprintf(stderr, "grab-diff: cannot read both pictures, or their sizes differ\n");
        return 2;
    }
    QRegion text;
    for (int i = 3; i < args.size(); ++i) {
        const QStringList v = args.at(i).split(QLatin1Char(','));
        if (v.size() != 4) {
            std::fprintf(stderr, "grab-diff: not X,Y,W,H: %s\n", qPrintable(args.at(i)));
            return 2;
        }
        text += QRect(v.at(0).toInt(), v.at(1).toInt(), v.at(2).toInt(), v.at(3).toInt());
    }
    long differ = 0, outside = 0;
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++differ;
                box |= QRect(x, y, 1, 1);
                if (!text.contains(QPoint(x, y)))
                    ++outside;
            }
    std::printf("%ld of %d pixels differ", differ, a.width() * a.height());
    if (differ)
        std::printf(", within x %d..%d, y %d..%d", box.left(), box.right(), box.top(),
                    box.bottom());
    std::printf("; %ld outside the text areas\n", outside);
    return outside ? 1 : 0;
}
