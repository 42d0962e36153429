// The real launcher, copied with its library into suite folders that are
// broken in every way a folder from outside can be broken. Whatever it finds,
// the launcher must show its one window, end with status 0 when the window is
// closed, and leave the folder exactly as it was.

#include "ColourSuite.h"
#include "FolderSnapshot.h"
#include "LauncherRun.h"
#include "SuiteFolder.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "TestPng.h"
#include "WindowLayout.h"
#include "XvfbServer.h"

#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace ColourSuite;
using TestFiles::writeFile;
using TestPng::pngDeclaring;

namespace {

// Bounds both the polling for the right pictures and the whole run of suite-check.
const int kWaitMs = LauncherRun::kWaitMs;

// The values travel through the test tables as int and are cast back. Those before DenseGood are
// handled by the first switch in spoil(), the others by the second; a value that neither knows
// makes spoil() return false, and its row fails.
enum Spoil
{
    Good,
    ConfigMalformed,
    ConfigGarbage,
    ConfigEmpty,
    // Together with the next value this pins the limit from both sides: 1048576 bytes must still
    // be read, 1048577 must not.
    ConfigExactlyLimit,
    ConfigOverLimit,
    ConfigOverCapacity,
    ConfigSomeKeys,
    ConfigDirectory,
    ConfigFifo,
    ConfigLinkLoop,
    ConfigDeepNesting,
    ConfigDevice,
    ConfigKernelFile,
    PicturesMissing,
    PicturesTruncated,
    PicturesNotPictures,
    PicturesHugePng,
    PicturesHugeOtherFormats,
    PicturesChunkOverrun,
    PicturesRgb16Key,
    PicturesEntityBomb,
    PicturesDirectories,
    PicturesFifos,
    PicturesDevices,
    ImagesIsFile,
    // A @2x file beside every picture:
    DenseGood,       // in a colour of its own
    DenseOnly,       // and no 1x file
    DenseUnreadable, // no read permission
    DenseTruncated,
    DenseNotPictures,
    DenseOtherAspect,
    DenseHugePng,
    DenseDirectories,
    DenseFifos,
    DenseDevices,
};

// Which pictures the window must show, seen at one point of each.
enum Shows
{
    // For rows that are about the title, the exit and the folder: no pixel is looked at.
    Unchecked,
    Shows1x,
    Shows2x,
    Shows2xIfReadable, // the @2x ones where this process could read them
};

// Each value stands for a program path, a working directory and, for two of them, arguments. The
// switch in hostileSuite() turns it into these.
enum Start
{
    Absolute,          // /path/to/suite/Launcher
    DotRelative,       // ./Launcher, from a second suite folder whose Launcher links to the first's
    SubRelative,       // suite/Launcher, from the folder's parent
    DotSubRelative,    // ./suite/Launcher, from the folder's parent
    NeighbourRelative, // ../suite/Launcher, from a second suite folder beside it
    LinkToLauncher,
    LinkToFolder,
    BareName, // Launcher, found on the search path
    Argv0,    // the launcher's path, with the bytes of the argv0 column as first argument,
              // from a second suite folder
};

// Says where placed() puts the suite folder, which decides how its path looks to the launcher.
enum Place
{
    Plain,
    NonAscii,
    LongPath
};

// Other formats Qt reads, each declaring a picture far too large to decode.
QByteArray hugeInOtherFormat(int which)
{
    // The index of the picture picks the format, so one folder mixes them: pictures 0 and 4 are
    // PPM, 1 and 5 GIF, 2 and 6 SVG, 3 and 7 BMP. The files themselves stay tiny; it is the
    // declared size that would need gigabytes.
    switch (which % 4) {
    case 0: // PPM
        return "P6\n100000 100000\n255\n" + QByteArray(64, '\x7f');
    // A GIF stores its sizes in 16 bits, so 65535 is the largest it can declare, and the 100000 of
    // the other formats is out of reach.
    case 1: { // GIF, 65535 x 65535 logical screen and image
        QByteArray gif = "GIF89a";
        gif += QByteArray::fromHex("ffffffff000000");
        gif += QByteArray::fromHex("2c00000000ffffffff0002024401003b");
        return gif;
    }
    case 2: // SVG
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\">"
               "<rect width=\"100000\" height=\"100000\" fill=\"red\"/></svg>";
    default: { // BMP, 24-bit, 100000 x 100000
        // BMP numbers are little-endian: a0860100 is 0x000186a0, which is 100000. The fields add
        // up to the 40 bytes that the header declares for itself, 4 + 4 + 4 + 4 + 24. With the 14
        // bytes of the file header before it, the pixels start at 54, or 0x36.
        QByteArray info = QByteArray::fromHex("28000000") + QByteArray::fromHex("a0860100") +
                          QByteArray::fromHex("a0860100") + QByteArray::fromHex("01001800") +
                          QByteArray(24, '\0');
        return "BM" + QByteArray::fromHex("00000000") + QByteArray(4, '\0') +
               QByteArray::fromHex("36000000") + info + QByteArray(64, '\x10');
    }
    }
}

// Where a suite folder lies in its temporary directory: the folder's own
// name, and the folders above it.
QString placed(Place place)
{
    // The literal is broken where a "c" or "d" follows an escape, because those letters are hex
    // digits and would be read as part of it.
    if (place == NonAscii) {
        // "Suite Ünïcödé 中文 ✓ (x)"
        return QString::fromUtf8("Suite \xc3\x9cn\xc3\xaf"
                                 "c\xc3\xb6"
                                 "d\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 \xe2\x9c\x93 (x)");
    }
    QString above;
    // Three folders of 200 characters and a slash make 603 bytes, and "suite" brings it to 608,
    // past 511 whatever the temporary directory is called. One name of that length would not do,
    // as file systems commonly allow 255 bytes for a name.
    if (place == LongPath) {
        for (const char c : {'a', 'b', 'c'})
            above += QString(200, QLatin1Char(c)) + QLatin1Char('/');
    }
    return above + QStringLiteral("suite");
}

// The title of the second, complete suite folder that the rows starting
// ./Launcher or setting the first argument run from: the working directory,
// never the suite folder, so its title must never show.
QString workingDirTitle()
{
    return QString::fromUtf8("Arbeitsordner \xe2\x80\x94 zweite Suite \xe2\x9c\x93");
}

// The elements come in the order of the list, and the values go in as given, without escaping. A
// list rather than a map keeps that order fixed.
QByteArray configWith(const QList<QPair<QByteArray, QByteArray>> &values)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductConfig>\n";
    for (const auto &kv : values)
        xml += "  <" + kv.first + ">" + kv.second + "</" + kv.first + ">\n";
    return xml + "</ProductConfig>\n";
}

// A valid configuration with a title, padded with a comment to `size` bytes.
QByteArray paddedConfig(int size)
{
    // The title stands ahead of the padding, and the padding is a comment, so the size is the sole
    // thing that differs from an ordinary configuration. size must be at least the length of head
    // and tail together; below that the result would be longer than asked.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductConfig><Title>" +
                            ColourSuite::title().toUtf8() + "</Title><!--";
    const QByteArray tail = "--></ProductConfig>\n";
    return head + QByteArray(size - head.size() - tail.size(), 'p') + tail;
}

QByteArray overCapacityConfig()
{
    const QByteArray url =
        "https://example.com/" + QByteArray(20000, 'u') + "?a=%s&b=%s" + QByteArray(20000, 'v');
    QByteArray name;
    for (int i = 0; i < 4000; ++i)
        name += "N\xc3\xa4me \xe4\xb8\xad ";
    // The run of "x" grows from 0 to 6 letters and starts again, so the numbers and full stops
    // fall at changing distances.
    QByteArray description;
    for (int i = 0; i < 3000; ++i)
        description += "word. 1. 22.5 " + QByteArray(i % 7, 'x');
    return configWith({{"HomePage", url},
                       {"AID", QByteArray(30000, 'A') + "%s"},
                       {"RegnowURL", url},
                       {"Order", url},
                       {"DVDName", name},
                       {"VideoName", name},
                       {"ProductName", name},
                       {"copyRight", QByteArray(30000, '%') + "end"},
                       {"DVDFeatureName", name},
                       {"DVDDescription", description},
                       {"VideoFeatureName", name},
                       {"VideoDescription", QByteArray(60000, 'w')},
                       {"Title", QByteArray(60000, 'T')}});
}

// The @2x picture of each picture of the good suite: twice the size, in
// another colour.
QByteArray densePng(const QString &name, QSize size = QSize())
{
    // The exclusive or flips every colour bit, so no channel can match the 1x picture: 0x204060
    // would become 0xdfbf9f. A default QSize is invalid and asks for twice the normal size.
    return picture(size.isValid() ? size : pictureSize(name) * 2, pictureColour(name) ^ 0xffffff);
}

// mkfifo fails on a path that exists, so the file goes first. The result of the removal is not
// looked at, because the @2x paths have no file there yet.
bool makeFifo(const QString &path)
{
    QFile::remove(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// Breaks a good suite folder in the way the case asks for.
bool spoil(Spoil how, const QString &suite)
{
    const QString config = suite + QStringLiteral("/ProductConfig.xml");
    const QString images = suite + QStringLiteral("/images");
    // Runs the change on each 1x picture with a running index, which the cases use to vary what
    // they write, and gives up at the first failure.
    const auto eachPicture = [&](const std::function<bool(const QString &, int)> &change) {
        int i = 0;
        for (const QString &name : pictureNames())
            if (!change(images + QLatin1Char('/') + name + QStringLiteral(".png"), i++))
                return false;
        return true;
    };
    switch (how) {
    case Good:
        return true;
    // Breaks the rules of XML in several ways at once: an end tag that does not fit the open
    // element, an entity nobody defined and a lone "<" at the end.
    case ConfigMalformed:
        return writeFile(config, "<?xml version=\"1.0\"?>\n<ProductConfig><Title>Open"
                                 "<DVDName>x</Title>&bogus;<");
    case ConfigGarbage: {
        // The fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator random(7);
        QByteArray bytes(64 * 1024, '\0');
        for (char &c : bytes)
            c = char(random.bounded(256));
        return writeFile(config, bytes);
    }
    case ConfigEmpty:
        return writeFile(config, QByteArray());
    case ConfigExactlyLimit:
        return writeFile(config, paddedConfig(1024 * 1024));
    case ConfigOverLimit:
        return writeFile(config, paddedConfig(1024 * 1024 + 1));
    case ConfigOverCapacity:
        return writeFile(config, overCapacityConfig());
    case ConfigSomeKeys:
        return writeFile(config, configWith({{"Title", ColourSuite::title().toUtf8()},
                                             {"DVDName", "Only DVD"},
                                             {"VideoDescription", "1. One. 2. Two."}}));
    case ConfigDirectory:
        return QFile::remove(config) && QDir().mkdir(config);
    case ConfigFifo:
        return makeFifo(config);
    // The link names itself: a relative target is looked up in the link's own folder, so opening
    // it fails with too many levels of links.
    case ConfigLinkLoop:
        return QFile::remove(config) && QFile::link(QStringLiteral("ProductConfig.xml"), config);
    case ConfigDeepNesting: {
        // The title stands before the nesting and is expected to show. A reader that called itself
        // for each level would need 100000 stack frames here.
        const int depth = 100000;
        return writeFile(config, "<ProductConfig><Title>" + ColourSuite::title().toUtf8() +
                                     "</Title>" + QByteArray("<a>").repeated(depth) +
                                     QByteArray("</a>").repeated(depth) + "</ProductConfig>");
    }
    // /dev/zero has no end, so a reader that went on until end of file would never finish. The
    // reader has to stop by its own count or by the type of the file.
    case ConfigDevice:
        return QFile::remove(config) && QFile::link(QStringLiteral("/dev/zero"), config);
    case ConfigKernelFile: // a regular file that says it is empty, and is not
        return QFile::remove(config) && QFile::link(QStringLiteral("/proc/self/maps"), config);
    case PicturesMissing:
        return QDir(images).removeRecursively();
    case PicturesTruncated:
        // ReadWrite is needed here, because opening with WriteOnly alone would empty the file
        // before its size is read.
        return eachPicture([](const QString &path, int) {
            QFile file(path);
            return file.open(QIODevice::ReadWrite) && file.resize(file.size() / 2);
        });
    // Odd pictures hold plain text. Even ones hold the PNG signature and one byte more, so they
    // pass a look at the first bytes and fail in the decoder.
    case PicturesNotPictures:
        return eachPicture([](const QString &path, int i) {
            return writeFile(path, i % 2 ? QByteArray("not a picture at all\n")
                                         : QByteArray::fromHex("89504e470d0a1a0a00"));
        });
    case PicturesHugePng:
        return eachPicture(
            [](const QString &path, int) { return writeFile(path, pngDeclaring(100000, 100000)); });
    case PicturesHugeOtherFormats:
        return eachPicture(
            [](const QString &path, int i) { return writeFile(path, hugeInOtherFormat(i)); });
    // Deals out six chunk types by index, so with six pictures or more each type is met at least
    // once.
    case PicturesChunkOverrun:
        return eachPicture([](const QString &path, int i) {
            const char *types[] = {"zTXt", "tEXt", "iTXt", "sPLT", "pCAL", "sCAL"};
            return writeFile(path, TestPng::chunkDeclaring2GB(types[i % 6]));
        });
    case PicturesRgb16Key:
        // The width grows with the index, so the pictures differ in size from one another: 40, 41,
        // 42 and so on.
        return eachPicture([](const QString &path, int i) {
            return writeFile(path, TestPng::rgb16Keyed(QSize(40 + i, 30)));
        });
    case PicturesEntityBomb: {
        // A billion laughs: ten levels of ten references each.
        QByteArray entities = "<!ENTITY a0 \"lollollollollollollollollollol\">";
        // Each entity holds ten of the one before: a1 is ten times a0, a2 a hundred times, and a9,
        // the one used in the text, a thousand million times. The file itself stays at a few
        // hundred bytes.
        for (int i = 1; i < 10; ++i)
            entities += "<!ENTITY a" + QByteArray::number(i) + " \"" +
                        ("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
        const QByteArray svg = "<?xml version=\"1.0\"?><!DOCTYPE svg [" + entities +
                               "]><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" "
                               "height=\"100\"><text>&a9;</text></svg>";
        return eachPicture([&](const QString &path, int) { return writeFile(path, svg); });
    }
    case PicturesDirectories:
        return eachPicture(
            [](const QString &path, int) { return QFile::remove(path) && QDir().mkdir(path); });
    // Opening a FIFO to read blocks until a writer comes, and here none does. A launcher that
    // opened one without care would hang, and the wait for its window would run out.
    case PicturesFifos:
        return eachPicture([](const QString &path, int) { return makeFifo(path); });
    case PicturesDevices:
        return eachPicture([](const QString &path, int) {
            return QFile::remove(path) && QFile::link(QStringLiteral("/dev/urandom"), path);
        });
    // With a file where the folder should be, each path below images fails because its parent is
    // no directory. The file is a valid picture, which makes no difference to that.
    case ImagesIsFile:
        return QDir(images).removeRecursively() && writeFile(images, picture(QSize(8, 8), 0));
    default:
        break;
    }
    // Puts a file beside each 1x picture, which stays as it was unless the case removes it. That
    // is what makes a fallback visible: the 1x colour is there to be shown.
    const auto eachDense = [&](const std::function<bool(const QString &, const QString &)> &put) {
        for (const QString &name : pictureNames())
            if (!put(images + QLatin1Char('/') + name + QStringLiteral("@2x.png"), name))
                return false;
        return true;
    };
    switch (how) {
    case DenseGood:
        return eachDense([](const QString &path, const QString &name) {
            return writeFile(path, densePng(name));
        });
    case DenseOnly:
        return eachDense([](const QString &path, const QString &name) {
            return writeFile(path, densePng(name)) &&
                   QFile::remove(path.left(path.size() - 7) + QStringLiteral(".png"));
        });
    // The empty set of permissions gives mode 000. Root can read the file nevertheless, and the
    // expected results allow for that.
    case DenseUnreadable:
        return eachDense([](const QString &path, const QString &name) {
            return writeFile(path, densePng(name)) && QFile::setPermissions(path, {});
        });
    case DenseTruncated:
        return eachDense([](const QString &path, const QString &name) {
            const QByteArray bytes = densePng(name);
            return writeFile(path, bytes.left(bytes.size() / 2));
        });
    case DenseNotPictures:
        return eachDense([](const QString &path, const QString &) {
            return writeFile(path, QByteArray::fromHex("89504e470d0a1a0a00"));
        });
    // The 8 extra pixels in width alone change the shape: a 100 x 50 picture would get a partner
    // of 208 x 100 in place of 200 x 100.
    case DenseOtherAspect:
        return eachDense([](const QString &path, const QString &name) {
            return writeFile(path, densePng(name, pictureSize(name) * 2 + QSize(8, 0)));
        });
    case DenseHugePng:
        return eachDense([](const QString &path, const QString &) {
            return writeFile(path, pngDeclaring(100000, 100000));
        });
    case DenseDirectories:
        return eachDense([](const QString &path, const QString &) { return QDir().mkdir(path); });
    case DenseFifos:
        return eachDense([](const QString &path, const QString &) { return makeFifo(path); });
    case DenseDevices:
        return eachDense([](const QString &path, const QString &) {
            return QFile::link(QStringLiteral("/dev/urandom"), path);
        });
    default:
        break;
    }
    // Reached for a value that neither switch knows. The test then fails at once, and does not run
    // on a folder that nothing has broken.
    return false;
}

// Waits until the window shows, at a point of each picture away from any
// text, the colour of the 1x or the @2x picture; says what it shows instead.
QString wrongPictures(const LauncherRun &run, const QString &suite, int ratio, Shows shows)
{
    struct Probe
    {
        const char *name;
        QPoint at; // in the window
    };
    // Three pixels in from the corner is still on the button's picture and well clear of a label
    // in its middle.
    const auto corner = [](WindowLayout::ButtonId id) {
        return WindowLayout::button(id).geometry.topLeft() + QPoint(3, 3);
    };
    // Lists pictures that show while nobody touches the window; the pressed and hovered ones are
    // left out. "button" comes twice because the DVD and video buttons share that picture.
    const Probe probes[] = {{"background", WindowLayout::bareSpot()},
                            {"suite_icon", WindowLayout::suiteIcon().center()},
                            {"purchase", corner(WindowLayout::ButtonId::Purchase)},
                            {"homepage", corner(WindowLayout::ButtonId::HomePage)},
                            {"button", corner(WindowLayout::ButtonId::Dvd)},
                            {"button", corner(WindowLayout::ButtonId::Video)}};
    // Works out the expected colour for the row. For Shows2xIfReadable it asks the system whether
    // this process may read the file, so the same row holds for root, who sees the @2x colour, and
    // for others, who see the 1x one. The mask drops any alpha bits before the comparison.
    const auto wanted = [&](const QString &name) {
        const QString dense = suite + QStringLiteral("/images/") + name + QStringLiteral("@2x.png");
        const bool useDense =
            shows == Shows2x || (shows == Shows2xIfReadable &&
                                 ::access(QFile::encodeName(dense).constData(), R_OK) == 0);
        return (useDense ? pictureColour(name) ^ 0xffffff : pictureColour(name)) & 0xffffff;
    };
    QString why;
    const QDeadlineTimer deadline(kWaitMs);
    // Polls because the window may be mapped before it is painted. A failed grab goes through
    // continue to the deadline test, so it cannot loop for ever. Only the last attempt's findings
    // are returned, as why is cleared each time round.
    do {
        why.clear();
        const QImage shot = run.grab();
        if (shot.isNull()) {
            why = QStringLiteral("cannot grab the window");
            continue;
        }
        for (const Probe &p : probes) {
            // Layout points are in logical pixels and the screenshot in device pixels: (10, 20) is
            // looked up at (20, 40) when the ratio is 2.
            const QPoint at = p.at * ratio;
            const unsigned got = shot.pixel(at) & 0xffffff;
            const unsigned want = wanted(QLatin1String(p.name));
            if (got != want)
                why += QStringLiteral("%1 at (%2, %3): %4 instead of %5; ")
                           .arg(QLatin1String(p.name))
                           .arg(at.x())
                           .arg(at.y())
                           .arg(got, 6, 16, QLatin1Char('0'))
                           .arg(want, 6, 16, QLatin1Char('0'));
        }
        if (why.isEmpty())
            return why;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return why;
}

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and calls it once for each row. The
// X server is started once in initTestCase and shared by the rows, so each run has to have closed
// its window before the next begins.
class tst_Battery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostileSuite_data();
    void hostileSuite();
    void checkerOnHostileSuite_data();
    void checkerOnHostileSuite();

private:
    XvfbServer m_xvfb;
};

void tst_Battery::initTestCase()
{
    QString error;
    // Room for the window at ratio 2: only what is on screen can be grabbed.
    QVERIFY2(m_xvfb.start(&error, 1600, 1000), qPrintable(error));
}

// The order of the columns is a contract with the two lambdas that stream a row, and the types one
// with the QFETCH lines. Enums are stored as int, which needs no registration as a meta type.
void tst_Battery::hostileSuite_data()
{
    QTest::addColumn<int>("spoil");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("lang");     // null: no locale variable at all
    QTest::addColumn<QString>("title");    // the window title the user sees
    QTest::addColumn<QByteArray>("argv0"); // with Argv0: null for no arguments at all
    QTest::addColumn<int>("ratio");        // QT_SCALE_FACTOR
    QTest::addColumn<int>("shows");

    const QString utf8 = QStringLiteral("C.UTF-8");
    const QString good = ColourSuite::title();
    // A default QString is null, which is not the same as empty: it asks for no locale variable at
    // all.
    const QString none;
    // An empty title shows as the program's name: Qt's fallback.
    const QString untitled = QStringLiteral("Launcher");
    // For the common rows: ratio 1 and no look at the pictures. The defaults leave a short row
    // with a plain path, an absolute start and a UTF-8 locale.
    const auto row = [&](const char *name, Spoil s, const QString &title, Place p = Plain,
                         Start st = Absolute, const QString &lang = QStringLiteral("C.UTF-8"),
                         const QByteArray &argv0 = QByteArray()) {
        QTest::newRow(name) << int(s) << int(p) << int(st) << lang << title << argv0 << 1
                            << int(Unchecked);
    };
    const auto denseRow = [&](const char *name, Spoil s, int ratio, Shows shows) {
        QTest::newRow(name) << int(s) << int(Plain) << int(Absolute) << utf8 << good << QByteArray()
                            << ratio << int(shows);
    };
    // The title is what proves the point in these rows: they run from the second folder, so a
    // wrong choice of folder would show that folder's title.
    const auto argv0Row = [&](const char *name, const QByteArray &argv0, const QString &title) {
        row(name, Good, title, Plain, Argv0, utf8, argv0);
    };

    row("good suite", Good, good);
    row("configuration not well formed", ConfigMalformed, untitled);
    row("configuration binary garbage", ConfigGarbage, untitled);
    row("configuration empty", ConfigEmpty, untitled);
    row("configuration of exactly 1 MiB", ConfigExactlyLimit, good);
    row("configuration over 1 MiB", ConfigOverLimit, untitled);
    // The configuration has 60000 letters T in its title, and the window is expected to show the
    // first 511 of them.
    row("values far over every capacity", ConfigOverCapacity, QString(511, QLatin1Char('T')));
    row("only some keys", ConfigSomeKeys, good);
    row("configuration is a directory", ConfigDirectory, untitled);
    row("configuration is a FIFO", ConfigFifo, untitled);
    row("configuration is a symbolic link loop", ConfigLinkLoop, untitled);
    row("configuration nested 100000 levels deep", ConfigDeepNesting, good);
    row("configuration links to /dev/zero", ConfigDevice, untitled);
    row("configuration links to /proc/self/maps", ConfigKernelFile, untitled);
    // The configuration is intact in the picture rows, so the right title must appear: bad
    // pictures may not keep the texts from loading.
    row("pictures missing", PicturesMissing, good);
    row("pictures truncated", PicturesTruncated, good);
    row("pictures not pictures", PicturesNotPictures, good);
    row("PNGs declaring 100000x100000", PicturesHugePng, good);
    row("PPM, GIF, SVG, BMP declaring huge sizes", PicturesHugeOtherFormats, good);
    row("PNGs whose text chunks declare 2 GB", PicturesChunkOverrun, good);
    row("16-bit RGB PNGs with a transparent colour", PicturesRgb16Key, good);
    row("SVG entity bombs as pictures", PicturesEntityBomb, good);
    row("picture paths are directories", PicturesDirectories, good);
    row("picture paths are FIFOs", PicturesFifos, good);
    row("pictures link to /dev/urandom", PicturesDevices, good);
    row("images is a file", ImagesIsFile, good);
    // Past 511 bytes no path to the configuration fits: every text is empty.
    row("suite folder path over 511 bytes", Good, untitled, LongPath);
    // Here the working directory holds a complete suite as well, and the empty title shows that it
    // was not taken as a substitute.
    row("suite folder path over 511 bytes, ./Launcher", Good, untitled, LongPath, DotRelative);
    row("spaces and non-ASCII, UTF-8 locale", Good, good, NonAscii);
    row("spaces and non-ASCII, no locale", Good, good, NonAscii, Absolute, none);
    // However it was started, the suite folder is the one the program lies in.
    row("spaces and non-ASCII, no locale, ./Launcher", Good, good, NonAscii, DotRelative, none);
    row("spaces and non-ASCII, no locale, bare name", Good, good, NonAscii, BareName, none);
    row("started as ./Launcher", Good, good, Plain, DotRelative);
    row("started as suite/Launcher", Good, good, Plain, SubRelative);
    row("started as suite/Launcher, non-ASCII", Good, good, NonAscii, SubRelative);
    row("started as ./suite/Launcher", Good, good, Plain, DotSubRelative);
    row("started as ./suite/Launcher, non-ASCII", Good, good, NonAscii, DotSubRelative);
    row("started as ../suite/Launcher from a neighbour", Good, good, Plain, NeighbourRelative);
    row("started through a link to the launcher", Good, good, Plain, LinkToLauncher);
    row("started through a link to the folder", Good, good, Plain, LinkToFolder);
    row("started by bare name on the search path", Good, good, Plain, BareName);
    // First arguments that say nothing usable, or name another folder, give the
    // executable's directory.
    argv0Row("no arguments at all", QByteArray(), good);
    // QByteArray("") is empty but not null, unlike the row above it, so this one passes an
    // argument of no length and that one passes no argument.
    argv0Row("empty first argument", QByteArray(""), good);
    argv0Row("first argument over 511 bytes", "/" + QByteArray(600, 'x') + "/Launcher", good);
    argv0Row("first argument names a missing directory", "/nonexistent/dir/Launcher", good);
    // These bytes could not pass through a QString argument unchanged, which is why the first
    // argument travels as hex digits.
    argv0Row("first argument not UTF-8", "\xff\xfe\xc3/Launcher", good);
    argv0Row("first argument only a dot", ".", good);
    argv0Row("first argument ../x/Launcher", "../x/Launcher", good);
    // Pictures for screens of high density, used only there and only when good.
    denseRow("ratio 2, no @2x pictures", Good, 2, Shows1x);
    denseRow("ratio 2, @2x pictures", DenseGood, 2, Shows2x);
    denseRow("ratio 2, only @2x pictures", DenseOnly, 2, Shows2x);
    // Depends on who runs the test: root can read files of mode 000 and so gets the @2x colours.
    denseRow("ratio 2, @2x unreadable", DenseUnreadable, 2, Shows2xIfReadable);
    denseRow("ratio 2, @2x truncated", DenseTruncated, 2, Shows1x);
    denseRow("ratio 2, @2x not pictures", DenseNotPictures, 2, Shows1x);
    denseRow("ratio 2, @2x of another aspect ratio", DenseOtherAspect, 2, Shows1x);
    denseRow("ratio 2, @2x PNGs declaring 100000x100000", DenseHugePng, 2, Shows1x);
    denseRow("ratio 2, @2x paths are directories", DenseDirectories, 2, Shows1x);
    denseRow("ratio 2, @2x paths are FIFOs", DenseFifos, 2, Shows1x);
    denseRow("ratio 2, @2x link to /dev/urandom", DenseDevices, 2, Shows1x);
    // At ratio 1 the @2x files are sound but not wanted, so the 1x colour must show. With FIFOs in
    // the next row, merely opening one would hang.
    denseRow("ratio 1, @2x pictures", DenseGood, 1, Shows1x);
    denseRow("ratio 1, @2x paths are FIFOs", DenseFifos, 1, Shows1x);
}

// Lays out a good folder, breaks it, starts the launcher in the row's way, checks the window and
// closes it, then compares the folder with its state before the start. The order matters:
// everything the test itself puts into the folder has to be there before the first snapshot.
void tst_Battery::hostileSuite()
{
    QFETCH(int, spoil);
    QFETCH(int, place);
    QFETCH(int, start);
    QFETCH(QString, lang);
    QFETCH(QString, title);
    QFETCH(QByteArray, argv0);
    QFETCH(int, ratio);
    QFETCH(int, shows);

    SuiteFolder folder(placed(Place(place)));
    QVERIFY(folder.isValid());
    const QString root = folder.root();
    const QString suite = folder.path();
    const QString parent = QFileInfo(suite).path();
    const QString name = QFileInfo(suite).fileName();
    QString why;
    QVERIFY2(folder.layOut(ColourSuite::files(), &why), qPrintable(why));
    // The local int named spoil hides the function, so the call needs the leading "::".
    QVERIFY2(::spoil(Spoil(spoil), suite), "cannot break the folder");
    // Makes sure the row tests what it says: with a shorter path it could pass without ever
    // crossing the limit of 511 bytes.
    if (place == LongPath)
        QVERIFY(QFile::encodeName(suite).size() > 600);
    // Rows that run from a working directory run from a second complete suite
    // folder with a title of its own: the title shows which folder was used.
    const QString other = suite + QStringLiteral(" (working directory)");
    if (start == DotRelative || start == Argv0 || start == NeighbourRelative) {
        QVERIFY2(SuiteFolder::layOut(other, ColourSuite::files(workingDirTitle()), &why),
                 qPrintable(why));
        if (start == DotRelative) {
            // ./Launcher runs the first folder's launcher from the second.
            QVERIFY(QFile::remove(other + QStringLiteral("/Launcher")));
            // The title then tells the two apart: the launcher file is reached from the second
            // folder but lies in the first, and the first one's title is expected.
            QVERIFY(QFile::link(suite + QStringLiteral("/Launcher"),
                                other + QStringLiteral("/Launcher")));
        }
    }

    LauncherRun run(m_xvfb.display());
    QProcessEnvironment env = run.environment();
    LauncherRun::setLocale(&env, lang);
    if (ratio != 1)
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
    // These are the values for an absolute start; the cases below change what differs. Relative
    // programs are meant to be found from workingDir, so the two are set together.
    QString program = suite + QStringLiteral("/Launcher");
    QStringList arguments;
    QString workingDir = root;
    switch (Start(start)) {
    case Absolute:
        break;
    case DotRelative:
        program = QStringLiteral("./Launcher");
        workingDir = other;
        break;
    case SubRelative:
        program = name + QStringLiteral("/Launcher");
        workingDir = parent;
        break;
    case DotSubRelative:
        program = QStringLiteral("./") + name + QStringLiteral("/Launcher");
        workingDir = parent;
        break;
    case NeighbourRelative:
        program = QStringLiteral("../") + name + QStringLiteral("/Launcher");
        workingDir = other;
        break;
    case LinkToLauncher:
        // The link lies in a folder with no configuration or pictures, so looking beside the link
        // finds nothing and the link has to be followed.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/links")));
        program = root + QStringLiteral("/links/Launcher");
        QVERIFY(QFile::link(suite + QStringLiteral("/Launcher"), program));
        break;
    case LinkToFolder:
        QVERIFY(QFile::link(suite, root + QStringLiteral("/folder link")));
        program = root + QStringLiteral("/folder link/Launcher");
        break;
    case BareName:
        // env keeps "Launcher" as the first argument, as a shell would.
        program = QStringLiteral("/usr/bin/env");
        arguments = QStringList{QStringLiteral("Launcher")};
        // The suite folder goes in front of the search path, so its Launcher is found ahead of any
        // other, while the rest of the path is kept.
        env.insert(QStringLiteral("PATH"),
                   suite + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        break;
    case Argv0:
        // The helper takes the program and the first argument in hex: "." is passed as "2e". A
        // null argv0 becomes "-" for no arguments, while an empty one becomes an empty string,
        // which still counts as the helper's second argument.
        program = QStringLiteral(EXEC_WITH_ARGV);
        arguments =
            QStringList{suite + QStringLiteral("/Launcher"),
                        argv0.isNull() ? QStringLiteral("-") : QString::fromLatin1(argv0.toHex())};
        workingDir = other;
        break;
    }

    // Covers root rather than the suite folder, so changes to a second folder or to the links are
    // noticed too.
    const QStringList before = FolderSnapshot::take(root);
    QVERIFY2(run.start(program, env, &why, arguments, workingDir), qPrintable(why));
    QVERIFY2(run.waitForWindows(&why), qPrintable(why));
    // One window, no message box beside it.
    QCOMPARE(run.windows().size(), 1);
    // The window keeps its logical size, so at ratio 2 it measures twice as many device pixels
    // each way.
    QCOMPARE(run.size(), WindowLayout::windowSize() * ratio);
    QCOMPARE(run.title(), title);
    // Comes before the close, since a window is needed to take the picture from.
    if (shows != Unchecked) {
        const QString wrong = wrongPictures(run, suite, ratio, Shows(shows));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    QVERIFY2(run.closeAndWait(&why), qPrintable(why));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);

    // Taken after the launcher has ended, so that anything it wrote while closing counts as well.
    const QStringList after = FolderSnapshot::take(root);
    QVERIFY2(after == before, qPrintable(QStringLiteral("the folder changed:\n") +
                                         FolderSnapshot::difference(before, after)));
}

// The third column holds a piece of text that must occur in an error or warning line. The checker
// is meant to name the place of the trouble, so most rows give part of a path and leave the
// wording open.
void tst_Battery::checkerOnHostileSuite_data()
{
    QTest::addColumn<int>("spoil");
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("names"); // what a line of the output must name

    const QString config = QStringLiteral("/ProductConfig.xml");
    const QString pictures = QStringLiteral("/images/");
    const auto row = [](const char *name, Spoil s, const QString &names, Place p = Plain) {
        QTest::newRow(name) << int(s) << int(p) << names;
    };
    // The good suite has no product bundles.
    row("good suite", Good, QStringLiteral(".app: "));
    row("configuration not well formed", ConfigMalformed, config);
    row("configuration binary garbage", ConfigGarbage, config);
    row("configuration empty", ConfigEmpty, config);
    row("configuration of exactly 1 MiB", ConfigExactlyLimit, config);
    row("configuration over 1 MiB", ConfigOverLimit, config);
    row("values far over every capacity", ConfigOverCapacity, config);
    row("only some keys", ConfigSomeKeys, config);
    row("configuration is a directory", ConfigDirectory, config);
    row("configuration is a FIFO", ConfigFifo, config);
    row("configuration is a symbolic link loop", ConfigLinkLoop, config);
    row("configuration nested 100000 levels deep", ConfigDeepNesting, config);
    row("configuration links to /dev/zero", ConfigDevice, config);
    row("configuration links to /proc/self/maps", ConfigKernelFile, config);
    row("pictures missing", PicturesMissing, pictures);
    row("pictures truncated", PicturesTruncated, pictures);
    row("pictures not pictures", PicturesNotPictures, pictures);
    row("PNGs declaring 100000x100000", PicturesHugePng, pictures);
    row("PPM, GIF, SVG, BMP declaring huge sizes", PicturesHugeOtherFormats, pictures);
    row("SVG entity bombs as pictures", PicturesEntityBomb, pictures);
    row("picture paths are directories", PicturesDirectories, pictures);
    row("picture paths are FIFOs", PicturesFifos, pictures);
    row("pictures link to /dev/urandom", PicturesDevices, pictures);
    row("images is a file", ImagesIsFile, pictures);
    // The colon is part of the text, so the finding has to be about the @2x file itself and not
    // merely mention one.
    const QString dense = QStringLiteral("@2x.png: ");
    row("@2x pictures beside every picture", DenseGood, QStringLiteral(".app: "));
    // The @2x files are good here, so the finding has to be about the 1x pictures that are gone.
    row("@2x pictures and no 1x pictures", DenseOnly, pictures);
    // Root reads them all the same.
    row("@2x pictures unreadable", DenseUnreadable,
        ::geteuid() == 0 ? QStringLiteral(".app: ") : dense);
    row("@2x pictures truncated", DenseTruncated, dense);
    row("@2x pictures not pictures", DenseNotPictures, dense);
    row("@2x pictures of another aspect", DenseOtherAspect, dense);
    row("@2x PNGs declaring 100000x100000", DenseHugePng, dense);
    row("@2x picture paths are directories", DenseDirectories, dense);
    row("@2x picture paths are FIFOs", DenseFifos, dense);
    row("@2x pictures link to /dev/urandom", DenseDevices, dense);
    row("suite folder path over 511 bytes", Good, QStringLiteral(": the folder's path is"),
        LongPath);
    row("spaces and non-ASCII", Good, QStringLiteral(".app: "), NonAscii);
}

// suite-check on the same folders: findings, within a bounded time, and the
// folder left as it was.
void tst_Battery::checkerOnHostileSuite()
{
    QFETCH(int, spoil);
    QFETCH(int, place);
    QFETCH(QString, names);

    SuiteFolder folder(placed(Place(place)));
    QVERIFY(folder.isValid());
    const QString suite = folder.path();
    const QString parent = QFileInfo(suite).path();
    QString why;
    QVERIFY2(folder.layOut(ColourSuite::files(), &why), qPrintable(why));
    QVERIFY2(::spoil(Spoil(spoil), suite), "cannot break the folder");

    // Covers the parent, so a file left beside the suite folder would be noticed as well as one
    // inside it.
    const QStringList before = FolderSnapshot::take(parent);
    QProcess check;
    check.start(QStringLiteral(SUITE_CHECK_PATH), {suite});
    QVERIFY2(check.waitForFinished(kWaitMs), "suite-check did not end");
    const QString out = QString::fromUtf8(check.readAllStandardOutput());
    QCOMPARE(check.exitStatus(), QProcess::NormalExit);
    // Both 0 and 1 are accepted, because the rows differ in how grave the findings are. Any other
    // status fails, with the output as the message.
    QVERIFY2(check.exitCode() == 0 || check.exitCode() == 1, qPrintable(out));
    // The multiline option lets "^" match at the start of each line, and [^\n]* keeps the match
    // within that line. The names are escaped because "." would otherwise match any character:
    // ".app: " is found in "warning: X.app: missing" but not in "warning: Xapp: missing".
    QVERIFY2(
        out.contains(QRegularExpression(
            QStringLiteral("^(error|warning): [^\\n]*%1").arg(QRegularExpression::escape(names)),
            QRegularExpression::MultilineOption)),
        qPrintable(out));
    // The report has to end with its count of notes, in the singular or plural. That shows the
    // checker came to its end and did not stop half way through.
    QVERIFY2(out.endsWith(QStringLiteral(" notes\n")) || out.endsWith(QStringLiteral(" note\n")),
             qPrintable(out));

    const QStringList after = FolderSnapshot::take(parent);
    QVERIFY2(after == before, qPrintable(QStringLiteral("the folder changed:\n") +
                                         FolderSnapshot::difference(before, after)));
}

// Creates a QCoreApplication, so the test process needs no display of its own. That matters
// because the X server is not started until initTestCase, when the application object exists
// already.
QTEST_GUILESS_MAIN(tst_Battery)
#include "tst_battery.moc"
