/*
 * Starts the built launcher with chosen locale variables and reads back, from its window title,
 * which ProductConfig file it took. One X server serves the whole class, while each test lays out
 * a suite folder of its own and closes the launcher before it ends. The table test turns short
 * file specifications into files and links; the demo test runs the same folder twice, compares the
 * two pictures and checks which addresses were opened.
 */
#include "LauncherRun.h"
#include "SuiteFolder.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "TestWait.h"
#include "WindowLayout.h"
#include "XvfbServer.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// A configuration whose title names the file it came from.
QByteArray config(const QString &title)
{
    // The title goes in unescaped, so it must hold no XML markup characters; tags such as pt_BR
    // are fine.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductConfig><Title>" + title.toUtf8() +
           "</Title><DVDName>Disc Kit</DVDName></ProductConfig>\n";
}

} // namespace

// The built launcher on a private X display, in the language its user's
// environment asks for: which configuration it reads, and what the Japanese
// demo shows and opens.
class tst_Language : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void environmentChoosesFile_data();
    void environmentChoosesFile();
    void demoInJapanese();

private:
    XvfbServer m_xvfb;
};

void tst_Language::initTestCase()
{
    QString why;
    // When this fails, Qt Test skips the test functions, none of which can run without the
    // display.
    QVERIFY2(m_xvfb.start(&why), qPrintable(why));
}

void tst_Language::cleanupTestCase()
{
    m_xvfb.stop();
}

void tst_Language::environmentChoosesFile_data()
{
    // Each entry is NAME=value, split at its first equals sign.
    QTest::addColumn<QStringList>("environment");
    // Each a ProductConfig.<tag>.xml titled by its tag; "tag:broken" is not
    // XML, "tag>path" a link to path.
    QTest::addColumn<QStringList>("files");
    // "default" means that plain ProductConfig.xml was read, which each row gets besides its
    // listed files.
    QTest::addColumn<QString>("title");

    const QStringList deJa{"LANGUAGE=de:ja", "LANG=en_US.UTF-8"};
    QTest::newRow("LANGUAGE=de:ja") << deJa << QStringList{"de", "ja"} << "de";
    QTest::newRow("LANGUAGE=de:ja, Japanese only") << deJa << QStringList{"ja"} << "ja";
    // A file that cannot be parsed must send the launcher on to the next language, not straight to
    // the default.
    QTest::newRow("LANGUAGE=de:ja, German broken")
        << deJa << QStringList{"de:broken", "ja"} << "ja";
    QTest::newRow("LANGUAGE=de:ja, neither") << deJa << QStringList{"fr"} << "default";
    QTest::newRow("LANG=pt_BR.UTF-8, pt only")
        << QStringList{"LANG=pt_BR.UTF-8"} << QStringList{"pt", "es"} << "pt";
    QTest::newRow("LANG=pt_BR.UTF-8, pt and pt_BR")
        << QStringList{"LANG=pt_BR.UTF-8"} << QStringList{"pt", "pt_BR"} << "pt_BR";
    QTest::newRow("LC_MESSAGES over LANG")
        << QStringList{"LANG=de_DE.UTF-8", "LC_MESSAGES=ja_JP.UTF-8"} << QStringList{"de", "ja"}
        << "ja";
    QTest::newRow("LANG=zh_TW.UTF-8")
        << QStringList{"LANG=zh_TW.UTF-8"} << QStringList{"zh_CN", "zh_TW"} << "zh_TW";
    // An English file is present but must not be taken: the C locale asks for no language.
    QTest::newRow("C") << QStringList{"LANG=C"} << QStringList{"de", "en"} << "default";
    QTest::newRow("unknown tag") << QStringList{"LANG=xx_YY.UTF-8"} << QStringList{"de"}
                                 << "default";
    // Neither spelling is exactly "de" or "de_DE", so no file matches on a case-sensitive file
    // system.
    QTest::newRow("name in capitals")
        << QStringList{"LANG=de_DE.UTF-8"} << QStringList{"DE", "de_de"} << "default";
    // The German name leads to the Japanese file, so the title tells that the link was followed.
    QTest::newRow("link inside the folder")
        << QStringList{"LANG=de_DE.UTF-8"} << QStringList{"ja", "de>ProductConfig.ja.xml"} << "ja";
    QTest::newRow("link out of the folder")
        << QStringList{"LANG=de_DE.UTF-8"} << QStringList{"de>../outside.xml"} << "default";
}

void tst_Language::environmentChoosesFile()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, files);
    QFETCH(QString, title);

    SuiteFolder folder;
    TestFiles::Table table{{"ProductConfig.xml", config("default")}};
    QStringList links;
    for (const QString &file : files) {
        // The tag is what stands before the first ":" or ">": "de:broken" and "de>../outside.xml"
        // both give "de".
        const QString tag = file.section(QRegularExpression("[:>]"), 0, 0);
        const QString name = "ProductConfig." + tag + ".xml";
        // A link is kept as two entries, name then target. The broken file's 40 bytes are the 38
        // of the XML declaration, the line break and a lone "<", so no element ever opens.
        if (file.contains('>'))
            links << name << file.section('>', 1);
        else
            table.append({name, file.endsWith(":broken") ? config(tag).left(40) : config(tag)});
    }
    QString why;
    QVERIFY2(folder.layOut(table, &why), qPrintable(why));
    // This is a valid configuration with a title of its own, so following the link out of the
    // folder would show as "outside" instead of "default".
    QVERIFY(TestFiles::writeFiles(folder.root(), {{"outside.xml", config("outside")}}));
    // QFile::link takes the target first, hence i + 1 before i. A relative target is resolved from
    // the folder that holds the link.
    for (int i = 0; i < links.size(); i += 2)
        QVERIFY(QFile::link(links.at(i + 1), folder.filePath(links.at(i))));

    LauncherRun run(m_xvfb.display());
    QProcessEnvironment env = run.environment();
    LauncherRun::setLocale(&env, QString());
    // The row's variables go in after setLocale, so that they have the last word.
    for (const QString &variable : environment)
        env.insert(variable.section('=', 0, 0), variable.section('=', 1));
    QVERIFY2(run.start(folder.filePath("Launcher"), env, &why), qPrintable(why));
    QVERIFY2(run.waitForWindows(&why), qPrintable(why));
    QCOMPARE(run.title(), title);
    QVERIFY2(run.closeAndWait(&why), qPrintable(why));
    QCOMPARE(run.exitCode(), 0);
}

// The demo suite for a Japanese user: the Japanese texts and captions, the
// Japanese home page, and the order page its file leaves to the default one.
void tst_Language::demoInJapanese()
{
    SuiteFolder folder;
    QString why;
    QVERIFY2(folder.copyDemo(&why), qPrintable(why));
    const QByteArray english = TestFiles::readFile(folder.filePath("ProductConfig.xml"));
    const QByteArray japanese = TestFiles::readFile(folder.filePath("ProductConfig.ja.xml"));
    QVERIFY2(!japanese.isEmpty(), "the demo suite has no Japanese configuration");
    const QString homePage = TestFiles::configValue(japanese, "HomePage");
    // Were both home pages the same, the click below could not tell which file was used.
    QVERIFY(!homePage.isEmpty() && homePage != TestFiles::configValue(english, "HomePage"));
    QVERIFY2(TestFiles::configValue(japanese, "RegnowURL").isEmpty(),
             "the Japanese configuration should leave the order page to the default one");

    const QString bin = folder.scratchPath("bin");
    const QString record = folder.scratchPath("opened");
    // The script appends each of its arguments followed by a NUL byte, so the record shows exactly
    // where one ends and the next begins.
    QVERIFY(TestFiles::writeProgram(bin + "/suite-open", "#!/bin/sh\nprintf '%s\\0' \"$@\" >> '" +
                                                             QFile::encodeName(record) + "'\n"));
    const QRect captions =
        WindowLayout::button(WindowLayout::ButtonId::HomePage)
            .geometry.united(WindowLayout::button(WindowLayout::ButtonId::Purchase).geometry);
    const QRect texts =
        WindowLayout::label(WindowLayout::LabelId::Title)
            .geometry.united(WindowLayout::label(WindowLayout::LabelId::Description).geometry);

    QImage shown[2];
    // Run 0 is the English one and run 1 the Japanese one; the number is also the index into
    // shown.
    for (int japaneseRun = 0; japaneseRun < 2; ++japaneseRun) {
        LauncherRun run(m_xvfb.display());
        QProcessEnvironment env = run.environment(bin);
        if (japaneseRun)
            env.insert("LANGUAGE", "ja");
        QVERIFY2(run.start(folder.filePath("Launcher"), env, &why), qPrintable(why));
        QVERIFY2(run.waitForWindows(&why), qPrintable(why));
        QCOMPARE(run.title(), TestFiles::configValue(japaneseRun ? japanese : english, "Title"));
        // Grabbed before the pointer is moved to a button, so that a hover picture cannot be what
        // makes the two runs differ.
        shown[japaneseRun] = run.grabWhen([](const QImage &shot) { return !shot.isNull(); });
        QVERIFY(!shown[japaneseRun].isNull());
        if (japaneseRun) {
            QFile::remove(record);
            QVERIFY(run.moveTo(
                WindowLayout::button(WindowLayout::ButtonId::HomePage).geometry.center()));
            QVERIFY(run.click());
            QVERIFY(run.moveTo(
                WindowLayout::button(WindowLayout::ButtonId::Purchase).geometry.center()));
            QVERIFY(run.click());
            // Two NUL bytes mean both clicks have been recorded. The result is not checked here,
            // because after a timeout the comparison below fails and prints what did arrive.
            TestWait::until([&] { return TestFiles::readFile(record).count('\0') >= 2; },
                            LauncherRun::kWaitMs);
            // Both the address and the AID put in place of its %s come from the English file.
            const QString order = TestFiles::configValue(english, "RegnowURL")
                                      .replace("%s", TestFiles::configValue(english, "AID"));
            QCOMPARE(TestFiles::readFile(record), homePage.toUtf8() + '\0' + order.toUtf8() + '\0');
        }
        // The first launcher must be gone before the next one starts, since a second launcher of
        // the same folder hands over to it and ends.
        QVERIFY2(run.closeAndWait(&why), qPrintable(why));
    }
    // The captions and the product texts are drawn in Japanese.
    QVERIFY(shown[0].copy(captions) != shown[1].copy(captions));
    QVERIFY(shown[0].copy(texts) != shown[1].copy(texts));
}

QTEST_MAIN(tst_Language)
#include "tst_language.moc"
