#include "Log.h"
#include "MainWindow.h"
#include "TestFiles.h"
#include "TestQm.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// The order page's address has a "%" of its own, which must reach the
// screen reader as it is.
QByteArray config(const QString &title)
{
    return "<ProductConfig><Title>" + title.toUtf8() +
           "</Title><HomePage>https://home.example/</HomePage>"
           "<Order>https://shop.example/buy?item=7&amp;aid=A%201</Order></ProductConfig>";
}

// What a screen reader is told of a button.
QString spoken(QWidget *button)
{
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(button);
    return access ? access->text(QAccessible::Description) : QStringLiteral("(not accessible)");
}

// What the launcher's built-in translation for tag calls the two buttons.
QStringList builtInCaptions(const QString &tag)
{
    QTranslator translator;
    if (!translator.load(QStringLiteral(":/translations/launcher_%1.qm").arg(tag)))
        return {};
    return {translator.translate("MainWindow", "Homepage"),
            translator.translate("MainWindow", "Purchase")};
}

} // namespace

// The window in its user's language: which configuration and which
// translation of its own two captions it shows, and a vendor's translation
// in place of the built-in one.
class tst_LocalisedWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void captionsFollowTheConfiguration_data();
    void captionsFollowTheConfiguration();
    void vendorTranslation_data();
    void vendorTranslation();
    void addressesSpokenInTheLanguage_data();
    void addressesSpokenInTheLanguage();

private:
    std::unique_ptr<MainWindow> start(const QStringList &languages);
    QStringList captions(const MainWindow &window) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_LocalisedWindow::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(TestFiles::writeFiles(m_dir->path(), {{"suite/ProductConfig.xml", config("default")}}));
}

std::unique_ptr<MainWindow> tst_LocalisedWindow::start(const QStringList &languages)
{
    SetAppPath(m_dir->filePath("suite").toStdWString().c_str());
    return std::unique_ptr<MainWindow>(new MainWindow(nullptr, languages));
}

QStringList tst_LocalisedWindow::captions(const MainWindow &window) const
{
    return {window.pbtnHome->text(), window.pbtnOrder->text()};
}

void tst_LocalisedWindow::captionsFollowTheConfiguration_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QStringList>("files"); // ProductConfig.<tag>.xml, titled by the tag
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("captions"); // the built-in translation's tag; none: English

    const QStringList deJa{"de", "de-DE", "ja", "ja-JP"};
    QTest::newRow("suite in the first language") << deJa << QStringList{"de", "ja"} << "de"
                                                 << "de";
    // Japanese texts never come with German captions.
    QTest::newRow("suite in the second language") << deJa << QStringList{"ja"} << "ja"
                                                  << "ja";
    QTest::newRow("suite in neither: the user's own") << deJa << QStringList{"fr"} << "default"
                                                      << "de";
    QTest::newRow("Portuguese suite, user of Brazil")
        << QStringList{"pt-BR", "pt"} << QStringList{"pt"} << "pt"
        << "pt_BR";
    QTest::newRow("traditional Chinese")
        << QStringList{"zh-TW", "zh-Hant-TW"} << QStringList{"zh_CN", "zh_TW"} << "zh_TW"
        << "zh_TW";
    QTest::newRow("English user") << QStringList{"en-US", "en"} << QStringList{"de"} << "default"
                                  << QString();
    QTest::newRow("no languages") << QStringList{} << QStringList{"de"} << "default" << QString();
    QTest::newRow("C") << QStringList{"C"} << QStringList{"de"} << "default" << QString();
    QTest::newRow("suite's language without a translation")
        << QStringList{"fi", "de"} << QStringList{"fi"} << "fi" << QString();
}

void tst_LocalisedWindow::captionsFollowTheConfiguration()
{
    QFETCH(QStringList, languages);
    QFETCH(QStringList, files);
    QFETCH(QString, title);
    QFETCH(QString, captions);

    for (const QString &tag : files)
        QVERIFY(TestFiles::writeFiles(m_dir->path(),
                                      {{"suite/ProductConfig." + tag + ".xml", config(tag)}}));
    QStringList expected{"Homepage", "Purchase"};
    if (!captions.isEmpty()) {
        expected = builtInCaptions(captions);
        QCOMPARE(expected.size(), 2);
        QVERIFY(expected.at(0) != "Homepage" && expected.at(1) != "Purchase");
    }
    {
        auto window = start(languages);
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(this->captions(*window), expected);
    }
    // The translation goes with its window.
    QCOMPARE(QCoreApplication::translate("MainWindow", "Homepage"), QStringLiteral("Homepage"));
}

void tst_LocalisedWindow::vendorTranslation_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("file"); // the vendor's translation's name under translations/
    QTest::addColumn<QString>("how");  // "copy", "no address" (its sentence lost the address),
                                       // "garbage", "outside" (a link out of the folder), a fault
                                       // of TestQm::broken, "depends outside" or "depends on
                                       // itself" (a file naming the vendor's outside, or itself)
    QTest::addColumn<bool>("vendors"); // the vendor's captions show; else the built-in German
    QTest::addColumn<QString>("homeSpoken"); // what a screen reader says of the Homepage button

    const QStringList de{"de-DE", "de"};
    const QString vendorSpoken = QString::fromUtf8("https://home.example/ im Webbrowser öffnen");
    const QString builtInSpoken = QString::fromUtf8("öffnet https://home.example/ im Browser");
    QTest::newRow("in place of the built-in") << de << "launcher_de.qm"
                                              << "copy" << true << vendorSpoken;
    QTest::newRow("exact tag before the built-in language") << de << "launcher_de_DE.qm"
                                                            << "copy" << true << vendorSpoken;
    QTest::newRow("a language the launcher lacks") << QStringList{"fi", "de"} << "launcher_fi.qm"
                                                   << "copy" << true << vendorSpoken;
    // A sentence without the address would leave the user without it.
    QTest::newRow("sentence without the address")
        << de << "launcher_de.qm"
        << "no address" << true << "opens https://home.example/ in the browser";
    QTest::newRow("not a translation") << de << "launcher_de.qm"
                                       << "garbage" << false << builtInSpoken;
    QTest::newRow("link out of the folder") << de << "launcher_de.qm"
                                            << "outside" << false << builtInSpoken;
    QTest::newRow("name in capitals") << de << "launcher_DE.qm"
                                      << "copy" << false << builtInSpoken;
    // Faults that Qt would read past, or files it would load along with it.
    for (const char *fault :
         {"message length", "hash offset", "truncated", "depends outside", "depends on itself"})
        QTest::newRow(fault) << de << "launcher_de.qm" << fault << false << builtInSpoken;
}

void tst_LocalisedWindow::vendorTranslation()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, file);
    QFETCH(QString, how);
    QFETCH(bool, vendors);
    QFETCH(QString, homeSpoken);

    const QString target = m_dir->filePath("suite/translations/" + file);
    QVERIFY(TestFiles::writeFiles(m_dir->path(), {{"suite/translations/readme.txt", "x"}}));
    if (how == "copy") {
        QVERIFY(QFile::copy(QStringLiteral(VENDOR_QM), target));
    } else if (how == "no address") {
        QVERIFY(QFile::copy(QStringLiteral(VENDOR_NO_ADDRESS_QM), target));
    } else if (how == "garbage") {
        QVERIFY(TestFiles::writeFiles(m_dir->path(),
                                      {{"suite/translations/" + file, "not a translation"}}));
    } else if (how == "outside") {
        QVERIFY(QFile::copy(QStringLiteral(VENDOR_QM), m_dir->filePath("vendor.qm")));
        QVERIFY(QFile::link("../../vendor.qm", target));
    } else {
        const QString outside = m_dir->filePath("vendor.qm");
        QVERIFY(QFile::copy(QStringLiteral(VENDOR_QM), outside));
        const QByteArray bytes = how == "depends outside" ? TestQm::dependingOn(outside)
                                 : how == "depends on itself"
                                     ? TestQm::dependingOn(target)
                                     : TestQm::broken(TestFiles::readFile(outside), how);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(TestFiles::writeFile(target, bytes));
    }
    auto window = start(languages);
    // The vendor's own words, from tests/language/vendor_de.ts.
    const QStringList vendor{"Zur Website", "Bestellen"};
    QCOMPARE(captions(*window), vendors ? vendor : builtInCaptions("de"));
    QCOMPARE(spoken(window->pbtnHome), homeSpoken);
}

void tst_LocalisedWindow::addressesSpokenInTheLanguage_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("home");  // what a screen reader says of the Homepage button
    QTest::addColumn<QString>("order"); // ... and of the Purchase button

    QTest::newRow("English") << QStringList{"en-US", "en"}
                             << "opens https://home.example/ in the browser"
                             << "opens https://shop.example/buy?item=7&aid=A%201 in the browser";
    QTest::newRow("German") << QStringList{"de-DE", "de"}
                            << QString::fromUtf8("öffnet https://home.example/ im Browser")
                            << QString::fromUtf8(
                                   "öffnet https://shop.example/buy?item=7&aid=A%201 im Browser");
    QTest::newRow("Japanese")
        << QStringList{"ja-JP", "ja"}
        << QString::fromUtf8("https://home.example/ をブラウザーで開きます")
        << QString::fromUtf8("https://shop.example/buy?item=7&aid=A%201 をブラウザーで開きます");
    QTest::newRow("Arabic") << QStringList{"ar-EG", "ar"}
                            << QString::fromUtf8("يفتح https://home.example/ في المتصفح")
                            << QString::fromUtf8(
                                   "يفتح https://shop.example/buy?item=7&aid=A%201 في المتصفح");
    QTest::newRow("Chinese (Traditional)")
        << QStringList{"zh-TW"} << QString::fromUtf8("在瀏覽器中開啟 https://home.example/")
        << QString::fromUtf8("在瀏覽器中開啟 https://shop.example/buy?item=7&aid=A%201");
}

// Homepage and Purchase tell a screen reader, in the user's language, which
// address they open; the address stays as the configuration gives it.
void tst_LocalisedWindow::addressesSpokenInTheLanguage()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, home);
    QFETCH(QString, order);

    auto window = start(languages);
    QCOMPARE(spoken(window->pbtnHome), home);
    QCOMPARE(spoken(window->pbtnOrder), order);
}

QTEST_MAIN(tst_LocalisedWindow)
#include "tst_localisedwindow.moc"
