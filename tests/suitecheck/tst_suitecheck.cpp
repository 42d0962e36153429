// suite-check on copies of the demo suite, each broken in one way: the line
// it must print, the exit statuses, and JSON for scripts.

#include "TestFiles.h"
#include "TestPaths.h"
#include "TestPng.h"
#include "TestQm.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QtTest>

#include <functional>

using TestFiles::readFile;
using TestFiles::writeFile;
using TestPng::pngDeclaring;

namespace {

// Two minutes, stretched by the scale factor for slow runs; the limit holds for one run of the
// program.
const int kWaitMs = 120000 * kTestTimeScale;

// What one run of suite-check left behind. A status of -1 stands for a run that did not start, did
// not end in time or crashed, so it equals none of the statuses 0, 1 and 2 that the tests expect.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// Runs the program to its end and returns its status and both output streams, decoded as UTF-8. It
// does not assert anything itself: a caller sees a failed run as status -1 with empty output.
Run suiteCheck(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(SUITE_CHECK_PATH), arguments);
    Run run;
    // Also false when the program could not be started, so that case ends here too.
    if (!p.waitForFinished(kWaitMs)) {
        p.kill();
        // Waits for the killed process to go, as QProcess complains when it is destroyed while its
        // child still runs.
        p.waitForFinished();
        return run;
    }
    // The exit code means something only after a normal exit; a crash is mapped to -1 so that it
    // cannot pass for a finding status.
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// Replaces the first match of pattern in one of the suite's files.
bool editFile(const QString &suite, const QString &file, const QString &pattern,
              const QString &replacement)
{
    const QString path = suite + QLatin1Char('/') + file;
    // The whole file is decoded, changed and written back as UTF-8, so patterns and replacements
    // may hold Japanese or Arabic text.
    QString text = QString::fromUtf8(readFile(path));
    const QRegularExpression re(pattern);
    const QRegularExpressionMatch m = re.match(text);
    // A pattern that matches nothing counts as a failure. Otherwise the test would go on with an
    // unbroken copy and blame suite-check for finding nothing.
    if (!m.hasMatch())
        return false;
    // Replaces by position, which puts the replacement in as plain text: a backslash and digit in
    // it are not taken as a reference to a capture.
    text.replace(m.capturedStart(), m.capturedLength(), replacement);
    return writeFile(path, text.toUtf8());
}

// Replaces the first match of pattern in the suite's configuration.
bool editConfig(const QString &suite, const QString &pattern, const QString &replacement)
{
    // The pattern is a regular expression, also where callers pass what looks like plain text, so
    // a dot in it matches any character.
    return editFile(suite, QStringLiteral("ProductConfig.xml"), pattern, replacement);
}

// Adds a key to the Japanese configuration, after its title (line 6).
bool addJapaneseKey(const QString &suite, const QString &key, const QString &value)
{
    return editFile(suite, QStringLiteral("ProductConfig.ja.xml"), QStringLiteral("</Title>\n"),
                    QStringLiteral("</Title>\n  <%1>%2</%1>\n").arg(key, value));
}

bool renameFile(const QString &suite, const QString &from, const QString &to)
{
    // QFile::rename does not overwrite, so a name already taken makes the breakage fail.
    return QFile::rename(suite + QLatin1Char('/') + from, suite + QLatin1Char('/') + to);
}

// A translation of the launcher's captions that Qt cannot load.
bool brokenTranslation(const QString &suite, const QString &name)
{
    return QDir().mkpath(suite + QStringLiteral("/translations")) &&
           writeFile(suite + QStringLiteral("/translations/") + name, "not a translation\n");
}

// The vendor's German translation of the captions (tests/language/vendor_de.ts)
// with a fault of TestQm::broken, or naming itself as a file to load with it.
bool faultyTranslation(const QString &suite, const QString &fault)
{
    // The name is the same for every fault, so the rows that use this look for their finding at
    // translations/launcher_de.qm.
    const QString file = suite + QStringLiteral("/translations/launcher_de.qm");
    const QByteArray qm = fault == QLatin1String("depends on itself")
                              ? TestQm::dependingOn(file)
                              : TestQm::broken(readFile(QStringLiteral(VENDOR_QM)), fault);
    // Empty data means that the file could not be made, for example because the vendor's
    // translation was not read. It must not be written, or the row would check an empty file in
    // place of the named fault.
    return !qm.isEmpty() && QDir().mkpath(suite + QStringLiteral("/translations")) &&
           writeFile(file, qm);
}

bool setKey(const QString &suite, const QString &key, const QString &value)
{
    // Replaces the text between the tags and leaves the element where it is, so its line and
    // column in the expected message stay those of the demo's file. The value goes in unescaped:
    // an ampersand or a less-than sign in it would break the XML. Both arguments are filled in by
    // one arg call, so a percent sign in the value is not taken for a place marker.
    return editConfig(suite, QStringLiteral("<%1>[^<]*</%1>").arg(key),
                      QStringLiteral("<%1>%2</%1>").arg(key, value));
}

bool picture(const QString &suite, const QString &name, QSize size)
{
    // Writes a picture of one colour, replacing one of that name. The name comes without its
    // extension but with "@2x" where wanted.
    return writeFile(suite + QStringLiteral("/images/") + name + QStringLiteral(".png"),
                     TestPng::filled(size, QColor(Qt::darkCyan).rgb()));
}

QSize pictureSize(const QString &suite, const QString &name)
{
    // A picture that cannot be read gives an empty size, not an error.
    return QImage(suite + QStringLiteral("/images/") + name + QStringLiteral(".png")).size();
}

using Breakage = std::function<bool(const QString &suite)>;

// One way to break the suite and the line that must come of it. finding() builds the start of the
// line from severity, file and place, and looks for text anywhere in the rest.
struct Row
{
    const char *name;
    // Gets the path of a fresh copy and returns false if it could not make the change.
    Breakage breakIt;
    const char *severity;
    const char *file;  // relative to the suite folder; "" for the folder
    // Left empty, it demands that the line has no position at all, since the colon and the message
    // must then follow the path directly.
    const char *place; // ":line:column" or ""
    // UTF-8. Parts that depend on the fonts, such as a width in pixels, are left out, so some
    // texts stop right after "is" or "reaches".
    QByteArray text;   // a part of the message
};

// Where the description above is cut, as seen in the rendered window: Qt 5
// spaces the lines of the same font further apart.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
const QByteArray kDescriptionCut =
    "10 of its 13 lines show; from line 11, \"6. Six.\", on it is hidden";
#else
const QByteArray kDescriptionCut =
    "8 of its 13 lines show; from line 9, \"5. Five.\", on it is hidden";
#endif

// The table behind finding(). It is built anew at each call, and the data function and the test
// both call it, so the order must not depend on anything that changes between calls. The positions
// are those of the demo suite's files: a line added to its ProductConfig.xml shifts the numbers
// here.
QList<Row> rows()
{
    // 1 + 129 = 130 characters, three over the limit of 127 in the expected message. The lambda
    // below captures it by value, as it runs after this function has returned.
    const QString longName = QStringLiteral("N") + QString(129, QLatin1Char('x'));
    return {
        // The configuration file.
        {"configuration missing",
         [](const QString &s) { return QFile::remove(s + "/ProductConfig.xml"); }, "error",
         "ProductConfig.xml", "", "missing; the launcher reads every key as empty"},
        {"configuration over 1 MiB",
         [](const QString &s) {
             // The padding alone is 1024 * 1024 characters, so the file exceeds 1 MiB whatever
             // else it holds. Inside a comment it keeps the XML well formed, and the size is the
             // one thing wrong.
             return editConfig(s, "</ProductConfig>",
                               "<!--" + QString(1024 * 1024, QLatin1Char('p')) +
                                   "--></ProductConfig>");
         },
         "error", "ProductConfig.xml", "", "the launcher does not read a file over 1 MiB"},
        {"configuration not well formed",
         [](const QString &s) { return editConfig(s, "</Title>", "</Titel>"); }, "error",
         "ProductConfig.xml", ":5:24", "not well formed: Start-end tags mismatch"},
        {"unknown key, nearest suggested",
         [](const QString &s) {
             // Both tags are renamed. With the opening one alone the file would not be well
             // formed, and the unknown key would not be what is reported.
             return editConfig(s, "<DVDDescription>", "<DVDDescripton>") &&
                    editConfig(s, "</DVDDescription>", "</DVDDescripton>");
         },
         "warning", "ProductConfig.xml", ":13:3",
         "DVDDescripton: not a key; did you mean DVDDescription?"},
        {"key given twice",
         [](const QString &s) {
             return editConfig(s, "</ProductConfig>", "  <Title>Other</Title>\n</ProductConfig>");
         },
         "warning", "ProductConfig.xml", ":17:3",
         "Title given again; the launcher uses the first, on line 5, and ignores this one"},
        {"thousands of elements that are not keys",
         [](const QString &s) {
             // 150000 elements with 149990 in the summary: all but ten are covered by one line, so
             // that a file like this does not flood the output.
             return editConfig(s, "</ProductConfig>",
                               QStringLiteral("<x/>").repeated(150000) + "</ProductConfig>");
         },
         "warning", "ProductConfig.xml", "", "149990 more elements that are not keys"},
        {"key missing, button does nothing",
         [](const QString &s) { return editConfig(s, "<HomePage>[^<]*</HomePage>", ""); }, "error",
         "ProductConfig.xml", "", "HomePage is missing: the Homepage button does nothing"},
        {"key empty, window shows nothing",
         [](const QString &s) { return setKey(s, "ProductName", ""); }, "warning",
         "ProductConfig.xml", ":4:3", "ProductName is empty: the window shows no suite name"},
        {"value over 511 bytes of UTF-8",
         [](const QString &s) {
             // The address is 24 characters and the 300 that follow take two bytes each: 324
             // characters, 24 + 600 = 624 bytes. Of the 511 bytes kept, 487 remain for the
             // two-byte characters; 243 of them fit, and 300 - 243 = 57 are lost.
             return setKey(s, "HomePage", "https://www.example.com/" + QString(300, QChar(0xe9)));
         },
         "error", "ProductConfig.xml", ":6:3",
         "HomePage is 324 characters (624 bytes of UTF-8); the launcher keeps 511 bytes of "
         "UTF-8, so the last 57 characters"},
        {"AID over 19 characters",
         [](const QString &s) { return setKey(s, "AID", "abcdefghijklmnopqrstuvw"); }, "error",
         "ProductConfig.xml", ":7:3",
         "AID is 23 characters (23 bytes of UTF-8); the launcher keeps 19 characters, so the "
         "last 4 characters, from \"tuvw\""},
        {"product name over 127 characters",
         [longName](const QString &s) { return setKey(s, "VideoName", longName); }, "warning",
         "ProductConfig.xml", ":14:3",
         "VideoName is 130 characters (130 bytes of UTF-8); the launcher keeps 127 characters "
         "on its button, so the last 3 characters"},
        {"AID without %s in RegnowURL",
         [](const QString &s) {
             // This relies on the demo suite's AID being set; the fault lies in the two keys
             // together, and the finding is placed at RegnowURL.
             return setKey(s, "RegnowURL", "https://shop.example.com/buy?item=1042");
         },
         "error", "ProductConfig.xml", ":8:3", "AID is set but RegnowURL has no %s"},
        {"address not absolute",
         [](const QString &s) { return setKey(s, "HomePage", "www.example.com/lumen"); }, "error",
         "ProductConfig.xml", ":6:3",
         "HomePage \"www.example.com/lumen\" is not an absolute address"},
        // Texts measured as the window shows them.
        {"description runs below its box",
         [](const QString &s) {
             return setKey(s, "VideoDescription",
                           "1. One. 2. Two. 3. Three. 4. Four. 5. Five. 6. Six. 7. Seven.");
         },
         "warning", "ProductConfig.xml", ":16:3",
         "VideoDescription does not fit its box: broken into lines as the launcher breaks it, " +
             kDescriptionCut},
        {"feature title wider than its label",
         [](const QString &s) {
             // The expected text ends before the measured width, which differs with the fonts and
             // the Qt version.
             return setKey(s, "DVDFeatureName", "Author DVDs and Blu-ray discs in minutes");
         },
         "warning", "ProductConfig.xml", ":12:3",
         "DVDFeatureName \"Author DVDs and Blu-ray discs in minutes\" is"},
        {"caption wider than its button",
         [](const QString &s) { return setKey(s, "DVDName", "Disc Kit Pro"); }, "warning",
         "ProductConfig.xml", ":11:3", "DVDName \"Disc Kit Pro\" is"},
        {"caption descenders cut",
         [](const QString &s) { return setKey(s, "VideoName", "Film Jig"); }, "warning",
         "ProductConfig.xml", ":14:3", "VideoName \"Film Jig\" reaches"},
        {"right-to-left title wider than its label",
         [](const QString &s) {
             // Right-to-left text begins at the right, so what does not fit is lost at the left,
             // and the message has to say so.
             return setKey(s, "DVDFeatureName",
                           QString::fromUtf8("أنشئ أقراص DVD وأقراص Blu-ray بقوائم متحركة وفصول "
                                             "في دقائق معدودة"));
         },
         "warning", "ProductConfig.xml", ":12:3",
         "the feature title's label is 351 pixels wide and cuts off its left end"},
        {"characters that no font draws",
         [](const QString &s) { return setKey(s, "DVDDescription", QString::fromUtf8("ሰላም ዓለም")); },
         "warning", "ProductConfig.xml", ":13:3",
         "DVDDescription (the description) uses 5 characters that no font on this machine "
         "draws, e.g. U+1230: customers see boxes; looked in"},
        {"suite name wider than its label",
         [](const QString &s) { return setKey(s, "ProductName", "Lumen Studio Ultimate"); },
         "warning", "ProductConfig.xml", ":4:3", "ProductName \"Lumen Studio Ultimate\" is"},
        {"copyright with more lines than its label shows",
         [](const QString &s) { return setKey(s, "copyRight", "One%Two%Three"); }, "warning",
         "ProductConfig.xml", ":10:3", "copyRight has 3 lines; its label is 41 pixels high"},
        // Pictures.
        {"picture missing",
         [](const QString &s) { return QFile::remove(s + "/images/button_on.png"); }, "warning",
         "images/button_on.png", "", "missing; a product button under the mouse shows button.png"},
        {"picture not a picture",
         [](const QString &s) { return writeFile(s + "/images/homepage.png", "not a picture\n"); },
         "error", "images/homepage.png", "", "is not a picture in a format the launcher reads"},
        {"picture is a directory",
         [](const QString &s) {
             // The file has to go first, as mkdir fails where the name is taken.
             return QFile::remove(s + "/images/purchase.png") &&
                    QDir().mkdir(s + "/images/purchase.png");
         },
         "error", "images/purchase.png", "", "is a directory"},
        {"picture over the launcher's limits",
         [](const QString &s) {
             return writeFile(s + "/images/suite_icon.png", pngDeclaring(9000, 9000));
         },
         "error", "images/suite_icon.png", "", "is 9000 x 9000 pixels; the launcher refuses"},
        {"background of another size",
         [](const QString &s) { return picture(s, "background", QSize(344, 419)); }, "warning",
         "images/background.png", "",
         "is 344 x 419; the window is 688 x 419 and stretches it to fit, to 200.0% of its width "
         "and 100.0% of its height"},
        {"icon not square",
         [](const QString &s) { return picture(s, "suite_icon", QSize(64, 32)); }, "warning",
         "images/suite_icon.png", "", "is 64 x 32, not square"},
        {"state picture of another size",
         [](const QString &s) {
             // Ten pixels wider than the normal picture, whatever that measures, so the row holds
             // if the demo's artwork changes.
             return picture(s, "purchase_down", pictureSize(s, "purchase") + QSize(10, 0));
         },
         "warning", "images/purchase_down.png", "", "the button keeps the size of purchase.png"},
        {"@2x picture not twice its 1x picture",
         [](const QString &s) {
             // Three times the size on both sides keeps the shape and gets just the factor wrong;
             // the next row gets the shape wrong.
             return picture(s, "button_on@2x", pictureSize(s, "button_on") * 3);
         },
         "warning", "images/button_on@2x.png", "", "not twice button_on.png"},
        {"@2x picture of another shape",
         [](const QString &s) { return picture(s, "homepage@2x", QSize(40, 40)); }, "warning",
         "images/homepage@2x.png", "", "not the shape of homepage.png"},
        // Bundles.
        {"bundle missing",
         [](const QString &s) { return QDir(s + "/Film Kit.app").removeRecursively(); }, "error",
         "Film Kit.app", "",
         "the Video button opens this bundle, named by VideoName: it is missing"},
        {"bundle not a directory",
         [](const QString &s) {
             // A plain file takes the bundle's name, so something is there but it is no directory.
             // This is told apart from the missing bundle of the row above.
             return QDir(s + "/Disc Kit.app").removeRecursively() &&
                    writeFile(s + "/Disc Kit.app", "x");
         },
         "error", "Disc Kit.app", "", "it is not a directory"},
        {"bundle's Info.plist unreadable",
         [](const QString &s) {
             // A tag that is never closed, so the property list cannot be parsed. The executable
             // is still in place.
             return writeFile(s + "/Disc Kit.app/Contents/Info.plist", "<plist");
         },
         "error", "Disc Kit.app", "",
         "it cannot be started: Contents/Info.plist is not a well-formed property list"},
        {"bundle's executable missing",
         [](const QString &s) {
             return QFile::remove(s + "/Film Kit.app/Contents/MacOS/demo-product");
         },
         "error", "Film Kit.app", "",
         "it cannot be started: Contents/MacOS/demo-product is missing"},
        {"bundle's executable not executable",
         [](const QString &s) {
             // Takes away the execute permission and leaves the file, so the message must differ
             // from the one for a missing executable.
             return QFile::setPermissions(s + "/Film Kit.app/Contents/MacOS/demo-product",
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         },
         "error", "Film Kit.app", "", "Contents/MacOS/demo-product cannot be run"},
        // Languages: the launcher reads ProductConfig.<tag>.xml over ProductConfig.xml.
        {"language file not well formed",
         [](const QString &s) {
             return writeFile(s + "/ProductConfig.ja.xml",
                              "<?xml version=\"1.0\"?>\n<ProductConfig>\n  <Title>x</Titel>\n"
                              "</ProductConfig>\n");
         },
         "warning", "ProductConfig.ja.xml", ":3:13",
         "[ja] not well formed: Start-end tags mismatch; the launcher passes it over and shows "
         "customers whose language is ja the texts of ProductConfig.xml"},
        {"language file giving no value",
         [](const QString &s) {
             // Well formed, but Title is empty and Other is not a key, so no key gets a value from
             // this file.
             return writeFile(s + "/ProductConfig.de.xml",
                              "<ProductConfig><Title></Title><Other>x</Other></ProductConfig>");
         },
         "warning", "ProductConfig.de.xml", "", "[de] gives no key a value; the launcher passes"},
        {"language's product name names no bundle",
         [](const QString &s) { return addJapaneseKey(s, "VideoName", "Eiga Kit"); }, "error",
         "Eiga Kit.app", "",
         "[ja] the Video button opens this bundle, named by VideoName in ProductConfig.ja.xml: "
         "it is missing; a vendor who translates a product's name must ship the bundle under "
         "that name too"},
        {"language's address not absolute",
         [](const QString &s) {
             // Cuts off the scheme and leaves the rest, which is why the message shows the address
             // with its "lumen-studio/" end.
             return editFile(s, "ProductConfig.ja.xml", "https://www.example.com/ja/",
                             "www.example.com/ja/");
         },
         "error", "ProductConfig.ja.xml", ":7:3",
         "[ja] HomePage \"www.example.com/ja/lumen-studio/\" is not an absolute address"},
        {"language's caption wider than its button",
         [](const QString &s) { return addJapaneseKey(s, "DVDName", "ディスクキット プロ"); },
         "warning", "ProductConfig.ja.xml", ":7:3", "[ja] DVDName \"ディスクキット プロ\" is"},
        {"language's key given empty",
         [](const QString &s) { return addJapaneseKey(s, "copyRight", ""); }, "note",
         "ProductConfig.ja.xml", ":7:3",
         "[ja] copyRight is empty: the launcher takes ProductConfig.xml's value"},
        {"language file named in capitals",
         [](const QString &s) {
             // The finding names the tag as the launcher would write it, [de], and not as the file
             // does.
             return renameFile(s, "ProductConfig.de.xml", "ProductConfig.DE.xml");
         },
         "warning", "ProductConfig.DE.xml", "",
         "[de] the launcher does not read this file: it reads ProductConfig.de.xml for this "
         "language"},
        {"language file named with a hyphen",
         [](const QString &s) {
             // A hyphen in the name is read as the underscore of the tag, so the message proposes
             // de_AT and does not call the language unknown.
             return renameFile(s, "ProductConfig.de.xml", "ProductConfig.de-AT.xml");
         },
         "warning", "ProductConfig.de-AT.xml", "",
         "[de_AT] the launcher does not read this file: it reads ProductConfig.de_AT.xml"},
        {"language file linked from outside the folder",
         [](const QString &s) {
             // The target's path is the suite's own with a suffix: it lies beside the folder, not
             // in it, and goes with the same temporary directory.
             const QString outside = s + ".es.xml";
             // The target is a copy of the demo's German file, so its content gives no other
             // reason to refuse it than the link.
             return QFile::copy(s + "/ProductConfig.de.xml", outside) &&
                    QFile::link(outside, s + "/ProductConfig.es.xml");
         },
         "warning", "ProductConfig.es.xml", "",
         "[es] the launcher does not read this file, a symbolic link to "},
        {"translation that does not load",
         [](const QString &s) { return brokenTranslation(s, "launcher_ja.qm"); }, "warning",
         "translations/launcher_ja.qm", "", "[ja] not a translation that the launcher can load"},
        {"translation with a message cut short",
         [](const QString &s) { return faultyTranslation(s, "message length"); }, "warning",
         "translations/launcher_de.qm", "",
         "[de] not a translation that the launcher can load: a message runs past the end of the "
         "messages section; it shows its own translation"},
        {"translation looking a message up past its messages",
         [](const QString &s) { return faultyTranslation(s, "hash offset"); }, "warning",
         "translations/launcher_de.qm", "",
         "[de] not a translation that the launcher can load: the hashes section points past the "
         "messages section"},
        {"translation that loads itself",
         [](const QString &s) { return faultyTranslation(s, "depends on itself"); }, "warning",
         "translations/launcher_de.qm", "",
         "[de] not a translation that the launcher can load: it has a dependencies section"},
        {"translations folder linked from outside the folder",
         [](const QString &s) {
             // Here the folder itself is the link, so the finding is for "translations" and not
             // for the file in it. QFile::link fails if the name exists, so this row needs a demo
             // suite without a translations folder.
             const QString outside = s + ".translations";
             return QDir().mkpath(outside) &&
                    writeFile(outside + "/launcher_de.qm", "not read\n") &&
                    QFile::link(outside, s + "/translations");
         },
         "warning", "translations", "",
         "outside the suite folder: the launcher follows links only to files inside it"},
        {"translation misnamed",
         [](const QString &s) { return brokenTranslation(s, "launcher-pt-br.qm"); }, "warning",
         "translations/launcher-pt-br.qm", "",
         "[pt_BR] the launcher does not read this file: it reads translations/launcher_pt_BR.qm"},
    };
}

} // namespace

// Runs suite-check as a separate process, on the demo suite where it stays unchanged and on
// numbered copies where something is broken. The tests share no results, just the temporary
// directory and the counter that keeps the copies apart.
class tst_SuiteCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void demoHasNoErrors();
    void localisedDemoChecksClean_data();
    void localisedDemoChecksClean();
    void finding_data();
    void finding();
    void libraries_data();
    void libraries();
    void exitStatus_data();
    void exitStatus();
    void json();
    void renderLanguages_data();
    void renderLanguages();
    void renderOneLanguage();

private:
    // Returns the path of the new copy, or an empty string if copying or breaking failed; callers
    // check that before they run the program.
    QString brokenSuite(const Breakage &breakIt);

    // Holds the copies, the link targets beside them and the rendered pictures, and removes them
    // when the test object is destroyed.
    QTemporaryDir m_tmp;
    int m_count = 0;
};

// QTest runs this first and skips the other tests if it fails, so a wrong path to the demo suite
// gives one clear failure.
void tst_SuiteCheck::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY(QFileInfo(QStringLiteral(DEMO_SUITE_DIR) + "/ProductConfig.xml").isFile());
}

// A copy of the demo suite's configuration, pictures and bundles, broken.
QString tst_SuiteCheck::brokenSuite(const Breakage &breakIt)
{
    // Counts up before use, so no two breakages meet in one folder, not even for rows of the same
    // test.
    const QString suite = m_tmp.filePath(QString::number(++m_count));
    const bool copied =
        TestFiles::copyTree(QStringLiteral(DEMO_SUITE_DIR), suite, [](const QString &relative) {
            // The two programs would bring warnings about their libraries into every copy. Leaving
            // them out also keeps their names free for libraries(), which puts its own programs
            // there.
            return relative != QLatin1String("Launcher") &&
                   relative != QLatin1String("suite-open") &&
                   !relative.startsWith(QLatin1String("Log."));
        });
    // The breakage runs only on a complete copy.
    return copied && breakIt(suite) ? suite : QString();
}

// No errors; two warnings: unpacked, the demo's launcher runs only where Qt
// is installed, its opener only where libplist is. A note for each language
// whose captions the launcher cannot translate.
void tst_SuiteCheck::demoHasNoErrors()
{
    const QString demo = QStringLiteral(DEMO_SUITE_DIR);
    const Run run = suiteCheck({demo});
    QStringList lines = run.out.split(QLatin1Char('\n'));
    // The reference \1 demands that the tag in brackets is the one in the file's name. The path is
    // escaped because it may hold characters that mean something in a regular expression.
    const QRegularExpression untranslated(
        QStringLiteral("^note: %1/ProductConfig\\.(\\w+)\\.xml: \\[\\1\\] the launcher has no "
                       "translation of its captions ")
            .arg(QRegularExpression::escape(demo)));
    int notes = 0;
    // Goes from the end to the start, so removing a line does not shift those still to be looked
    // at.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (untranslated.match(lines.at(i)).hasMatch()) {
            lines.removeAt(i);
            ++notes;
        }
    }
    // Two warnings, the summary and the empty string after the last line break. This check also
    // guards the fixed indices used below.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].startsWith(QStringLiteral("warning: %1/Launcher: needs ").arg(demo)),
             qPrintable(lines[0]));
    // The major version fills both places, for example libQt6Core.so.6 with Qt 6.
    QVERIFY2(lines[0].contains(QStringLiteral("libQt%1Core.so.%1").arg(QT_VERSION_MAJOR)),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(QStringLiteral("warning: %1/suite-open: needs ").arg(demo)),
             qPrintable(lines[1]));
    QVERIFY2(lines[1].contains(QLatin1String("libplist-2.0.so.")), qPrintable(lines[1]));
    for (const QString &line : lines.mid(0, 2))
        QVERIFY2(line.endsWith(QLatin1String("): pack the folder with suite-pack")),
                 qPrintable(line));
    // The summary counts the notes that were taken out above, with the plural for 0 and for 2 but
    // not for 1.
    QCOMPARE(lines[2], demo + QStringLiteral(": 0 errors, 2 warnings, %1 note%2")
                                  .arg(notes)
                                  .arg(notes == 1 ? QString() : QStringLiteral("s")));
    // Warnings and notes do not change the exit status.
    QCOMPARE(run.status, 0);
}

void tst_SuiteCheck::localisedDemoChecksClean_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Japanese") << QStringLiteral("ja");
    QTest::newRow("Arabic") << QStringLiteral("ar");
    QTest::newRow("German") << QStringLiteral("de");
}

// The demo suite's languages: nothing to say of their texts, which all fit
// and draw, nor of their files; at most that the launcher has no translation
// of its captions for the language.
void tst_SuiteCheck::localisedDemoChecksClean()
{
    QFETCH(QString, language);
    const QString demo = QStringLiteral(DEMO_SUITE_DIR);
    const QString file = QStringLiteral("ProductConfig.%1.xml").arg(language);
    // Without the file there would be no line with the language's mark, and the loop below would
    // pass having checked nothing.
    QVERIFY(QFileInfo(demo + QLatin1Char('/') + file).isFile());
    const Run run = suiteCheck({demo});
    const QString mark = QStringLiteral("[%1] ").arg(language);
    for (const QString &line : run.out.split(QLatin1Char('\n'))) {
        if (!line.contains(mark))
            continue;
        // A language may have no line at all, but a line that carries its mark must be this note,
        // whatever the launcher's own translations cover.
        QVERIFY2(line.startsWith(QStringLiteral("note: %1/%2: %3the launcher has no translation "
                                                "of its captions")
                                     .arg(demo, file, mark)),
                 qPrintable(line));
    }
    QCOMPARE(run.status, 0);
}

void tst_SuiteCheck::finding_data()
{
    QTest::addColumn<int>("row");
    // The column holds the row's index, because a Row with its function is not a type that QTest
    // can store. finding() uses it to fetch the same row from a new list.
    int i = 0;
    for (const Row &r : rows())
        QTest::newRow(r.name) << i++;
}

// Each breakage gives its line: severity, file and place, and what is wrong.
void tst_SuiteCheck::finding()
{
    QFETCH(int, row);
    const Row r = rows().at(row);
    const QString suite = brokenSuite(r.breakIt);
    // Tells a breakage that no longer applies, for instance after a change to the demo suite, from
    // a finding that is missing.
    QVERIFY2(!suite.isEmpty(), "cannot break the suite");
    const Run run = suiteCheck({suite});
    const QString where = QString::fromUtf8(r.file).isEmpty()
                              ? suite
                              : suite + QLatin1Char('/') + QString::fromUtf8(r.file);
    // The place follows the path without a space, as in "error: <suite>/ProductConfig.xml:5:24: ".
    const QString start =
        QStringLiteral("%1: %2%3: ").arg(QLatin1String(r.severity), where, QLatin1String(r.place));
    // Looks through all the lines, since one change can bring several findings: a new VideoName
    // also names a bundle that is not there.
    bool found = false;
    for (const QString &line : run.out.split(QLatin1Char('\n')))
        found = found || (line.startsWith(start) && line.contains(QString::fromUtf8(r.text)));
    QVERIFY2(found, qPrintable(QStringLiteral("no line starting \"%1\" and saying \"%2\" in:\n%3")
                                   .arg(start, QString::fromUtf8(r.text), run.out)));
    // A row that expects a warning may still end in status 1 through such a side effect. The test
    // for that looks at the start of the output and so relies on errors being printed first.
    QCOMPARE(run.status, QLatin1String(r.severity) == QLatin1String("error") ||
                                 run.out.startsWith(QLatin1String("error:"))
                             ? 1
                             : 0);
}

void tst_SuiteCheck::libraries_data()
{
    QTest::addColumn<QString>("launcher");      // a fixture program, "script", "cut" or none
    QTest::addColumn<QString>("opener");        // suite-open, the same
    QTest::addColumn<QStringList>("libraries"); // fixture libraries, placed in the folder
    QTest::addColumn<QStringList>("warnings");  // after "warning: <folder>/"
    // The %1 stays open here and in "one" below, and each row fills in its own library names.
    const QString tail = QStringLiteral(
        " that this folder does not carry and a customer's machine may lack (%1): pack the "
        "folder with suite-pack");
    const QString one = QStringLiteral("needs 1 library") + tail;
    // With all three libraries in lib/, neither program gives a line, which covers libgamma.so
    // too, though a library and not a program needs it.
    QTest::newRow("lib/ holds what both need")
        << "rpath-alpha"
        << "rpath-beta" << QStringList{"lib/libalpha.so", "lib/libbeta.so", "lib/libgamma.so"}
        << QStringList();
    QTest::newRow("the launcher's library missing")
        << "rpath-alpha" << QString() << QStringList()
        << QStringList{"Launcher: " + one.arg("libalpha.so")};
    // suite-open finds libbeta.so, but that needs libgamma.so. The warning is still given for the
    // program, as that is what will not start.
    QTest::newRow("a library's library missing")
        << QString() << "rpath-beta" << QStringList{"lib/libbeta.so"}
        << QStringList{"suite-open: " + one.arg("libgamma.so")};
    QTest::newRow("both miss some") << "rpath-alpha"
                                    << "rpath-loop" << QStringList{"lib/libloopa.so"}
                                    << QStringList{"Launcher: " + one.arg("libalpha.so"),
                                                   "suite-open: " + one.arg("libloopb.so")};
    // Six missing libraries are named in full; with seven, in the next row, five are named and the
    // rest counted. The present libn4.so is left out of the list.
    QTest::newRow("six missing, all named")
        << "rpath-seven" << QString() << QStringList{"libn4.so"}
        << QStringList{"Launcher: needs 6 libraries" +
                       tail.arg("libn1.so, libn2.so, libn3.so, libn5.so, libn6.so, libn7.so")};
    QTest::newRow("seven missing, five named")
        << "rpath-seven" << QString() << QStringList()
        << QStringList{
               "Launcher: needs 7 libraries" +
               tail.arg("libn1.so, libn2.so, libn3.so, libn4.so, libn5.so, ... and 2 more")};
    QTest::newRow("a script") << "script"
                              << "script" << QStringList() << QStringList();
    QTest::newRow("a program cut short")
        << "cut" << QString() << QStringList()
        << QStringList{"Launcher: a truncated or damaged ELF file; the libraries it needs cannot "
                       "be checked"};
}

// A folder's programs that need libraries it does not carry give a warning
// each, naming them; programs that find everything in it give none, and so
// do scripts; an ELF program that cannot be read gives one saying why.
void tst_SuiteCheck::libraries()
{
    QFETCH(QString, launcher);
    QFETCH(QString, opener);
    QFETCH(QStringList, libraries);
    QFETCH(QStringList, warnings);
    const QString fixtures = QStringLiteral(ELF_FIXTURE_DIR);
    // Puts one file into the suite. An empty name means that there is nothing to place and counts
    // as success, so a row can leave a program out; "script" and "cut" are made here, and other
    // names are copied from the fixtures.
    const auto place = [&](const QString &suite, const QString &from, const QString &to) {
        if (from.isEmpty())
            return true;
        if (from == QLatin1String("script"))
            return TestFiles::writeProgram(suite + QLatin1Char('/') + to, "#!/bin/sh\nexit 0\n");
        // Half of a real program still begins like an ELF file, so it is not passed over as a
        // script would be, but what should follow is gone.
        if (from == QLatin1String("cut")) {
            const QByteArray program = TestFiles::readFile(fixtures + "/rpath-alpha");
            return !program.isEmpty() && TestFiles::writeProgram(suite + QLatin1Char('/') + to,
                                                                 program.left(program.size() / 2));
        }
        // Makes lib/ where the target needs it. QFile::copy takes the permissions along, so a
        // copied program stays executable, and it fails if the target exists.
        return QDir().mkpath(QFileInfo(suite + QLatin1Char('/') + to).path()) &&
               QFile::copy(fixtures + QLatin1Char('/') + from, suite + QLatin1Char('/') + to);
    };
    const QString suite = brokenSuite([&](const QString &s) {
        bool ok = place(s, launcher, QStringLiteral("Launcher")) &&
                  place(s, opener, QStringLiteral("suite-open"));
        // The fixtures lie in one flat folder: "lib/libalpha.so" is fetched as libalpha.so and
        // placed under its full relative name.
        for (const QString &library : libraries)
            ok = ok && place(s, QFileInfo(library).fileName(), library);
        return ok;
    });
    QVERIFY2(!suite.isEmpty(), "cannot lay out the suite");
    const Run run = suiteCheck({suite});
    QStringList shown;
    const QString launcherLine = QStringLiteral("warning: %1/Launcher: ").arg(suite);
    const QString openerLine = QStringLiteral("warning: %1/suite-open: ").arg(suite);
    // Findings about other files are left aside here; only lines on the two programs are compared.
    for (const QString &line : run.out.split(QLatin1Char('\n')))
        if (line.startsWith(launcherLine) || line.startsWith(openerLine))
            shown << line;
    QStringList expected;
    for (const QString &warning : warnings)
        expected << QStringLiteral("warning: %1/%2").arg(suite, warning);
    // Compares the lists whole, so an extra warning fails as well as a missing one, and Launcher
    // has to come before suite-open.
    QCOMPARE(shown, expected);
    QCOMPARE(run.status, 0);
}

void tst_SuiteCheck::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // The three statuses: 0 when there is no error, 1 when the suite has one, 2 when the command
    // line is wrong or names no usable folder.
    const QString demo = QStringLiteral(DEMO_SUITE_DIR);
    QTest::newRow("clean suite") << QStringList{demo} << 0;
    // The pictures' folder is a folder like any other, but has no ProductConfig.xml: that is an
    // error of the suite, not of the command line, so 1 and not 2.
    QTest::newRow("suite with an error") << QStringList{demo + "/images"} << 1;
    QTest::newRow("no folder") << QStringList{} << 2;
    QTest::newRow("two folders") << QStringList{demo, demo} << 2;
    QTest::newRow("unknown option") << QStringList{"--colour", demo} << 2;
    QTest::newRow("folder missing") << QStringList{demo + "/no such folder"} << 2;
    QTest::newRow("folder is a file") << QStringList{demo + "/ProductConfig.xml"} << 2;
    QTest::newRow("--scale without --render") << QStringList{"--scale", "2", demo} << 2;
    QTest::newRow("--render without a folder") << QStringList{"--render"} << 2;
    QTest::newRow("--language without --render") << QStringList{"--language", "ja", demo} << 2;
    // The tag becomes a folder name below the render folder, and "../ja" would lead out of it, so
    // it must be refused as a wrong argument.
    QTest::newRow("--language not a tag")
        << QStringList{"--render", m_tmp.filePath("never"), "--language", "../ja", demo} << 2;
}

void tst_SuiteCheck::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    const Run run = suiteCheck(arguments);
    QCOMPARE(run.status, status);
    // Wrong use has to be explained on the error stream, with the program's name in the message.
    if (status == 2)
        QVERIFY2(run.err.contains(QLatin1String("suite-check")), qPrintable(run.err));
}

// The same findings as the text, for scripts.
void tst_SuiteCheck::json()
{
    // Three faults with a known order: two errors, the AID of 23 characters and the Japanese
    // address, and then the warning for the empty ProductName.
    const QString suite = brokenSuite([](const QString &s) {
        return setKey(s, "AID", "abcdefghijklmnopqrstuvw") && setKey(s, "ProductName", "") &&
               editFile(s, "ProductConfig.ja.xml", "https://www.example.com/ja/",
                        "www.example.com/ja/");
    });
    QVERIFY(!suite.isEmpty());
    // Both forms are made from the same copy, so the text lines can be rebuilt from the JSON and
    // compared.
    const Run text = suiteCheck({suite});
    const Run json = suiteCheck({QStringLiteral("--json"), suite});
    QCOMPARE(json.status, 1);
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(json.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray findings = root.value(QStringLiteral("findings")).toArray();
    QStringList lines;
    QStringList languages;
    for (const QJsonValue &v : findings) {
        const QJsonObject f = v.toObject();
        const QString language = f.value(QStringLiteral("language")).toString();
        // Filled in step with lines, so an index means the same finding in both lists. A finding
        // without a language gives an empty string.
        languages << language;
        QString where = suite + QLatin1Char('/') + f.value(QStringLiteral("file")).toString();
        // Findings on a whole file have no line, and then the text shows no position either.
        if (f.contains(QStringLiteral("line")))
            where += QStringLiteral(":%1:%2")
                         .arg(f.value(QStringLiteral("line")).toInt())
                         .arg(f.value(QStringLiteral("column")).toInt());
        // JSON keeps the tag in a field of its own, while the text puts it in brackets before the
        // message; it is added here to get the same line.
        lines << f.value(QStringLiteral("severity")).toString() + QStringLiteral(": ") + where +
                     QStringLiteral(": ") +
                     (language.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(language)) +
                     f.value(QStringLiteral("message")).toString();
    }
    // The notes on captions that stay in English depend on the launcher's own translations.
    QCOMPARE(lines.mid(0, 3).join(QLatin1Char('\n')) + QLatin1Char('\n'),
             text.out.section(QLatin1Char('\n'), 0, 2) + QLatin1Char('\n'));
    // Shows the order of the findings: severity goes before file, as the Japanese error comes
    // between an error and a warning of the main file.
    QCOMPARE(languages.mid(0, 3), (QStringList{QString(), QStringLiteral("ja"), QString()}));
    QVERIFY2(lines.at(1).contains(QLatin1String("/ProductConfig.ja.xml:7:3: [ja] HomePage")),
             qPrintable(lines.at(1)));
    QCOMPARE(root.value(QStringLiteral("errors")).toInt(), 2);
    QCOMPARE(root.value(QStringLiteral("warnings")).toInt(), 1);
}

void tst_SuiteCheck::renderLanguages_data()
{
    QTest::addColumn<QString>("japanese"); // the Japanese file's text; empty: the demo's
    QTest::addColumn<bool>("passedOver");  // as if the suite had no Japanese file
    QTest::newRow("the demo's Japanese") << QString() << false;
    // Gives a single key. The window must still be painted, and must differ from the default one.
    QTest::newRow("a Japanese title alone")
        << QStringLiteral("<ProductConfig><DVDFeatureName>数分でDVDを作成</DVDFeatureName>"
                          "</ProductConfig>")
        << false;
    QTest::newRow("a Japanese file not well formed")
        << QStringLiteral("<ProductConfig><DVDFeatureName>数分</Title></ProductConfig>") << true;
}

// --render paints the default window into DIR and each language's into
// DIR/<tag>/: the Japanese pictures show the Japanese texts; a file the
// launcher passes over gives what a Japanese user sees of a suite without it.
void tst_SuiteCheck::renderLanguages()
{
    QFETCH(QString, japanese);
    QFETCH(bool, passedOver);
    // An empty text leaves the demo's Japanese file in place.
    const QString suite = brokenSuite([&](const QString &s) {
        return japanese.isEmpty() || writeFile(s + "/ProductConfig.ja.xml", japanese.toUtf8());
    });
    QVERIFY(!suite.isEmpty());
    // Beside the suite and not in it, so the pictures do not become part of the folder being
    // checked.
    const QString out = suite + QStringLiteral(".rendered");
    const Run run = suiteCheck({QStringLiteral("--render"), out, suite});
    // Also holds for the row whose Japanese file is not well formed, as that is a warning.
    QCOMPARE(run.status, 0);
    const QStringList states = QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files);
    QCOMPARE(states.size(), 10);
    // Exact, so a language without a folder and a folder too many both fail. The Japanese one is
    // there even if its file is passed over.
    QCOMPARE(QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"ar", "de", "ja"}));
    // Each language has to come with the same ten pictures by name as the default window.
    for (const QString &tag : QStringList{"ar", "de", "ja"})
        QCOMPARE(QDir(out + QLatin1Char('/') + tag).entryList({QStringLiteral("*.png")}), states);
    for (const QString &state : QStringList{"start.png", "hover-dvd.png"}) {
        const QImage plain = QImage(out + QLatin1Char('/') + state);
        const QImage inJapanese = QImage(out + QStringLiteral("/ja/") + state);
        QVERIFY(!plain.isNull());
        QCOMPARE(inJapanese.size(), plain.size());
        // Required of the passed-over row as well: there the Japanese window differs from the
        // default one without any text from a Japanese file.
        QVERIFY(inJapanese != plain);
    }
    if (passedOver) {
        const QString without = suite + QStringLiteral(".without");
        // The file goes only after the first run has painted with it. The second run then shows
        // the same suite as if it had never had one.
        QVERIFY(QFile::remove(suite + QStringLiteral("/ProductConfig.ja.xml")));
        // Asks for ja by name, since without a Japanese file there is nothing left in the suite
        // that would bring the language up.
        QCOMPARE(suiteCheck({QStringLiteral("--render"), without, QStringLiteral("--language"),
                             QStringLiteral("ja"), suite})
                     .status,
                 0);
        // Compares the pixels of all ten states, so no trace of the broken file may show in a
        // single one.
        for (const QString &state : states)
            QCOMPARE(QImage(out + QStringLiteral("/ja/") + state),
                     QImage(without + QStringLiteral("/ja/") + state));
    }
    // Each language its own.
    QVERIFY(QImage(out + QStringLiteral("/de/start.png")) !=
            QImage(out + QStringLiteral("/ar/start.png")));
}

// --language TAG paints that language's window alone, into DIR/TAG/, and at
// scale 2 too.
void tst_SuiteCheck::renderOneLanguage()
{
    const QString out = m_tmp.filePath(QStringLiteral("one-language"));
    const QString demo = QStringLiteral(DEMO_SUITE_DIR);
    const Run run =
        suiteCheck({QStringLiteral("--render"), out, QStringLiteral("--scale"), QStringLiteral("2"),
                    QStringLiteral("--language"), QStringLiteral("ja"), demo});
    QCOMPARE(run.status, 0);
    // AllEntries counts files too, so neither the default window's pictures nor another language's
    // folder may appear.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"ja"});
    const QImage one(out + QStringLiteral("/ja/hover-dvd.png"));
    // Scale 2 writes its pictures beside those of scale 1, under the same name with "@2x".
    const QImage two(out + QStringLiteral("/ja/hover-dvd@2x.png"));
    QVERIFY(!one.isNull());
    QCOMPARE(two.size(), one.size() * 2);
    const QString all = m_tmp.filePath(QStringLiteral("all-languages"));
    // Renders the demo again without the two options. The same Japanese picture must come out, so
    // asking for one language or another scale does not change what is painted.
    QCOMPARE(suiteCheck({QStringLiteral("--render"), all, demo}).status, 0);
    QCOMPARE(one, QImage(all + QStringLiteral("/ja/hover-dvd.png")));
    // Makes the comparison above mean something: the Japanese picture is not simply the default
    // one.
    QVERIFY(one != QImage(all + QStringLiteral("/hover-dvd.png")));
}

// No GUI application is set up here: QImage reads and compares pictures without one, and the
// windows are painted by the separate process.
QTEST_GUILESS_MAIN(tst_SuiteCheck)
#include "tst_suitecheck.moc"
