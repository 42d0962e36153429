#include "ImageFile.h"

#include <QtTest>

#include <utime.h>

namespace {

QByteArray encode(QRgb colour)
{
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    return bytes;
}

// A null array stands for no file at all.
bool putFile(const QString &path, const QByteArray &bytes)
{
    if (bytes.isNull())
        return !QFile::exists(path) || QFile::remove(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool setStamp(const QString &path, time_t when)
{
    const utimbuf times{when, when};
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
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

    const QByteArray red = encode(qRgb(255, 0, 0)), blue = encode(qRgb(0, 0, 255));
    const QByteArray garbage("\x89PNG\r\n\x1a\n not a picture");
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

    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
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
    QVERIFY(putFile(path, encode(qRgb(0, 200, 0))));
    ImageFile file;
    QCOMPARE(file.load(path).pixel(0, 0), qRgb(0, 200, 0));
    // A prefetch after a load replaces nothing the load found.
    file.prefetch(path);
    QCOMPARE(file.load(path).pixel(5, 5), qRgb(0, 200, 0));
}

QTEST_GUILESS_MAIN(tst_ImageFile)
#include "tst_imagefile.moc"
