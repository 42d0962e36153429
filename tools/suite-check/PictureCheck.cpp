#include "PictureCheck.h"

#include "Findings.h"
#include "HighDensityImage.h"
#include "ImageFile.h"

#include <QBuffer>
#include <QImageReader>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

struct Picture
{
    const char *name;
    const char *normal; // the picture whose size it must have; null for none
    const char *withoutIt;
    bool needed; // without it the window looks broken, not just plainer
};

const Picture kPictures[] = {
    {"background", nullptr, "the window has no background", true},
    {"suite_icon", nullptr, "the window shows no icon", true},
    {"homepage", nullptr, "the Homepage button is drawn as a plain grey button", true},
    {"homepage_down", "homepage", "the pressed Homepage button shows homepage.png", false},
    {"homepage_on", "homepage", "the Homepage button under the mouse shows homepage.png", false},
    {"purchase", nullptr, "the Purchase button is drawn as a plain grey button", true},
    {"purchase_down", "purchase", "the pressed Purchase button shows purchase.png", false},
    {"purchase_on", "purchase", "the Purchase button under the mouse shows purchase.png", false},
    {"button", nullptr, "the product buttons are drawn as plain grey buttons", true},
    {"button_down", "button", "a pressed product button shows button.png", false},
    {"button_on", "button", "a product button under the mouse shows button.png", false},
    {"button_dis", "button", "the disabled Video button shows button.png", false},
};

QString percent(int part, int whole)
{
    return QString::number(100.0 * part / whole, 'f', 1) + QLatin1Char('%');
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

} // namespace

QStringList PictureCheck::names()
{
    QStringList list;
    for (const Picture &p : kPictures)
        list << QLatin1String(p.name);
    return list;
}

QSize PictureCheck::check(const QByteArray &path, const QString &file, const char *withoutIt,
                          bool needed, Findings &findings)
{
    const Findings::Severity severity = needed ? Findings::Error : Findings::Warning;
    const QString effect = QLatin1String(withoutIt);
    const auto say = [&](const QString &problem) {
        findings.add(severity, file, problem + QStringLiteral("; ") + effect);
        return QSize();
    };
    struct stat st;
    if (::stat(path.constData(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT && ::lstat(path.constData(), &st) == 0)
            return say(QStringLiteral("a symbolic link to nothing"));
        if (err == ENOENT)
            return say(QStringLiteral("missing"));
        return say(QStringLiteral("cannot be opened (%1)")
                       .arg(QString::fromLocal8Bit(std::strerror(err))));
    }
    if (S_ISDIR(st.st_mode))
        return say(QStringLiteral("is a directory, not a picture"));
    if (!S_ISREG(st.st_mode))
        return say(
            QStringLiteral("is %1, not a file")
                .arg(S_ISFIFO(st.st_mode) ? QStringLiteral("a FIFO") : QStringLiteral("a device")));
    if (st.st_size == 0)
        return say(QStringLiteral("is empty"));
    if (qint64(st.st_size) > ImageFile::kMaxFileBytes)
        return say(QStringLiteral("is %1 bytes; the launcher reads no picture over %2 MiB")
                       .arg(qint64(st.st_size))
                       .arg(ImageFile::kMaxFileBytes / (1024 * 1024)));
    const QByteArray bytes = ImageFile::read(QString::fromUtf8(path));
    if (bytes.isEmpty())
        return say(QStringLiteral("cannot be read"));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return say(QStringLiteral("is not a picture in a format the launcher reads"));
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() > ImageFile::kMaxPixels)
        return say(QStringLiteral("is %1 pixels; the launcher refuses pictures of more than "
                                  "%2 pixels (8192 x 8192)")
                       .arg(sizeText(declared))
                       .arg(ImageFile::kMaxPixels));
    const QImage image = ImageFile::decodeCached(bytes);
    if (image.isNull())
        return say(QStringLiteral("cannot be decoded (%1)").arg(reader.errorString()));
    if (declared.isValid() && image.size() == declared && reader.read().isNull())
        findings.add(
            Findings::Warning, file,
            QStringLiteral("is damaged (%1): part of it may show wrong").arg(reader.errorString()));
    return image.size();
}

void PictureCheck::run(const QByteArray &folder, const QSize &windowSize, Findings &findings)
{
    QSize sizes[sizeof kPictures / sizeof kPictures[0]];
    int i = 0;
    for (const Picture &p : kPictures) {
        const QString file =
            QStringLiteral("images/") + QLatin1String(p.name) + QStringLiteral(".png");
        sizes[i++] = check(folder + '/' + file.toUtf8(), file, p.withoutIt, p.needed, findings);
    }

    const QSize background = sizes[0];
    if (background.isValid() && background != windowSize)
        findings.add(Findings::Warning, QStringLiteral("images/background.png"),
                     QStringLiteral("is %1; the window is %2 and stretches it to fit, to %3 of "
                                    "its width and %4 of its height; make it %2")
                         .arg(sizeText(background), sizeText(windowSize),
                              percent(windowSize.width(), background.width()),
                              percent(windowSize.height(), background.height())));
    const QSize icon = sizes[1];
    if (icon.isValid() && icon.width() != icon.height())
        findings.add(Findings::Warning, QStringLiteral("images/suite_icon.png"),
                     QStringLiteral("is %1, not square; the window squeezes it into a square")
                         .arg(sizeText(icon)));

    i = 0;
    for (const Picture &p : kPictures) {
        const QSize size = sizes[i++];
        if (!p.normal || !size.isValid())
            continue;
        int n = 0;
        while (qstrcmp(kPictures[n].name, p.normal) != 0)
            ++n;
        const QSize normal = sizes[n];
        if (!normal.isValid() || size == normal)
            continue;
        findings.add(Findings::Warning,
                     QStringLiteral("images/") + QLatin1String(p.name) + QStringLiteral(".png"),
                     QStringLiteral("is %1 but %2.png is %3; the button keeps the size of %2.png "
                                    "and shows this picture %4; make it %3")
                         .arg(sizeText(size), QLatin1String(p.normal), sizeText(normal),
                              size.width() > normal.width() || size.height() > normal.height()
                                  ? QStringLiteral("cut off")
                                  : QStringLiteral("with a gap")));
    }

    // Pictures for screens of high density, where a suite has them.
    i = 0;
    for (const Picture &p : kPictures) {
        const QSize normal = sizes[i++];
        const QString normalFile =
            QStringLiteral("images/") + QLatin1String(p.name) + QStringLiteral(".png");
        const QString file = HighDensityImage::densePath(normalFile);
        const QByteArray path = folder + '/' + file.toUtf8();
        struct stat st;
        if (::lstat(path.constData(), &st) != 0)
            continue;
        const QString effect = QStringLiteral("screens of high density show %1.png enlarged")
                                   .arg(QLatin1String(p.name));
        const QSize dense = check(path, file, effect.toUtf8().constData(), false, findings);
        if (!dense.isValid() || !normal.isValid() || dense == 2 * normal)
            continue;
        const QByteArray normalBytes =
            ImageFile::read(QString::fromUtf8(folder + '/' + normalFile.toUtf8()));
        findings.add(Findings::Warning, file,
                     HighDensityImage::suits(dense, normalBytes)
                         ? QStringLiteral("is %1, not twice %2.png (%3); screens of high "
                                          "density show it scaled; make it %4")
                               .arg(sizeText(dense), QLatin1String(p.name), sizeText(normal),
                                    sizeText(2 * normal))
                         : QStringLiteral("is %1, not the shape of %2.png (%3); the launcher "
                                          "does not use it; make it %4")
                               .arg(sizeText(dense), QLatin1String(p.name), sizeText(normal),
                                    sizeText(2 * normal)));
    }
}
