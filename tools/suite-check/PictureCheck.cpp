/*
 * Reports pictures of a suite folder that the launcher could not show, or would show stretched,
 * cut off or scaled. Each picture of the layout is first looked up on disk, read and decoded,
 * which yields its size, or an invalid size when it cannot be shown. Those sizes, indexed by the
 * picture's enum value, then feed the comparisons with the window, with a button's normal picture
 * and with the @2x picture. So the pictures have to be read before sizes are compared. An invalid
 * size drops out of the comparisons, which spares an unreadable picture a second finding.
 */
#include "PictureCheck.h"

#include "Findings.h"
#include "HighDensityImage.h"
#include "ImageFile.h"
#include "SuiteLayout.h"

#include <QBuffer>
#include <QImageReader>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

using Picture = SuiteLayout::Picture;

// What the customer sees without the picture; for a button state's picture,
// the state, which then shows its stand-in.
const char *withoutIt(Picture picture)
{
    switch (picture) {
    case Picture::Background:
        return "the window has no background";
    case Picture::SuiteIcon:
        return "the window shows no icon";
    case Picture::HomePage:
        return "the Homepage button is drawn as a plain grey button";
    case Picture::HomePageDown:
        return "the pressed Homepage button";
    case Picture::HomePageOver:
        return "the Homepage button under the mouse";
    case Picture::Purchase:
        return "the Purchase button is drawn as a plain grey button";
    case Picture::PurchaseDown:
        return "the pressed Purchase button";
    case Picture::PurchaseOver:
        return "the Purchase button under the mouse";
    case Picture::Button:
        return "the product buttons are drawn as plain grey buttons";
    case Picture::ButtonDown:
        return "a pressed product button";
    case Picture::ButtonOver:
        return "a product button under the mouse";
    case Picture::ButtonDisabled:
        return "the disabled Video button";
    }
    return "";
}

// The path is relative to the suite folder, which is also how findings name the file; callers put
// the folder in front before touching the disk.
QString fileOf(Picture picture, int scale = 1)
{
    return QString::fromStdString(SuiteLayout::picturePath(picture, scale));
}

QString nameOf(Picture picture)
{
    return QLatin1String(SuiteLayout::pictureName(picture));
}

// The factor 100.0 makes this a floating-point division: 600 of 800 gives "75.0%", where 600 / 800
// in integers would be 0. A result over 100% means the picture is enlarged.
QString percent(int part, int whole)
{
    return QString::number(100.0 * part / whole, 'f', 1) + QLatin1Char('%');
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

void checkBackgroundAndIcon(const PictureCheck::Sizes &sizes, const QSize &windowSize,
                            Findings &findings)
{
    const QSize background = sizes[std::size_t(Picture::Background)];
    // The match has to be exact, so a background one pixel off is reported too. The percentages
    // are window size over picture size, the factor by which each side is stretched.
    if (background.isValid() && background != windowSize)
        findings.add(Findings::Warning, fileOf(Picture::Background),
                     QStringLiteral("is %1; the window is %2 and stretches it to fit, to %3 of "
                                    "its width and %4 of its height; make it %2")
                         .arg(sizeText(background), sizeText(windowSize),
                              percent(windowSize.width(), background.width()),
                              percent(windowSize.height(), background.height())));
    const QSize icon = sizes[std::size_t(Picture::SuiteIcon)];
    if (icon.isValid() && icon.width() != icon.height())
        findings.add(Findings::Warning, fileOf(Picture::SuiteIcon),
                     QStringLiteral("is %1, not square; the window squeezes it into a square")
                         .arg(sizeText(icon)));
}

// A state's picture is drawn in its button, which has the normal picture's size.
void checkStateSizes(const PictureCheck::Sizes &sizes, Findings &findings)
{
    for (const Picture p : SuiteLayout::pictures()) {
        const std::optional<Picture> normalPicture = SuiteLayout::standIn(p);
        const QSize size = sizes[std::size_t(p)];
        if (!normalPicture || !size.isValid())
            continue;
        const QSize normal = sizes[std::size_t(*normalPicture)];
        if (!normal.isValid() || size == normal)
            continue;
        // One larger side is enough for "cut off": 120 x 30 on a normal 100 x 40 loses width,
        // although it also leaves a gap in height. "with a gap" therefore means that neither side
        // is larger and at least one is smaller.
        findings.add(Findings::Warning, fileOf(p),
                     QStringLiteral("is %1 but %2.png is %3; the button keeps the size of %2.png "
                                    "and shows this picture %4; make it %3")
                         .arg(sizeText(size), nameOf(*normalPicture), sizeText(normal),
                              size.width() > normal.width() || size.height() > normal.height()
                                  ? QStringLiteral("cut off")
                                  : QStringLiteral("with a gap")));
    }
}

} // namespace

// Goes from the cheap tests to the dear ones and stops at the first that fails, so an unusable
// file gets one finding. A picture that is merely damaged gets a warning but still returns its
// size, so the size comparisons go on with it.
QSize PictureCheck::check(const QByteArray &path, const QString &file, const QString &effect,
                          bool needed, Findings &findings)
{
    const Findings::Severity severity = needed ? Findings::Error : Findings::Warning;
    // Returns the invalid size itself, so that a failing test can report and leave in one
    // statement.
    const auto say = [&](const QString &problem) {
        findings.add(severity, file, problem + QStringLiteral("; ") + effect);
        return QSize();
    };
    struct stat st;
    if (::stat(path.constData(), &st) != 0) {
        // errno is saved at once because the lstat below may overwrite it. stat follows links and
        // lstat does not, so ENOENT from the first and success from the second mean that the link
        // exists but its target does not.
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
    // This has to come before the read: opening a FIFO that has no writer would block the whole
    // check.
    if (!S_ISREG(st.st_mode))
        return say(
            QStringLiteral("is %1, not a file")
                .arg(S_ISFIFO(st.st_mode) ? QStringLiteral("a FIFO") : QStringLiteral("a device")));
    if (st.st_size == 0)
        return say(QStringLiteral("is empty"));
    // Tested before reading, so that a huge file is not loaded just to be refused.
    if (qint64(st.st_size) > ImageFile::kMaxFileBytes)
        return say(QStringLiteral("is %1 bytes; the launcher reads no picture over %2 MiB")
                       .arg(qint64(st.st_size))
                       .arg(ImageFile::kMaxFileBytes / (1024 * 1024)));
    // Empty files were reported above, so empty bytes here mean that the read failed.
    const QByteArray bytes = ImageFile::read(QString::fromUtf8(path));
    if (bytes.isEmpty())
        return say(QStringLiteral("cannot be read"));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return say(QStringLiteral("is not a picture in a format the launcher reads"));
    // The size comes from the picture's header where the format allows it, before pixels are
    // decoded; otherwise it is invalid and this limit is passed over. The 64-bit product matters:
    // 65536 x 65536 is 2^32, which an int cannot hold.
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() > ImageFile::kMaxPixels)
        return say(QStringLiteral("is %1 pixels; the launcher refuses pictures of more than "
                                  "%2 pixels (8192 x 8192)")
                       .arg(sizeText(declared))
                       .arg(ImageFile::kMaxPixels));
    const QImage image = ImageFile::decodeCached(bytes);
    if (image.isNull())
        return say(QStringLiteral("cannot be decoded (%1)").arg(reader.errorString()));
    // The same bytes are decoded a second time by the plain reader. If that fails although
    // decodeCached produced an image, the picture shows but its data is broken somewhere.
    if (declared.isValid() && image.size() == declared && reader.read().isNull())
        findings.add(
            Findings::Warning, file,
            QStringLiteral("is damaged (%1): part of it may show wrong").arg(reader.errorString()));
    return image.size();
}

void PictureCheck::run(const QByteArray &folder, const QSize &windowSize, Findings &findings)
{
    const Sizes sizes = checkPictures(folder, findings);
    checkBackgroundAndIcon(sizes, windowSize, findings);
    checkStateSizes(sizes, findings);
    checkHighDensity(folder, sizes, findings);
}

PictureCheck::Sizes PictureCheck::checkPictures(const QByteArray &folder, Findings &findings)
{
    Sizes sizes;
    for (const Picture p : SuiteLayout::pictures()) {
        const std::optional<Picture> standIn = SuiteLayout::standIn(p);
        // Without a picture that nothing stands in for, the window looks broken,
        // not just plainer.
        const QString effect = standIn ? QStringLiteral("%1 shows %2.png")
                                             .arg(QLatin1String(withoutIt(p)), nameOf(*standIn))
                                       : QLatin1String(withoutIt(p));
        sizes[std::size_t(p)] =
            check(folder + '/' + fileOf(p).toUtf8(), fileOf(p), effect, !standIn, findings);
    }
    return sizes;
}

void PictureCheck::checkHighDensity(const QByteArray &folder, const Sizes &sizes,
                                    Findings &findings)
{
    // Pictures for screens of high density, where a suite has them.
    for (const Picture p : SuiteLayout::pictures()) {
        const QSize normal = sizes[std::size_t(p)];
        const QString file = fileOf(p, 2);
        const QByteArray path = folder + '/' + file.toUtf8();
        struct stat st;
        // lstat rather than stat, so that a dangling link counts as present and gets its finding
        // from check. A suite without the file is passed over silently, since @2x pictures are
        // optional.
        if (::lstat(path.constData(), &st) != 0)
            continue;
        const QString effect =
            QStringLiteral("screens of high density show %1.png enlarged").arg(nameOf(p));
        const QSize dense = check(path, file, effect, false, findings);
        // Both sides have to be doubled: beside a normal 120 x 40, 240 x 80 passes and 240 x 81
        // does not.
        if (!dense.isValid() || !normal.isValid() || dense == 2 * normal)
            continue;
        // The file is read again because Sizes keeps dimensions alone and suits takes the bytes.
        // Its answer chooses between two messages: used but scaled, or not used at all.
        const QByteArray normalBytes =
            ImageFile::read(QString::fromUtf8(folder + '/' + fileOf(p).toUtf8()));
        findings.add(
            Findings::Warning, file,
            HighDensityImage::suits(dense, normalBytes)
                ? QStringLiteral("is %1, not twice %2.png (%3); screens of high "
                                 "density show it scaled; make it %4")
                      .arg(sizeText(dense), nameOf(p), sizeText(normal), sizeText(2 * normal))
                : QStringLiteral("is %1, not the shape of %2.png (%3); the launcher "
                                 "does not use it; make it %4")
                      .arg(sizeText(dense), nameOf(p), sizeText(normal), sizeText(2 * normal)));
    }
}
