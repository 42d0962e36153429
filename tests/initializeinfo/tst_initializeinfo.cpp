/*
 * Checks what MainWindow shows, and what its buttons would open, for a given product
 * configuration. Each test starts in a fresh temporary suite folder, writes its configuration
 * there and then calls start, which points the library at the folder and builds the window. The
 * order matters: the window loads its values while it is constructed, so a file written later
 * would not show. Results are read from the labels, buttons and targets, in the table-driven tests
 * through shownAt, which turns a place name from the data row into the text found there.
 */
#include "Log.h"
#include "MainWindow.h"
#include "SuiteLayout.h"
#include "TestFiles.h"
#include "TestHover.h"

#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Product information loading on the real configuration library, with suite
// folders written by the test.
class tst_InitializeInfo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void valueReachesItsPlace_data();
    void valueReachesItsPlace();
    void descriptionsInLabel_data();
    void descriptionsInLabel();
    void longDescriptionsFitLabel();
    void breaksAtDescriptionLabelWidth();
    void withoutConfiguration_data();
    void withoutConfiguration();
    void languageFileLeavesKeysToDefault_data();
    void languageFileLeavesKeysToDefault();

private:
    // The space and the non-ASCII letters put every path built from this folder through quoting
    // and encoding. Needs m_dir, so it can be called only between init and cleanup.
    QString suite() const { return m_dir->path() + QStringLiteral("/Suite \u03a9\u00e9"); }
    void writeConfig(const QStringList &keysAndValues);
    void writeRaw(const QByteArray &bytes);
    std::unique_ptr<MainWindow> start(const QStringList &languages = QStringList());
    QString bundleName(const QByteArray &target) const;
    QString shownAt(MainWindow &window, const QString &place) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test runs this before each data row as well as before each plain test, so no row sees the
// files of another. mkpath also creates the suite folder itself, which the file writers below
// need.
void tst_InitializeInfo::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(suite() + QStringLiteral("/images")));
}

// Destroying the QTemporaryDir deletes the folder with all the files in it.
void tst_InitializeInfo::cleanup()
{
    m_dir.reset();
}

// The list is flat: key, value, key, value. A failed check in here returns from this helper alone;
// the failure is recorded, but the calling test goes on.
void tst_InitializeInfo::writeConfig(const QStringList &keysAndValues)
{
    QVERIFY(TestFiles::writeConfig(suite(), keysAndValues));
}

// Writes the bytes as they are, which lets a test produce a file that is not well formed. The
// QFile closes when it goes out of scope, so the content is on disk before start reads it.
void tst_InitializeInfo::writeRaw(const QByteArray &bytes)
{
    QFile file(suite() + QStringLiteral("/ProductConfig.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// The path must be set before the window is built, since the constructor asks the library for it.
// Without an argument the window gets an empty language list.
std::unique_ptr<MainWindow> tst_InitializeInfo::start(const QStringList &languages)
{
    SetAppPath(suite().toStdWString().c_str());
    return std::unique_ptr<MainWindow>(new MainWindow(nullptr, languages));
}

// The product name in a bundle path of the suite that a button hands the opener.
QString tst_InitializeInfo::bundleName(const QByteArray &target) const
{
    // The slash belongs to the prefix, so the result starts right after it; the 4 is the length of
    // ".app". For a folder prefix of 30 bytes, a target of 38 bytes ending in "Disc.app" gives 38
    // - 30 - 4 = 4 bytes, "Disc". Any other target comes back inside a message, so that a failed
    // comparison shows it.
    const QByteArray folder = suite().toUtf8() + '/';
    if (!target.startsWith(folder) || !target.endsWith(".app"))
        return QStringLiteral("<not a bundle of the suite: %1>").arg(QString::fromUtf8(target));
    return QString::fromUtf8(target.mid(folder.size(), target.size() - folder.size() - 4));
}

// Appends whole patterns until the length is reached, then cuts the excess. The pattern must not
// be empty, or the loop would not end.
static QString repeated(const QString &pattern, int length)
{
    QString s;
    while (s.size() < length)
        s += pattern;
    return s.left(length);
}

// Each row gives a flat key and value list, a place name that shownAt knows and the text expected
// there. Keys that must be ignored hold "wrong", so picking the wrong one shows up in the failure.
void tst_InitializeInfo::valueReachesItsPlace_data()
{
    QTest::addColumn<QStringList>("config");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("expected");

    const QString odd = QStringLiteral("\u00e9 \u00a9 \u00fc \u03a9 \u4e2d");
    const QString long600 = repeated(QStringLiteral("0123456789"), 600);
    const QString long200 = repeated(QStringLiteral("Name "), 200);

    QTest::newRow("home page") << QStringList{"HomePage", "https://example.com/?a=1&b=\"2\";c"}
                               << "home"
                               << "https://example.com/?a=1&b=\"2\";c";
    QTest::newRow("order without AID, %s kept")
        << QStringList{"AID", "", "Order", "https://shop/buy?x=%s", "RegnowURL", "wrong"} << "order"
        << "https://shop/buy?x=%s";
    QTest::newRow("order with AID, every %s replaced")
        << QStringList{"AID", "A7", "Order", "wrong", "RegnowURL", "u?a=%s&b=%s&c=%S&d=%d&e=%"}
        << "order"
        << "u?a=A7&b=A7&c=%S&d=%d&e=%";
    // Replacement is a single pass: the %s that comes in with the AID is not replaced again.
    QTest::newRow("AID holding %s inserted as is")
        << QStringList{"AID", "x%sy", "RegnowURL", "p=%s;q=%s"} << "order"
        << "p=x%sy;q=x%sy";
    QTest::newRow("RegnowURL without %s")
        << QStringList{"AID", "A7", "RegnowURL", "https://shop/plain"} << "order"
        << "https://shop/plain";
    // 26 letters go in and the first 19, A to S, come out.
    QTest::newRow("AID cut at 19")
        << QStringList{"AID", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "RegnowURL", "id=%s"} << "order"
        << "id=ABCDEFGHIJKLMNOPQRS";
    // Each % turns into one line feed, so %% leaves an empty line between the two parts.
    QTest::newRow("copyright line feeds")
        << QStringList{"copyRight", "(c) 2026%Example%%End"} << "copyright"
        << "(c) 2026\nExample\n\nEnd";
    QTest::newRow("copyright of two lines") << QStringList{"copyRight", "a%b"} << "copyright"
                                            << "a\nb";
    QTest::newRow("copyright without %")
        << QStringList{"copyRight", "\u00a9 Example"} << "copyright"
        << "\u00a9 Example";
    QTest::newRow("product name") << QStringList{"ProductName", odd} << "product" << odd;
    QTest::newRow("white space kept") << QStringList{"ProductName", "  two  spaces "} << "product"
                                      << "  two  spaces ";
    QTest::newRow("DVD bundle name") << QStringList{"DVDName", odd} << "dvdName" << odd;
    QTest::newRow("DVD caption") << QStringList{"DVDName", odd} << "dvdCaption" << odd;
    QTest::newRow("Video bundle name") << QStringList{"VideoName", odd} << "videoName" << odd;
    QTest::newRow("Video caption") << QStringList{"VideoName", odd} << "videoCaption" << odd;
    QTest::newRow("DVD feature") << QStringList{"DVDFeatureName", odd} << "title" << odd;
    QTest::newRow("Video feature") << QStringList{"VideoFeatureName", odd} << "videoTitle" << odd;
    QTest::newRow("window title") << QStringList{"Title", odd} << "windowTitle" << odd;

    QTest::newRow("home page cut at 511")
        << QStringList{"HomePage", long600} << "home" << long600.left(511);
    QTest::newRow("title cut at 511")
        << QStringList{"Title", long600} << "windowTitle" << long600.left(511);
    QTest::newRow("feature cut at 511")
        << QStringList{"DVDFeatureName", long600} << "title" << long600.left(511);
    // The same key has two limits: the caption on the button is cut at 127 characters, while the
    // bundle name from the same 200 characters stays whole, as a shortened one would name another
    // bundle.
    QTest::newRow("DVD caption cut at 127")
        << QStringList{"DVDName", long200} << "dvdCaption" << long200.left(127);
    QTest::newRow("DVD bundle name not cut")
        << QStringList{"DVDName", long200} << "dvdName" << long200;
    QTest::newRow("Video caption cut at 127")
        << QStringList{"VideoName", long200} << "videoCaption" << long200.left(127);
    QTest::newRow("Video bundle name not cut")
        << QStringList{"VideoName", long200} << "videoName" << long200;
    // 511 bytes of UTF-8 at most, never a character cut in two.
    QTest::newRow("two-byte characters cut at 511 bytes")
        << QStringList{"HomePage", QString(300, QChar(0xe9))} << "home"
        << QString(255, QChar(0xe9));
    // 170 characters of three bytes take 510 bytes; the one byte left cannot hold another. With
    // two bytes each, as in the row above, 255 characters also come to 510.
    QTest::newRow("three-byte characters cut at 511 bytes")
        << QStringList{"Title", QString(200, QChar(0x4e2d))} << "windowTitle"
        << QString(170, QChar(0x4e2d));
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 127 characters of four bytes take 508 bytes, and a further one would need 512. The cut has
    // to count bytes: in a QString each of these characters is a surrogate pair, so the expected
    // text has 254 units.
    QTest::newRow("four-byte characters cut at 511 bytes")
        << QStringList{"DVDFeatureName", smiley.repeated(200)} << "title" << smiley.repeated(127);

    // A suite folder whose configuration holds every key of the suite layout,
    // each with a value of its own, shows each value where the launcher uses
    // that key: the launcher reads the keys the layout names. The layout's limits
    // are where the launcher cuts.
    using Key = SuiteLayout::Key;
    const auto value = [](Key key) { return QStringLiteral("value %1").arg(int(key)); };
    // The order page is RegnowURL with every %s replaced by AID, when AID is set.
    const QString regnow = value(Key::RegnowUrl) + QStringLiteral(" %s");
    // Builds a configuration with all the layout's keys. With aidSet false the AID is written
    // empty, which makes Order the source of the order page. A non-null own replaces the value of
    // the given key and is applied last, so it wins over the cleared AID too.
    const auto config = [&](bool aidSet, Key key = Key::Title, const QString &own = QString()) {
        QStringList keysAndValues;
        for (const Key k : SuiteLayout::keys()) {
            QString v = k == Key::RegnowUrl ? regnow : value(k);
            if (k == Key::Aid && !aidSet)
                v.clear();
            if (k == key && !own.isNull())
                v = own;
            keysAndValues << QLatin1String(SuiteLayout::keyName(k)) << v;
        }
        return keysAndValues;
    };
    const struct
    {
        Key key;
        const char *place;
    } places[] = {
        {Key::HomePage, "home"},
        {Key::Order, "order"},
        {Key::DvdName, "dvdName"},
        {Key::DvdName, "dvdCaption"},
        {Key::VideoName, "videoName"},
        {Key::VideoName, "videoCaption"},
        {Key::ProductName, "product"},
        {Key::Copyright, "copyright"},
        {Key::DvdFeatureName, "title"},
        {Key::DvdDescription, "description"},
        {Key::VideoFeatureName, "videoTitle"},
        {Key::VideoDescription, "videoDescription"},
        {Key::Title, "windowTitle"},
    };
    // The place is part of the row name because a key alone would not be unique. AID is empty
    // here, so the order row expects the value of Order.
    for (const auto &p : places)
        QTest::addRow("%s in %s", SuiteLayout::keyName(p.key), p.place)
            << config(false) << p.place << value(p.key);
    // The template ends in " %s", so the expected text is its value, a space and the value of AID.
    QTest::newRow("AID and RegnowURL in order")
        << config(true) << "order" << value(Key::RegnowUrl) + ' ' + value(Key::Aid);

    // Five characters over the limit, whatever the layout says it is: for a limit of 19 the value
    // has 24 letters and 19 are expected.
    const QString aid(SuiteLayout::kAidCharacters + 5, QLatin1Char('A'));
    QTest::newRow("AID cut at the layout's limit")
        << config(true, Key::Aid, aid) << "order"
        << value(Key::RegnowUrl) + ' ' + aid.left(SuiteLayout::kAidCharacters);
    const QString caption(SuiteLayout::kCaptionCharacters + 5, QLatin1Char('N'));
    QTest::newRow("caption cut at the layout's limit")
        << config(false, Key::VideoName, caption) << "videoCaption"
        << caption.left(SuiteLayout::kCaptionCharacters);
    // The letter takes two bytes in UTF-8, so half as many fit as the limit has bytes, rounded
    // down: 255 for 511. As many letters as the limit has bytes are surely too long.
    const QString accented(SuiteLayout::kValueBytes, QChar(0xe9));
    QTest::newRow("value cut at the layout's limit in bytes")
        << config(false, Key::Title, accented) << "windowTitle"
        << accented.left(SuiteLayout::kValueBytes / 2);
}

// The window has to outlive the reading, and for the video places shownAt changes what it
// displays, so each row builds its own.
void tst_InitializeInfo::valueReachesItsPlace()
{
    QFETCH(QStringList, config);
    QFETCH(QString, place);
    QFETCH(QString, expected);

    writeConfig(config);
    const auto window = start();
    QCOMPARE(shownAt(*window, place), expected);
}

// The rows vary the German file; the default file is the same for all and is written in the test
// function. Between them they show that the fallback works key by key, not file by file.
void tst_InitializeInfo::languageFileLeavesKeysToDefault_data()
{
    QTest::addColumn<QByteArray>("german"); // ProductConfig.de.xml
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("expected");

    const QByteArray texts = "<ProductConfig><Title>Deutsch</Title>"
                             "<DVDFeatureName>DVDs in Minuten</DVDFeatureName></ProductConfig>";
    QTest::newRow("translated title") << texts << "windowTitle"
                                      << "Deutsch";
    QTest::newRow("translated feature") << texts << "title"
                                        << "DVDs in Minuten";
    QTest::newRow("missing home page") << texts << "home"
                                       << "https://example.com/en";
    // Neither RegnowURL nor AID is in the German file, so the default's template is filled with
    // the default's A7.
    QTest::newRow("missing order template and AID") << texts << "order"
                                                    << "https://shop/buy?aid=A7";
    QTest::newRow("missing product name, bundle and caption") << texts << "dvdName"
                                                              << "Disc";
    QTest::newRow("missing copyright") << texts << "copyright"
                                       << "(c) English";
    // The configuration library reads an empty element as a missing one.
    QTest::newRow("empty home page")
        << QByteArray("<ProductConfig><Title>Deutsch</Title><HomePage></HomePage>"
                      "</ProductConfig>")
        << "home"
        << "https://example.com/en";
    QTest::newRow("own home page, default order")
        << QByteArray("<ProductConfig><HomePage>https://example.com/de</HomePage>"
                      "</ProductConfig>")
        << "home"
        << "https://example.com/de";
    // The two files combine in one address: the German AID goes into the template of the default
    // file.
    QTest::newRow("own AID in the default template")
        << QByteArray("<ProductConfig><AID>DE1</AID></ProductConfig>") << "order"
        << "https://shop/buy?aid=DE1";
    // A file that gives nothing is no German at all: the default's title.
    QTest::newRow("malformed") << QByteArray("<ProductConfig><Title>Deutsch</Titl") << "windowTitle"
                               << "English";
}

// The languages go from the more specific to the general one. There is a file for "de" but none
// for "de-DE", so the lookup must go past the first entry to find the German texts.
void tst_InitializeInfo::languageFileLeavesKeysToDefault()
{
    QFETCH(QByteArray, german);
    QFETCH(QString, place);
    QFETCH(QString, expected);

    writeConfig({"Title", "English", "HomePage", "https://example.com/en", "AID", "A7", "RegnowURL",
                 "https://shop/buy?aid=%s", "DVDName", "Disc", "DVDFeatureName", "Discs",
                 "copyRight", "(c) English"});
    QVERIFY(TestFiles::writeFiles(suite(), {{"ProductConfig.de.xml", german}}));
    auto window = start({"de-DE", "de"});
    QCOMPARE(shownAt(*window, place), expected);
}

// Where a user or the opener meets each value.
QString tst_InitializeInfo::shownAt(MainWindow &window, const QString &place) const
{
    // Stays as it is for a name not listed below, so a misspelt place in a data row fails instead
    // of passing by chance. The video places first send an enter event to the video button and
    // leave its texts showing, so a later read of "title" from the same window would give the
    // video title.
    QString actual = QStringLiteral("<no such place>");
    if (place == "home")
        actual = QString::fromUtf8(window.homePageTarget());
    else if (place == "order")
        actual = QString::fromUtf8(window.orderPageTarget());
    else if (place == "copyright")
        actual = window.label_copyRight->text();
    else if (place == "product")
        actual = window.label_productName->text();
    else if (place == "dvdName")
        actual = bundleName(window.dvdTarget());
    else if (place == "dvdCaption")
        actual = window.pbtnDVD->text();
    else if (place == "videoName")
        actual = bundleName(window.videoTarget());
    else if (place == "videoCaption")
        actual = window.pbtnVideo->text();
    else if (place == "title")
        actual = window.label_title->text();
    else if (place == "windowTitle")
        actual = window.windowTitle();
    else if (place == "videoTitle")
        TestHover::enter(window.pbtnVideo), actual = window.label_title->text();
    else if (place == "description")
        actual = window.label_des->text();
    else if (place == "videoDescription")
        TestHover::enter(window.pbtnVideo), actual = window.label_des->text();
    return actual;
}

void tst_InitializeInfo::descriptionsInLabel_data()
{
    QTest::addColumn<QString>("dvd");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("expectedDvd");
    QTest::addColumn<QString>("expectedVideo");

    // The two line feeds go in right before the item number and the space in front of them stays,
    // hence "Intro " with its trailing space.
    QTest::newRow("numbered items") << "Intro 1. one 2. two"
                                    << "Video 3. three"
                                    << "Intro \n\n1. one \n\n2. two"
                                    << "Video \n\n3. three";
    // A digit followed by a point counts as an item number even inside a word, so "v1.0" is split
    // after the v.
    QTest::newRow("non-ASCII") << "\u00e9 \u00a9 \u00fc \u03a9 \u4e2d"
                               << "\u4e2d\u4e2d v1.0"
                               << "\u00e9 \u00a9 \u00fc \u03a9 \u4e2d"
                               << "\u4e2d\u4e2d v\n\n1.0";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
}

// The DVD texts stand in the labels from the start; entering a product button
// shows that product's, and leaving changes nothing.
void tst_InitializeInfo::descriptionsInLabel()
{
    QFETCH(QString, dvd);
    QFETCH(QString, video);
    QFETCH(QString, expectedDvd);
    QFETCH(QString, expectedVideo);

    writeConfig({"DVDFeatureName", "DVD feature", "DVDDescription", dvd, "VideoFeatureName",
                 "Video feature", "VideoDescription", video});
    const auto window = start();
    QCOMPARE(window->label_title->text(), QStringLiteral("DVD feature"));
    QCOMPARE(window->label_des->text(), expectedDvd);

    // sendEvent delivers the leave event before it returns, so the labels can be read at once.
    // They must still hold the video texts, not go back to the DVD ones.
    TestHover::enter(window->pbtnVideo);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window->pbtnVideo, &leave);
    QCOMPARE(window->label_title->text(), QStringLiteral("Video feature"));
    QCOMPARE(window->label_des->text(), expectedVideo);

    // Going back to the first button shows that the DVD text was kept and not overwritten by the
    // video one.
    TestHover::enter(window->pbtnDVD);
    QCOMPARE(window->label_des->text(), expectedDvd);
}

// Each shown line fits the description label in its own font; nothing but
// line feeds is added.
void tst_InitializeInfo::longDescriptionsFitLabel()
{
    const QString dvd = QStringLiteral(
        "Burn your home videos to DVD with menus, chapters and background music, then share "
        "them with family and friends on any player.");
    const QString video = QStringLiteral(
        "Convert between every common video format, trim and join clips, and prepare videos "
        "for phones, tablets and the web in a few clicks.");
    writeConfig({"DVDDescription", dvd, "VideoDescription", video});
    const auto window = start();
    // Measuring with the label's own font and width keeps the test independent of the fonts
    // installed where it runs.
    const QFontMetrics metrics(window->label_des->font());
    const int w = window->label_des->width();

    // The DVD text is read first because it is the one shown after start; the video text needs the
    // enter event before the label is read.
    for (const QString &original : {dvd, video}) {
        if (original == video)
            TestHover::enter(window->pbtnVideo);
        const QString shown = window->label_des->text();
        // Without at least one line feed, a text that was never wrapped could reach the later
        // checks.
        QVERIFY2(shown.contains(QLatin1Char('\n')), qPrintable(shown));
        // Taking the line feeds out must give back the original, so the spaces at the breaks have
        // to be kept too.
        QCOMPARE(QString(shown).remove(QLatin1Char('\n')), original);
        for (const QString &line : shown.split(QLatin1Char('\n'))) {
            // Adds up the advances of the single characters, the same measure that lettersOfWidth
            // uses, rather than measuring the line as a whole.
            int width = 0;
            for (const QChar c : line)
                width += metrics.horizontalAdvance(c);
            QVERIFY2(width <= w, qPrintable(line));
        }
    }
}

// Letters whose advances add up to exactly `width` in `metrics`, each at
// least 3 pixels wide; empty if none do.
static QString lettersOfWidth(const QFontMetrics &metrics, int width)
{
    // Letters whose width, rounded, is no less than they take in a run: the
    // line then also fits as drawn.
    QString letters;
    for (const QChar c : QStringLiteral("abcdeghkmnopqrsuvwxyzABCDEGHKMNOPQRSUXZ")) {
        // Compares a run of 40 with 40 times the rounded width. A letter of 6.4 pixels rounds to 6
        // and is dropped, since its run of 256 exceeds 240; one of 6.6 rounds to 7 and stays, as
        // 264 is below 280.
        if (metrics.horizontalAdvance(QString(40, c)) <= 40 * metrics.horizontalAdvance(c))
            letters += c;
    }
    // Finds the sums that can be reached, from small to large, with letters used as often as
    // needed; -1 marks a sum that cannot. The 0 at from[0] is only a start mark, not a letter.
    // With widths 7 and 9, sum 16 is reached by adding 7 to the reachable 9, while 10 stays at -1.
    QVector<int> from(width + 1, -1); // the letter that reaches each sum first
    from[0] = 0;
    for (int sum = 1; sum <= width; ++sum) {
        for (int k = 0; k < letters.size() && from[sum] < 0; ++k) {
            const int a = metrics.horizontalAdvance(letters.at(k));
            // The lower limit keeps out narrow letters and also those of width zero, with which
            // the walk back below would never end.
            if (a >= 3 && a <= sum && from[sum - a] >= 0)
                from[sum] = k;
        }
    }
    if (from[width] < 0)
        return QString();
    QString out;
    // Walks back from the full width, taking the letter stored for the sum and subtracting its
    // advance. For 16 that is the letter of 7, then at 9 the letter of 9, then 0. Each sum on the
    // way was marked reachable, so the index is never -1.
    for (int sum = width; sum > 0;) {
        const QChar c = letters.at(from[sum]);
        out.prepend(c);
        sum -= metrics.horizontalAdvance(c);
    }
    return out;
}

// The descriptions break at the description label's own width, 325 pixels:
// the first line fills exactly 325, and the second would fit at 326.
void tst_InitializeInfo::breaksAtDescriptionLabelWidth()
{
    // A window built just for its label's font, before any configuration exists. The metrics are a
    // copy and outlive it.
    const QFontMetrics metrics(start()->label_des->font());
    const QString first = lettersOfWidth(metrics, 325);
    const QString second = lettersOfWidth(metrics, 326);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    writeConfig({"DVDDescription", first + second});
    const auto window = start();
    // Both limits are pinned down. At 324 pixels the first line would lose its last letter. At 326
    // the second line would stay whole, and since letters are at least 3 pixels wide, none could
    // slip into the pixel left on the first. At 325 the second line gives up its last letter,
    // which stands alone.
    QCOMPARE(window->label_des->text(), first + "\n" + second.chopped(1) + "\n" + second.right(1));
}

void tst_InitializeInfo::withoutConfiguration_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file at all

    QTest::newRow("no file") << QByteArray();
    // HomePage is complete before the text breaks off, yet it too is expected to be empty: a file
    // that fails to parse contributes nothing.
    QTest::newRow("not well formed")
        << QByteArray("<ProductConfig><HomePage>https://x</HomePage><Title>T");
}

// The buttons still get their pictures and fixed texts; every configured text
// is empty.
void tst_InitializeInfo::withoutConfiguration()
{
    QFETCH(QByteArray, file);

    // Sizes and colours all differ, so a button that got another one's picture fails on either.
    // The names are those of the files in the images folder, without the extension.
    const struct
    {
        const char *name;
        QSize size;
        QRgb colour;
    } pictures[] = {
        {"homepage", {101, 31}, qRgb(200, 30, 30)},
        {"purchase", {97, 33}, qRgb(30, 200, 30)},
        {"button", {150, 60}, qRgb(30, 30, 200)},
    };
    for (const auto &p : pictures) {
        QImage image(p.size, QImage::Format_RGB32);
        image.fill(p.colour);
        QVERIFY(image.save(suite() + "/images/" + p.name + ".png"));
    }
    // Null and empty differ here: a null array means that no file is written.
    if (!file.isNull())
        writeRaw(file);

    const auto window = start();
    // The buttons take the size of their pictures, and the two product buttons share one picture.
    QCOMPARE(window->pbtnHome->size(), pictures[0].size);
    QCOMPARE(window->pbtnOrder->size(), pictures[1].size);
    QCOMPARE(window->pbtnDVD->size(), pictures[2].size);
    QCOMPARE(window->pbtnVideo->size(), pictures[2].size);
    // A pixel near the corner is compared, because the caption is drawn over part of the picture.
    QCOMPARE(window->pbtnHome->grab().toImage().pixel(2, 2), pictures[0].colour);
    QCOMPARE(window->pbtnOrder->grab().toImage().pixel(2, 2), pictures[1].colour);
    QCOMPARE(window->pbtnDVD->grab().toImage().pixel(2, 2), pictures[2].colour);
    QCOMPARE(window->pbtnHome->text(), QStringLiteral("Homepage"));
    QCOMPARE(window->pbtnOrder->text(), QStringLiteral("Purchase"));

    // Collected into one list so that a single comparison covers them all. The bundle targets must
    // be empty as well: with no name there may be no path made of just the folder and ".app".
    const QStringList texts{
        QString::fromUtf8(window->homePageTarget()),
        QString::fromUtf8(window->orderPageTarget()),
        QString::fromUtf8(window->dvdTarget()),
        QString::fromUtf8(window->videoTarget()),
        window->label_productName->text(),
        window->label_copyRight->text(),
        window->label_title->text(),
        window->label_des->text(),
        window->pbtnDVD->text(),
        window->pbtnVideo->text(),
        window->windowTitle(),
    };
    QCOMPARE(texts, QStringList() << QString() << QString() << QString() << QString() << QString()
                                  << QString() << QString() << QString() << QString() << QString()
                                  << QString());
}

// Supplies main with the application object that widgets need. The moc file is included below
// because the class is defined in a source file, and it has to follow the class.
QTEST_MAIN(tst_InitializeInfo)
#include "tst_initializeinfo.moc"
