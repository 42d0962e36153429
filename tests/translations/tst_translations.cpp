// The window in each shipped language: the translations built into the
// launcher, loaded as a customer's launcher loads them, change the small
// buttons' captions and the About item, and every caption still fits its
// button's picture in the button's font; the sentence that tells a screen
// reader where those buttons lead keeps its address.

#include "LauncherView.h"
#include "MainWindow.h"
#include "SuiteLayout.h"
#include "TestPaths.h"
#include "TextFitCheck.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

#include <QtTest>

#include <memory>

namespace {

struct Language
{
    const char *tag;
    const char *homePage;
    const char *purchase;
    const char *about;
};

// What a customer reads in each language.
const Language kLanguages[] = {
    {"de", "Startseite", "Kaufen", "Über"},         // German
    {"fr", "Accueil", "Acheter", "À propos"},       // French
    {"es", "Inicio", "Comprar", "Acerca de"},       // Spanish
    {"it", "Sito web", "Acquista", "Informazioni"}, // Italian
    {"pt_BR", "Início", "Comprar", "Sobre"},        // Portuguese (Brazil)
    {"nl", "Website", "Kopen", "Over"},             // Dutch
    {"pl", "Witryna", "Kup", "O programie"},        // Polish
    {"sv", "Startsida", "Köp", "Om"},               // Swedish
    {"ru", "Главная", "Купить", "О программе"},     // Russian
    {"tr", "Ana sayfa", "Satın al", "Hakkında"},    // Turkish
    {"ar", "الرئيسية", "شراء", "حول"},              // Arabic
    {"he", "דף הבית", "רכישה", "אודות"},            // Hebrew
    {"ja", "ホーム", "購入", "バージョン情報"},     // Japanese
    {"zh_CN", "首页", "购买", "关于"},              // Chinese (Simplified)
    {"zh_TW", "首頁", "購買", "關於"},              // Chinese (Traditional)
    {"ko", "홈", "구매", "정보"},                   // Korean
    {"th", "หน้าแรก", "สั่งซื้อ", "เกี่ยวกับ"},             // Thai
    {"hi", "होम पेज", "खरीदें", "परिचय"},              // Hindi
};

QString resourcePath(const QString &tag)
{
    return QStringLiteral(":/translations/launcher_%1.qm").arg(tag);
}

QString codes(const QList<uint> &missing)
{
    QStringList out;
    for (const uint code : missing)
        out.append(QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')));
    return out.join(QLatin1Char(' '));
}

// The button's pixels that its caption changes: the button drawn with and
// without its text.
QRect drawnCaption(QImageButton *button)
{
    const QString text = button->text();
    const QImage with = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    button->setText(QString());
    const QImage without = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    button->setText(text);
    QRect changed;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

QSize pictureSize(SuiteLayout::Picture picture)
{
    return QImage(QStringLiteral(DEMO_SUITE_DIR "/") +
                  QString::fromStdString(SuiteLayout::picturePath(picture)))
        .size();
}

} // namespace

class tst_Translations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shipsEachLanguage();
    void captions_data();
    void captions();
    void spokenAddress_data();
    void spokenAddress();
};

void tst_Translations::initTestCase()
{
    Q_INIT_RESOURCE(launcher_translations);
    // The small buttons take the application's font. On a Linux desktop that
    // sets none it is the generic theme's 9-point Sans Serif, which Qt 6 gives
    // here as well; Qt 5's offscreen platform has no theme and gives 12 points,
    // in which not even the English captions fit.
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
    QVERIFY(QFileInfo(QStringLiteral(DEMO_SUITE_DIR) + "/ProductConfig.xml").isFile());
}

// Every language of the table is built in, and nothing else: no English file,
// which would stand between the customer and the window's own texts.
void tst_Translations::shipsEachLanguage()
{
    QStringList want;
    for (const Language &l : kLanguages)
        want.append(QStringLiteral("launcher_%1.qm").arg(QLatin1String(l.tag)));
    want.sort();
    QStringList got = QDir(QStringLiteral(":/translations")).entryList(QDir::Files);
    got.sort();
    QCOMPARE(got, want);
}

void tst_Translations::captions_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("homePage");
    QTest::addColumn<QString>("purchase");
    QTest::addColumn<QString>("about");
    // English, the source, has no translator: the measure of the rest.
    QTest::newRow("en") << QString() << QStringLiteral("Homepage") << QStringLiteral("Purchase")
                        << QStringLiteral("About");
    for (const Language &l : kLanguages)
        QTest::newRow(l.tag) << QString::fromLatin1(l.tag) << QString::fromUtf8(l.homePage)
                             << QString::fromUtf8(l.purchase) << QString::fromUtf8(l.about);
}

// The captions in each language, drawn in fonts that have their glyphs,
// inside the buttons' pictures and not cut at any side.
void tst_Translations::captions()
{
    QFETCH(QString, tag);
    QFETCH(QString, homePage);
    QFETCH(QString, purchase);
    QFETCH(QString, about);

    QTranslator translator;
    if (!tag.isEmpty()) {
        QVERIFY2(translator.load(resourcePath(tag)), qPrintable(resourcePath(tag)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    const auto removeTranslator =
        qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });

    LauncherView view(DEMO_SUITE_DIR);
    MainWindow &w = view.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.pbtnHome->text(), homePage);
    QCOMPARE(w.pbtnOrder->text(), purchase);
    QCOMPARE(w.actionAbout->text(), about);

    const std::pair<QImageButton *, SuiteLayout::Picture> buttons[] = {
        {w.pbtnHome, SuiteLayout::Picture::HomePage},
        {w.pbtnOrder, SuiteLayout::Picture::Purchase}};
    for (const auto &[button, picture] : buttons) {
        const QString text = button->text();
        // The picture covers the whole button, so the room is on the picture.
        QCOMPARE(button->size(), pictureSize(picture));

        const QList<uint> missing = TextFitCheck::undrawable(text, button->font());
        QVERIFY2(missing.isEmpty(), qPrintable(text + ": no font draws " + codes(missing)));

        const QRect room = TextFitCheck::captionRoom(button);
        const QRect ink = TextFitCheck::captionInk(button);
        QVERIFY2(!ink.isNull(), qPrintable(text));
        QVERIFY2(room.contains(ink),
                 qPrintable(QStringLiteral("\"%1\" leaves ink at (%2,%3) %4x%5 from its offset; "
                                           "the button shows (0,0) %6x%7")
                                .arg(text)
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(room.width())
                                .arg(room.height())));

        // The button really draws it there.
        const QRect drawn = drawnCaption(button);
        QVERIFY2(!drawn.isEmpty(), qPrintable(text));
        // Faint edge pixels of smoothing lie just outside the measured ink.
        const QRect measured = ink.translated(button->textOffset()).adjusted(-1, -1, 1, 1);
        QVERIFY2(measured.contains(drawn), qPrintable(text));
    }
}

void tst_Translations::spokenAddress_data()
{
    QTest::addColumn<QString>("tag");
    for (const Language &l : kLanguages)
        QTest::newRow(l.tag) << QString::fromLatin1(l.tag);
}

// Every language tells a screen reader which address the small buttons open:
// its sentence is translated and holds the address once.
void tst_Translations::spokenAddress()
{
    QFETCH(QString, tag);

    QTranslator translator;
    QVERIFY2(translator.load(resourcePath(tag)), qPrintable(resourcePath(tag)));
    const QString sentence = translator.translate("MainWindow", "opens %1 in the browser");
    QVERIFY2(!sentence.isEmpty() && sentence != QLatin1String("opens %1 in the browser"),
             "not translated");
    const QString spoken = sentence.arg(QStringLiteral("https://home.example/"));
    QCOMPARE(spoken.count(QStringLiteral("https://home.example/")), 1);
    QVERIFY2(!spoken.contains(QLatin1Char('%')), qPrintable(spoken));
}

QTEST_MAIN(tst_Translations)
#include "tst_translations.moc"
