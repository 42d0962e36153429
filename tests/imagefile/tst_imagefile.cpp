/*
 * Writes small and deliberately odd PNG files, reads them back through ImageFile and compares
 * sizes and pixels with what went in. Data functions build the bytes for most tests, which store
 * them in one shared temporary folder or hand them straight to the decoder. The cases cover a file
 * that changes between prefetch and load, chunks that do not fit their file, 16-bit colours with a
 * transparent key, and the sharing of decoded pictures. Limits on memory are checked from the
 * process's own figures, so they depend on Linux units and on what else the process holds.
 */
#include "ImageFile.h"
#include "TestFiles.h"
#include "TestPng.h"

#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER
#endif
#endif

namespace {

using TestFiles::setStamp;

// Small pictures of one colour: files of one size whatever the colour.
const QSize kSmall(6, 6);

// A null array stands for no file at all.
bool putFile(const QString &path, const QByteArray &bytes)
{
    // Null and empty differ here: a null array removes the file, while an empty one that is not
    // null would be written as a file of no bytes. A file that is already absent counts as
    // success.
    if (bytes.isNull())
        return !QFile::exists(path) || QFile::remove(path);
    return TestFiles::writeFile(path, bytes);
}

// 8-bit RGB in one colour.
QByteArray rgb8(QSize size, QRgb colour, const QByteArray &ancillary = QByteArray())
{
    QByteArray pixel;
    pixel += char(qRed(colour));
    pixel += char(qGreen(colour));
    pixel += char(qBlue(colour));
    // PNG puts a filter byte before each row, and 0 means unfiltered. A row of two pixels is thus
    // 1 + 2 * 3 = 7 bytes. The zero is a char, as a string "\0" would add nothing.
    const QByteArray row = '\0' + pixel.repeated(size.width());
    // Depth 8 and colour type 2 stand for RGB without alpha in the PNG header.
    return TestPng::file(size, 8, 2, row.repeated(size.height()), ancillary);
}

// Linux gives ru_maxrss in KiB. It is a high-water mark that never falls, so it also shows memory
// that was taken and given back between two readings.
qint64 peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// The second field of statm is the number of resident pages: 2560 pages of 4096 bytes are 10 MiB.
// Unlike the peak, this figure can fall again. On failure the result is -1, which the caller rules
// out by asking for more than 0.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

class tst_ImageFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadShowsFileAsItIsAfterPrefetch_data();
    void loadShowsFileAsItIsAfterPrefetch();
    void prefetchAfterLoadKeepsPicture();
    void pngFraming_data();
    void pngFraming();
    void rgb16TransparentColour_data();
    void rgb16TransparentColour();
    void smallPicturesSharedBigDecodedAfresh_data();
    void smallPicturesSharedBigDecodedAfresh();
    void bigPicturesNotHeld();

private:
    QTemporaryDir m_dir;
};

void tst_ImageFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void tst_ImageFile::loadShowsFileAsItIsAfterPrefetch_data()
{
    QTest::addColumn<QByteArray>("atPrefetch");
    QTest::addColumn<QByteArray>("atLoad");
    QTest::addColumn<QRgb>("expected"); // 0: no picture

    const QByteArray red = TestPng::filled(kSmall, qRgb(255, 0, 0)),
                     blue = TestPng::filled(kSmall, qRgb(0, 0, 255));
    const QByteArray garbage("\x89PNG\r\n\x1a\n not a picture");
    // The row with the same size and time means something only if both files have equally many
    // bytes; otherwise the size alone would give the change away.
    QCOMPARE(red.size(), blue.size());
    QTest::newRow("unchanged") << red << red << qRgb(255, 0, 0);
    QTest::newRow("replaced, same size and time") << red << blue << qRgb(0, 0, 255);
    QTest::newRow("removed") << red << QByteArray() << QRgb(0);
    QTest::newRow("appeared") << QByteArray() << blue << qRgb(0, 0, 255);
    QTest::newRow("became a picture") << garbage << blue << qRgb(0, 0, 255);
    QTest::newRow("stopped being a picture") << red << garbage << QRgb(0);
    QTest::newRow("never there") << QByteArray() << QByteArray() << QRgb(0);
}

void tst_ImageFile::loadShowsFileAsItIsAfterPrefetch()
{
    QFETCH(QByteArray, atPrefetch);
    QFETCH(QByteArray, atLoad);
    QFETCH(QRgb, expected);

    // The row's name makes the file name, so rows sharing the folder do not meet each other's
    // files.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
    // Both versions get this same time, an hour back, so neither the size nor the modification
    // time shows that red was replaced by blue.
    const time_t stamp = time(nullptr) - 3600;
    QVERIFY(putFile(path, atPrefetch));
    if (!atPrefetch.isNull())
        QVERIFY(setStamp(path, stamp));

    ImageFile file;
    file.prefetch(path);
    // The other thread has read and decoded the first file before it changes.
    file.waitForPrefetch();
    QVERIFY(putFile(path, atLoad));
    if (!atLoad.isNull())
        QVERIFY(setStamp(path, stamp));

    const QImage image = file.load(path);
    // qRgb sets alpha to 255, so no real colour equals 0 and the value is free to mean that there
    // is no picture.
    if (expected == 0) {
        QVERIFY(image.isNull());
    } else {
        QCOMPARE(image.size(), QSize(6, 6));
        QCOMPARE(image.pixel(3, 3), expected);
    }
    // A second load of the unchanged file gives the same picture.
    QCOMPARE(file.load(path), image);
}

void tst_ImageFile::prefetchAfterLoadKeepsPicture()
{
    const QString path = m_dir.filePath(QStringLiteral("plain.png"));
    QVERIFY(putFile(path, TestPng::filled(kSmall, qRgb(0, 200, 0))));
    ImageFile file;
    QCOMPARE(file.load(path).pixel(0, 0), qRgb(0, 200, 0));
    // A prefetch after a load replaces nothing the load found.
    file.prefetch(path);
    // Nothing waits for the prefetch here, so the load has to give the right picture however far
    // the other thread has come.
    QCOMPARE(file.load(path).pixel(5, 5), qRgb(0, 200, 0));
}

void tst_ImageFile::pngFraming_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QRgb>("expected"); // 0: no picture

    const QRgb red = qRgb(255, 0, 0);
    const QByteArray good = rgb8(QSize(2, 2), red);
    // The length is passed because the text holds a zero byte, at which a plain C string would
    // end: 7 + 1 + 4 = 12.
    const QByteArray goodText =
        rgb8(QSize(2, 2), red, TestPng::chunk("tEXt", QByteArray("Comment\0fits", 12)));
    for (const char *type : {"zTXt", "tEXt", "iTXt", "sPLT", "pCAL", "sCAL", "IDAT"}) {
        const QByteArray bytes = TestPng::chunkDeclaring2GB(type);
        // The whole file has 57 bytes, so a chunk that declares 2 GB cannot possibly fit.
        QCOMPARE(bytes.size(), 57);
        QTest::newRow(qPrintable(QStringLiteral("%1 declaring 2 GB").arg(QLatin1String(type))))
            << bytes << QRgb(0);
    }
    // After the data, a text chunk that needs one byte more than the file has.
    const QByteArray text = TestPng::chunk("tEXt", QByteArray("Comment\0hi", 10));
    // The length field comes 4 bytes before the type, so this cuts off the IEND chunk as a whole.
    // The text chunk takes 4 + 4 + 10 + 4 = 22 bytes, of which 21 are written.
    const QByteArray oneOver = good.left(good.indexOf("IEND") - 4) + text.chopped(1);
    QTest::newRow("text chunk one byte over the file") << oneOver << QRgb(0);
    QTest::newRow("valid") << good << red;
    QTest::newRow("text chunk that fits") << goodText << red;
    // Read as another chunk, these bytes would declare a huge length, so the check of the framing
    // has to stop at IEND.
    QTest::newRow("bytes after IEND") << good + QByteArray(300, '\xff') << red;
    QTest::newRow("IEND without its CRC") << good.left(good.size() - 4) << red;
}

// A file whose chunks cannot fit is refused before anything is decoded, at
// once and without memory: Qt's reader would allocate what a chunk declares.
void tst_ImageFile::pngFraming()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QRgb, expected);

    const QString path = m_dir.filePath(QStringLiteral("framing.png"));
    QVERIFY(putFile(path, bytes));
    // Taken before both ways of reading the file, so the growth covers decode and load together,
    // including memory that was already freed again.
    const qint64 peakBefore = peakResidentBytes();
    QElapsedTimer timer;
    timer.start();
    const QImage decoded = ImageFile::decode(path);
    ImageFile file;
    const QImage loaded = file.load(path);
    const qint64 elapsed = timer.elapsed();
    const qint64 growth = peakResidentBytes() - peakBefore;

    for (const QImage &image : {decoded, loaded}) {
        if (expected == 0) {
            QVERIFY(image.isNull());
        } else {
            QCOMPARE(image.size(), QSize(2, 2));
            QCOMPARE(image.pixel(1, 1), expected);
        }
    }
    // The limits are generous for a 2x2 picture but far below what filling 2 GB would cost.
    QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
    QVERIFY2(growth < 32 * 1024 * 1024,
             qPrintable(QStringLiteral("peak memory grew by %1 MiB").arg(growth >> 20)));
}

void tst_ImageFile::rgb16TransparentColour_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<quint64>>("expected"); // QRgba64 words, row by row

    const QSize size(9, 4);
    const QRgba64 key = QRgba64::fromRgba64(0x1234, 0x5678, 0x9abc, 0xffff);
    // The key on a diagonal; beside it colours that differ from the key in
    // one sample's low byte only.
    const auto pixel = [&](int x, int y) {
        if ((x + y) % 3 == 0)
            return key;
        // Flips one of the eight low bits of blue: x = 2 turns 0x9abc into 0x9ab8. A decoder that
        // compared only the high bytes would make these pixels transparent too.
        if ((x + y) % 3 == 1)
            return QRgba64::fromRgba64(0x1234, 0x5678, quint16(0x9abc ^ (1 << (x % 8))), 0xffff);
        // Blue is 0xffff here, so these pixels can never equal the key.
        return QRgba64::fromRgba64(quint16(x * 0x1d00 + 0x11), quint16(y * 0x3f00 + 0x22), 0xffff,
                                   0xffff);
    };
    QVector<quint64> opaque, keyed;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            QRgba64 p = pixel(x, y);
            opaque += p;
            if ((x + y) % 3 == 0)
                p.setAlpha(0);
            keyed += p;
        }
    }
    QTest::newRow("transparent colour") << TestPng::rgb16(size, pixel, &key) << keyed;
    QTest::newRow("no transparent colour") << TestPng::rgb16(size, pixel) << opaque;
    // A decoder ignores tRNS after the data.
    QByteArray late = TestPng::rgb16(size, pixel);
    // Puts the chunk between the data and IEND. The six bytes are the key's red, green and blue,
    // so a decoder that did heed them would clear the diagonal and fail.
    late.insert(late.indexOf("IEND") - 4,
                TestPng::chunk("tRNS", QByteArray::fromHex("123456789abc")));
    QTest::newRow("tRNS after the data") << late << opaque;
}

// Qt 5.15 and 6.4 leave a quarter of each row of such a picture unwritten:
// every decode must give the file's own pixels.
void tst_ImageFile::rgb16TransparentColour()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<quint64>, expected);

    const QString path = m_dir.filePath(QStringLiteral("rgb16.png"));
    QVERIFY(putFile(path, bytes));
    QList<QImage> decodes{ImageFile::decode(path)};
    // Unwritten memory may hold the right values by chance, so the file is decoded several times,
    // with a new ImageFile for each load.
    for (int i = 0; i < 3; ++i)
        decodes += ImageFile().load(path);
    for (const QImage &image : decodes) {
        QCOMPARE(image.size(), QSize(9, 4));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // A transparent pixel has no colour to compare.
                const QRgba64 want =
                    QRgba64::fromRgba64(expected.at(y * image.width() + x)).premultiplied();
                // Premultiplying turns a pixel of alpha 0 into 0 whatever its colour, and leaves
                // an opaque one unchanged. The full 16 bits are compared, so a picture cut to 8
                // bits per sample fails.
                const QRgba64 got = image.pixelColor(x, y).rgba64().premultiplied();
                if (got != want)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(quint64(got), 16, 16, QLatin1Char('0'))
                                         .arg(quint64(want), 16, 16, QLatin1Char('0'))));
            }
        }
    }
}

void tst_ImageFile::smallPicturesSharedBigDecodedAfresh_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("shared");

    // At four bytes a pixel the three pictures take about 28 KiB, 112 KiB and 16 MiB, so the limit
    // for sharing must lie between the last two.
    QTest::newRow("button") << QSize(141, 51) << true;
    QTest::newRow("button at twice the resolution") << QSize(282, 102) << true;
    QTest::newRow("2048x2048") << QSize(2048, 2048) << false;
}

// The two product buttons share one decode of their pictures; a big picture
// is not held for the rest of the process on the chance of a second use.
void tst_ImageFile::smallPicturesSharedBigDecodedAfresh()
{
    QFETCH(QSize, size);
    QFETCH(bool, shared);

    const QByteArray bytes = rgb8(size, qRgb(10, 20, 30));
    const QImage first = ImageFile::decodeCached(bytes);
    const QImage second = ImageFile::decodeCached(bytes);
    QCOMPARE(first.size(), size);
    QCOMPARE(second, first);
    // Equal keys mean that both images share one block of pixels. Comparing the images would not
    // show this, as a second decode has the same content.
    QCOMPARE(second.cacheKey() == first.cacheKey(), shared);
}

void tst_ImageFile::bigPicturesNotHeld()
{
#if defined(__SANITIZE_ADDRESS__) || defined(UNDER_ADDRESS_SANITIZER)
    QSKIP("AddressSanitizer keeps freed memory resident");
#endif
    const QSize size(4096, 4096); // 64 MiB each, decoded
    // A row is 1 + 3 * 4096 = 12289 bytes, about 48 MiB for the picture. It is allocated before
    // the first reading, so it does not count as growth.
    const QByteArray scanlines(size.height() * (1 + 3 * size.width()), '\0');
    const qint64 before = residentBytes();
    QVERIFY(before > 0);
    for (int i = 0; i < 4; ++i) {
        // The number in the text chunk makes the four files differ, so none can be answered from a
        // picture decoded for an earlier one.
        const QByteArray bytes = TestPng::file(
            size, 8, 2, scanlines,
            TestPng::chunk("tEXt", QByteArray("Comment\0", 8) + QByteArray::number(i)));
        QCOMPARE(ImageFile::decodeCached(bytes).size(), size);
    }
    // The current size is used, not the peak, which would keep the 64 MiB of a picture already
    // released. Holding even one of the four would reach the limit.
    const qint64 growth = residentBytes() - before;
    QVERIFY2(growth < 64 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 MiB still resident").arg(growth >> 20)));
}

QTEST_GUILESS_MAIN(tst_ImageFile)
#include "tst_imagefile.moc"
