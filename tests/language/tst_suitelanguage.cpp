/*
 * Checks, without opening a window, how SuiteLanguage turns a user's language list into file tags,
 * finds the language files of a folder and picks one of them. Tests of pure list logic are tables:
 * a "_data" slot adds rows, and the slot of the same name runs once per row. The two tests of
 * folders build a temporary tree with real files and symbolic links, then compare the languages
 * reported. They share no state, so they can run in any order.
 */
#include "SuiteLanguage.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Which tags a user's languages are tried as, and which language files of a
// suite folder count, by their names and where they lead.
class tst_SuiteLanguage : public QObject
{
    Q_OBJECT

private slots:
    void candidates_data();
    void candidates();
    void candidatesIn_data();
    void candidatesIn();
    void filesCountByExactNameInsideTheFolder();
    void translationsFolderLinkedOutsideCountsNothing();
    void choose_data();
    void choose();
};

void tst_SuiteLanguage::candidates_data()
{
    // Each column's name and type must match a QFETCH in candidates(); a mismatch shows up only
    // when the test runs, not when it is compiled.
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QStringList>("tags");

    // The lists are as Qt 6 gives them for the environment in each name.
    QTest::newRow("LANGUAGE=de:ja")
        << QStringList{"de", "de-Latn-DE", "de-DE", "ja", "ja-Jpan-JP", "ja-JP"}
        << QStringList{"de", "de_Latn_DE", "de_Latn", "de_DE",
                       "ja", "ja_Jpan_JP", "ja_Jpan", "ja_JP"};
    // Shorter forms follow their tag at once, and repeats are dropped: "pt-BR" gives pt_BR and pt,
    // "pt-Latn-BR" adds pt_Latn_BR and pt_Latn, and the final "pt" adds nothing.
    QTest::newRow("LANG=pt_BR.UTF-8") << QStringList{"pt-BR", "pt-Latn-BR", "pt"}
                                      << QStringList{"pt_BR", "pt", "pt_Latn_BR", "pt_Latn"};
    QTest::newRow("LANG=de_AT.UTF-8, no de of its own")
        << QStringList{"de-AT", "de-Latn-AT"}
        << QStringList{"de_AT", "de", "de_Latn_AT", "de_Latn"};
    QTest::newRow("LANG=zh_TW.UTF-8") << QStringList{"zh-TW", "zh-Hant-TW"}
                                      << QStringList{"zh_TW", "zh", "zh_Hant_TW", "zh_Hant"};
    // Qt names a file of traditional Chinese in Hong Kong zh_HK; Serbian in
    // Latin letters is no sr_RS, which Qt takes for Cyrillic.
    QTest::newRow("zh-Hant-HK") << QStringList{"zh-Hant-HK"}
                                << QStringList{"zh_Hant_HK", "zh_Hant", "zh_HK", "zh"};
    QTest::newRow("sr-Latn-RS") << QStringList{"sr-Latn-RS"}
                                << QStringList{"sr_Latn_RS", "sr_Latn", "sr"};
    QTest::newRow("C") << QStringList{"C"} << QStringList{};
    // Form alone decides here: xx_YY passes though it names no known language, while "C" beside it
    // adds nothing.
    QTest::newRow("unknown tag") << QStringList{"xx-YY", "C"} << QStringList{"xx_YY", "xx"};
    // Tags become part of file names, so entries with path parts, dots, a capitalised language or
    // one-letter parts must yield no tag at all.
    QTest::newRow("no language tags")
        << QStringList{"", "DE", "de-", "../de", "de/../ja", "de.xml", "d", "de-a", "POSIX"}
        << QStringList{};
}

void tst_SuiteLanguage::candidates()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QStringList, tags);
    QCOMPARE(SuiteLanguage::candidates(uiLanguages), tags);
}

void tst_SuiteLanguage::candidatesIn_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("tags");

    const QStringList deJa{"de", "de-DE", "ja", "ja-JP"};
    QTest::newRow("default file: the user's own")
        << deJa << QString() << QStringList{"de", "de_DE", "ja", "ja_JP"};
    // The German tags come first in the user's list, yet they are left out because the file's
    // language is ja.
    QTest::newRow("second language's file: that language only")
        << deJa << "ja" << QStringList{"ja", "ja_JP"};
    QTest::newRow("Portuguese file for a user of Brazil")
        << QStringList{"pt-BR", "pt"} << "pt" << QStringList{"pt_BR", "pt"};
    // With nothing in the user's list to match, the tags come from the file's own language,
    // longest first.
    QTest::newRow("file in a language the user did not ask for")
        << deJa << "zh_TW" << QStringList{"zh_TW", "zh"};
}

void tst_SuiteLanguage::candidatesIn()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, language);
    QFETCH(QStringList, tags);
    QCOMPARE(SuiteLanguage::candidatesIn(uiLanguages, language), tags);
}

void tst_SuiteLanguage::filesCountByExactNameInsideTheFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString suite = dir.filePath("suite");
    const QByteArray xml = "<ProductConfig><Title>t</Title></ProductConfig>";
    // Of these names only de and pt_BR count as configurations. The es entry makes
    // ProductConfig.es.xml a folder, and texts/ja.xml is there only as a link's target. Names
    // differing just in case, such as de and DE, need a case-sensitive file system to exist side
    // by side.
    QVERIFY(TestFiles::writeFiles(suite, {{"ProductConfig.xml", xml},
                                          {"ProductConfig.de.xml", xml},
                                          {"ProductConfig.pt_BR.xml", xml},
                                          {"ProductConfig.DE.xml", xml},
                                          {"ProductConfig.de-AT.xml", xml},
                                          {"ProductConfig..xml", xml},
                                          {"ProductConfig.fr.xml.bak", xml},
                                          {"productconfig.it.xml", xml},
                                          {"ProductConfig.es.xml/ProductConfig.xml", xml},
                                          {"texts/ja.xml", xml},
                                          {"translations/launcher_de.qm", "qm"},
                                          {"translations/launcher_FR.qm", "qm"},
                                          {"translations/Launcher_it.qm", "qm"}}));
    QVERIFY(TestFiles::writeFiles(dir.path(), {{"outside.xml", xml}}));
    // A link to another file of the folder is read; one that leads out, or nowhere, is not.
    QVERIFY(QFile::link("texts/ja.xml", suite + "/ProductConfig.ja.xml"));
    // Relative targets are resolved from the link's own folder. This link counts under its own
    // name, so de_CH is listed beside de.
    QVERIFY(QFile::link("ProductConfig.de.xml", suite + "/ProductConfig.de_CH.xml"));
    QVERIFY(QFile::link("../outside.xml", suite + "/ProductConfig.nl.xml"));
    QVERIFY(QFile::link(dir.filePath("outside.xml"), suite + "/ProductConfig.sv.xml"));
    QVERIFY(QFile::link("missing.xml", suite + "/ProductConfig.pl.xml"));
    // The boundary is the suite folder, not translations/: this target lies one level up but still
    // inside, so ja counts. Its content is XML, which shows that listing does not depend on what
    // the file holds.
    QVERIFY(QFile::link("../ProductConfig.de.xml", suite + "/translations/launcher_ja.qm"));
    QVERIFY(QFile::link("../../outside.xml", suite + "/translations/launcher_nl.qm"));

    const QByteArray folder = QFile::encodeName(suite);
    // The order is compared too, and the result is sorted by tag. The parentheses keep the
    // preprocessor from splitting the braced list at its commas.
    QCOMPARE(SuiteLanguage::configurationLanguages(folder),
             (QStringList{"de", "de_CH", "ja", "pt_BR"}));
    QCOMPARE(SuiteLanguage::translationLanguages(folder), (QStringList{"de", "ja"}));
    // What a user of each language is shown reads the file of that name.
    QVERIFY(QFile::exists(suite + '/' + SuiteLanguage::configurationFile("pt_BR")));
    QVERIFY(QFile::exists(suite + '/' + SuiteLanguage::translationFile("de")));
    // An empty language stands for the default file, which has no tag in its name.
    QCOMPARE(SuiteLanguage::configurationFile(QString()), QByteArray("ProductConfig.xml"));
}

void tst_SuiteLanguage::translationsFolderLinkedOutsideCountsNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(TestFiles::writeFiles(dir.path(), {{"elsewhere/launcher_de.qm", "qm"},
                                               {"suite/ProductConfig.xml", "<ProductConfig/>"}}));
    const QString suite = dir.filePath("suite");
    // Here launcher_de.qm is an ordinary file and the folder above it is the link, so checking
    // just the file for being a link would miss this case.
    QVERIFY(QFile::link("../elsewhere", suite + "/translations"));
    QCOMPARE(SuiteLanguage::translationLanguages(QFile::encodeName(suite)), QStringList());
    // The same folder inside the suite counts.
    QVERIFY(QFile::remove(suite + "/translations"));
    // Removing the link left its target in place, so the very same file is moved in and only its
    // location differs between the two checks.
    QVERIFY(QDir().rename(dir.filePath("elsewhere"), suite + "/elsewhere"));
    QVERIFY(QFile::link("elsewhere", suite + "/translations"));
    QCOMPARE(SuiteLanguage::translationLanguages(QFile::encodeName(suite)), QStringList{"de"});
}

void tst_SuiteLanguage::choose_data()
{
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("chosen");

    const QStringList deJa{"de", "de-Latn-DE", "de-DE", "ja", "ja-Jpan-JP", "ja-JP"};
    QTest::newRow("first preference") << QStringList{"de", "ja"} << deJa << "de";
    QTest::newRow("second preference") << QStringList{"ja"} << deJa << "ja";
    // Plain de is not held, so the search goes on through de_Latn_DE and de_Latn to de_DE, still
    // ahead of ja.
    QTest::newRow("German of Germany for de") << QStringList{"de_DE", "ja"} << deJa << "de_DE";
    QTest::newRow("language alone before the next language")
        << QStringList{"pt", "es"} << QStringList{"pt-BR", "es"} << "pt";
    // The order of the held list has no say: pt stands first there, but the user's pt-BR is tried
    // as pt_BR before pt.
    QTest::newRow("exact tag before the language alone")
        << QStringList{"pt", "pt_BR"} << QStringList{"pt-BR", "pt-Latn-BR", "pt"} << "pt_BR";
    QTest::newRow("none held") << QStringList{} << deJa << QString();
    QTest::newRow("no match") << QStringList{"fr"} << deJa << QString();
    QTest::newRow("C") << QStringList{"de"} << QStringList{"C"} << QString();
}

void tst_SuiteLanguage::choose()
{
    QFETCH(QStringList, held);
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, chosen);
    // Both arguments are string lists, so swapping them would still compile; the held languages go
    // first.
    QCOMPARE(SuiteLanguage::choose(held, uiLanguages), chosen);
}

QTEST_GUILESS_MAIN(tst_SuiteLanguage)
#include "tst_suitelanguage.moc"
