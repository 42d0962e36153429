#include "DescriptionLines.h"
#include "LabelText.h"
#include "LabelTextKeeper.h"
#include "Log.h"
#include "MainWindow.h"
#include "TestHover.h"
#include "TestImage.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Descriptions and titles in many scripts, broken for the description label
// and drawn by the window's real labels: every line inside its box, in the
// direction of its own text.
class tst_LabelText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void descriptionFitsInItsDirection_data();
    void descriptionFitsInItsDirection();
    void titleLinesUpWithDescription_data();
    void titleLinesUpWithDescription();
    void suiteNameFollowsItsDirection_data();
    void suiteNameFollowsItsDirection();
    void leftToRightDrawsAsTheLabelDoes_data();
    void leftToRightDrawsAsTheLabelDoes();
    void keptDrawingFollowsTheLabel();
    void preparedTextShowsAsDrawn();
    void videoTextsDrawnAheadOfTheirHover();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
};

namespace {

const int kInk = 96;

QImage canvas(const QSize &size, qreal ratio = 1)
{
    QImage image =
        TestImage::atScreenResolution(size * ratio, QImage::Format_ARGB32_Premultiplied, ratio);
    image.fill(Qt::transparent);
    return image;
}

// What the label shows: its own paint, as the window paints it.
QImage shown(QLabel *label, qreal ratio = 1)
{
    QImage image = canvas(label->size(), ratio);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The largest difference in coverage between two drawings of the same size.
int coverageDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            most = qMax(most, qAbs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
    return most;
}

// The label's text drawn afresh and unclipped, as the window draws it, its
// corner at margin in a larger canvas.
QImage unclipped(QLabel *label, int margin, qreal ratio = 1)
{
    QImage image = canvas(label->size() + QSize(2 * margin, 2 * margin), ratio);
    QPainter painter(&image);
    const auto *window = qobject_cast<const MainWindow *>(label->window());
    LabelText::draw(painter, label->text(), label->contentsRect().translated(margin, margin),
                    LabelText::lookOf(label, window->rightToLeftEdge(label)));
    return image;
}

LabelTextKeeper *keeperOf(QLabel *label)
{
    return label->findChild<LabelTextKeeper *>(QString(), Qt::FindDirectChildrenOnly);
}

// Where the ink is in rows [top, bottom) of image.
QRect inkIn(const QImage &image, int top = 0, int bottom = -1)
{
    if (bottom < 0)
        bottom = image.height();
    QRect found;
    for (int y = qMax(0, top); y < qMin(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= kInk)
                found |= QRect(x, y, 1, 1);
    return found;
}

bool closesALine(QChar c)
{
    static const QString closing = QString::fromUtf8("。、，．！？：；」』）!?,:;)]}");
    return c.category() == QChar::Punctuation_Close || closing.contains(c);
}

} // namespace

void tst_LabelText::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SetAppPath(m_dir.path().toStdWString().c_str());
    m_window.reset(new MainWindow(nullptr));
}

void tst_LabelText::descriptionFitsInItsDirection_data()
{
    QTest::addColumn<QString>("text");
    // One letter a paragraph: L left to right, R right to left.
    QTest::addColumn<QString>("directions");

    const auto row = [](const char *name, const char *text, const char *directions) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromLatin1(directions);
    };
    row("English",
        "1. Turn home videos into DVDs with animated menus and chapters. 2. Burn to "
        "disc, or save an ISO image to burn later. 3. Preview your menus, then burn.",
        "LLL");
    row("Japanese",
        "1. ホームビデオをメニュー付きのDVDにします。2. ディスクに書き込むか、"
        "ISOイメージとして保存します。3. メニューを確認してから書き込みます。",
        "LLL");
    row("Chinese",
        "1. 将家庭视频制作成带有动画菜单和章节的DVD光盘。2. 刻录到光盘，或保存为ISO映像以便"
        "稍后刻录。3. 先预览菜单，然后刻录。",
        "LLL");
    row("Korean",
        "1. 홈 비디오를 애니메이션 메뉴와 챕터가 있는 DVD로 만듭니다. 2. 디스크에 굽거나 "
        "나중을 위해 ISO 이미지로 저장합니다. 3. 메뉴를 미리 본 다음 굽습니다.",
        "LLL");
    row("German",
        "1. Verwandeln Sie Heimvideos in DVDs mit Menüs und Kapiteln. 2. "
        "Brennen Sie auf eine Disc oder sichern Sie ein ISO-Abbild. 3. Mit "
        "Mehrkanal-Tonspurunterstützung.",
        "LLL");
    row("Russian",
        "1. Превратите домашнее видео в DVD с меню и главами. 2. Запишите на диск "
        "или сохраните образ ISO. 3. Просмотрите меню, затем "
        "запишите.",
        "LLL");
    row("Arabic",
        "1. حول مقاطع الفيديو المنزلية إلى أقراص DVD مع قوائم متحركة وفصول. 2. انسخ "
        "إلى قرص، أو احفظ صورة ISO لنسخها فيما بعد. 3. عاين القوائم، ثم انسخ.",
        "RRR");
    row("Hebrew",
        "1. הפכו סרטונים ביתיים לתקליטורי DVD עם תפריטים מונפשים ופרקים. 2. צרבו "
        "לתקליטור, או שמרו קובץ ISO לצריבה מאוחר יותר. 3. הציגו את התפריטים, ואז צרבו.",
        "RRR");
    row("Thai",
        "1. เปลี่ยนวิดีโอที่บ้านให้เป็นดีวีดีพร้อมเมนูและบทต่างๆ 2. "
        "เขียนลงแผ่นดิสก์หรือบันทึกอิมเมจ ISO 3. ดูตัวอย่างเมนูก่อนแล้วจึงเขียน",
        "LLL");
    row("Hindi",
        "1. घरेलू वीडियो को मेनू और अध्यायों वाली DVD में बदलें। 2. डिस्क पर बर्न करें, या "
        "बाद के लिए ISO इमेज सहेजें। 3. पहले मेनू देखें, फिर बर्न करें।",
        "LLL");
    row("emoji",
        "1. Turn home videos 🎬 into DVDs 📀 with animated menus ✨ and chapters. 2. "
        "Burn to disc 🔥, or save an ISO image 💾 to burn later. 3. Preview 👀, then burn.",
        "LLL");
    row("Arabic item beginning with a Latin name",
        "1. Lumen Studio يحول مقاطع الفيديو المنزلية إلى أقراص DVD مع قوائم متحركة. 2. انسخ إلى "
        "قرص، أو احفظ صورة ISO لنسخها فيما بعد. 3. عاين القوائم، ثم انسخ.",
        "LRR");
    row("English item among Hebrew ones",
        "1. צרבו לתקליטור, או שמרו קובץ ISO. 2. Preview your menus, then burn. 3. הציגו את "
        "התפריטים, ואז צרבו.",
        "RLR");
    row("full-width numbering",
        "１．ホームビデオをDVDにします。２．ディスクに書き込みます。"
        "３．メニューを確認してから書き込みます。",
        "LLL");
}

void tst_LabelText::descriptionFitsInItsDirection()
{
    QFETCH(QString, text);
    QFETCH(QString, directions);

    QLabel *label = m_window->label_des;
    QString broken = text;
    breakDescriptionLines(broken, label->font(), label->width());
    label->setText(broken);

    const QStringList lines = broken.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        QVERIFY2(!isDescriptionItemStart(line) || line.size() > 2 + line.mid(2).count(' '),
                 qPrintable(QStringLiteral("a line holds only an item's number: ") + line));
        QVERIFY2(line.isEmpty() || !closesALine(line.at(0)),
                 qPrintable(QStringLiteral("a line begins with closing punctuation: ") + line));
    }
    QCOMPARE(broken.count(QStringLiteral("\n\n")), directions.size() - 1);

    // What the label shows is the unclipped drawing, cut at its edges ...
    const int margin = 200;
    const QImage whole = unclipped(label, margin);
    // (Qt 5 antialiases a label's own paint a few levels differently.)
    QVERIFY(coverageDifference(shown(label),
                               whole.copy(QRect(QPoint(margin, margin), label->size()))) <= 8);
    // ... where nothing is cut: all the ink lies inside the box.
    const QRect box(QPoint(margin, margin), label->contentsRect().size());
    const QRect ink = inkIn(whole);
    QVERIFY2(box.contains(ink), qPrintable(QStringLiteral("ink %1,%2 %3x%4 outside the box")
                                               .arg(ink.x() - margin)
                                               .arg(ink.y() - margin)
                                               .arg(ink.width())
                                               .arg(ink.height())));

    // Each paragraph's first line starts at the edge its direction starts from.
    int paragraph = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty() || (i > 0 && !lines.at(i - 1).isEmpty()))
            continue;
        label->setText(lines.at(i));
        const QRect first = inkIn(shown(label));
        const QString where = QStringLiteral("paragraph %1: ink from %2 to %3")
                                  .arg(paragraph + 1)
                                  .arg(first.left())
                                  .arg(first.right());
        if (directions.at(paragraph) == QLatin1Char('R'))
            QVERIFY2(first.right() >= box.width() - 6, qPrintable(where));
        else
            QVERIFY2(first.left() <= 5, qPrintable(where));
        ++paragraph;
    }
    QCOMPARE(paragraph, directions.size());

    // Every line of a right-to-left paragraph ends at the right edge: a space
    // where its line broke must not push it off. (A right-to-left mark makes
    // the line alone take its paragraph's direction and draws nothing.)
    paragraph = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty()) {
            ++paragraph;
            continue;
        }
        if (directions.at(paragraph) != QLatin1Char('R'))
            continue;
        label->setText(QChar(0x200F) + lines.at(i));
        const QRect lineInk = inkIn(shown(label));
        QVERIFY2(lineInk.right() >= box.width() - 6,
                 qPrintable(QStringLiteral("line %1 ends at %2, short of %3: %4")
                                .arg(i + 1)
                                .arg(lineInk.right())
                                .arg(box.width())
                                .arg(lines.at(i))));
    }
}

void tst_LabelText::titleLinesUpWithDescription_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("rightToLeft");

    QTest::newRow("English") << QStringLiteral("Author DVDs in minutes") << false;
    QTest::newRow("Japanese") << QString::fromUtf8("数分でDVDを作成") << false;
    QTest::newRow("Arabic") << QString::fromUtf8("أنشئ أقراص DVD في دقائق") << true;
    QTest::newRow("Hebrew") << QString::fromUtf8("צרו תקליטורי DVD בדקות") << true;
}

// A right-to-left title ends where the description ends, as a left-to-right
// one starts where the description starts.
void tst_LabelText::titleLinesUpWithDescription()
{
    QFETCH(QString, title);
    QFETCH(bool, rightToLeft);

    QLabel *label = m_window->label_title;
    const QRect des = m_window->label_des->geometry();
    label->setText(title);
    const QImage image = shown(label);
    const QRect ink = inkIn(image).translated(label->pos());
    QVERIFY(!ink.isEmpty());
    if (rightToLeft) {
        QVERIFY2(ink.right() <= des.right() && ink.right() >= des.right() - 4,
                 qPrintable(QString::number(ink.right())));
    } else {
        QVERIFY2(ink.left() >= des.left() && ink.left() <= des.left() + 3,
                 qPrintable(QString::number(ink.left())));
    }
    QCOMPARE(image, unclipped(label, 0));
}

void tst_LabelText::suiteNameFollowsItsDirection_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rightToLeft");

    QTest::newRow("English") << QStringLiteral("Lumen Studio") << false;
    QTest::newRow("Arabic") << QString::fromUtf8("استوديو لومن") << true;
    QTest::newRow("Hebrew") << QString::fromUtf8("סטודיו לומן") << true;
}

void tst_LabelText::suiteNameFollowsItsDirection()
{
    QFETCH(QString, name);
    QFETCH(bool, rightToLeft);

    QLabel *label = m_window->label_productName;
    label->setText(name);
    const QRect ink = inkIn(shown(label));
    QVERIFY(!ink.isEmpty());
    if (rightToLeft)
        QVERIFY2(ink.right() >= label->width() - 4, qPrintable(QString::number(ink.right())));
    else
        QVERIFY2(ink.left() <= 3, qPrintable(QString::number(ink.left())));
}

void tst_LabelText::leftToRightDrawsAsTheLabelDoes_data()
{
    QTest::addColumn<bool>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("Japanese title") << true << QString::fromUtf8("数分でDVDを作成");
    QTest::newRow("Chinese title") << true << QString::fromUtf8("几分钟内制作DVD");
    QTest::newRow("Japanese description")
        << false
        << QString::fromUtf8("1. ホームビデオをメニュー付きのDVDにします。\n\n2. "
                             "ディスクに書き込むか、\nISOイメージとして保存します。");
    QTest::newRow("Russian description")
        << false << QString::fromUtf8("1. Превратите домашнее видео в DVD\n с меню и главами.");
}

// Text in other scripts that the labels keep laid out and drawn lands where
// a plain label of the same size and font puts it.
void tst_LabelText::leftToRightDrawsAsTheLabelDoes()
{
    QFETCH(bool, title);
    QFETCH(QString, text);

    QLabel *label = title ? m_window->label_title : m_window->label_des;
    label->setText(text);
    QLabel plain;
    plain.setFont(label->font());
    plain.setAlignment(label->alignment());
    plain.setContentsMargins(label->contentsMargins());
    plain.setPalette(label->palette());
    plain.resize(label->size());
    plain.setText(text);
    const QImage expected = shown(&plain);
    QVERIFY(!inkIn(expected).isEmpty());
    QVERIFY(coverageDifference(shown(label), expected) <= 8);
}

// A text is drawn once and kept for the last two texts: painting it again,
// or again after one other text, blends the kept drawing. A change of density
// or colour draws afresh. Every paint shows what drawing afresh shows.
void tst_LabelText::keptDrawingFollowsTheLabel()
{
    QLabel *label = m_window->label_title;
    const LabelTextKeeper *keeper = keeperOf(label);
    QVERIFY(keeper);
    // Texts that no test before has shown.
    const QString japanese = QString::fromUtf8("数分でディスクを作成");
    const QString arabic = QString::fromUtf8("اصنع أقراصا في دقائق");
    const QString hebrew = QString::fromUtf8("צרו תקליטורים בדקות");
    const int before = keeper->drawings();
    const auto drawings = [&] { return keeper->drawings() - before; };

    label->setText(japanese);
    const QImage first = shown(label);
    QCOMPARE(first, unclipped(label, 0));
    QCOMPARE(drawings(), 1);
    QCOMPARE(shown(label), first);
    QCOMPARE(drawings(), 1);
    label->setText(arabic);
    QCOMPARE(shown(label), unclipped(label, 0));
    QCOMPARE(drawings(), 2);
    label->setText(japanese);
    QCOMPARE(shown(label), first);
    QCOMPARE(drawings(), 2);
    // A third text takes the place of the one shown longest ago.
    label->setText(hebrew);
    QCOMPARE(shown(label), unclipped(label, 0));
    label->setText(arabic);
    QCOMPARE(shown(label), unclipped(label, 0));
    QCOMPARE(drawings(), 4);

    label->setText(japanese);
    QCOMPARE(shown(label, 2), unclipped(label, 0, 2));
    QCOMPARE(drawings(), 5);
    QCOMPARE(shown(label), first);
    QCOMPARE(drawings(), 6);

    QPalette palette = label->palette();
    palette.setColor(label->foregroundRole(), QColor(200, 30, 30));
    const QPalette normal = label->palette();
    label->setPalette(palette);
    const QImage red = shown(label);
    QCOMPARE(red, unclipped(label, 0));
    QVERIFY(red != first);
    QCOMPARE(drawings(), 7);
    label->setPalette(normal);
    QCOMPARE(shown(label), first);
    QCOMPARE(drawings(), 7);
}

// A text drawn ahead leaves the label as it was, and shows without being
// drawn again once the label takes it.
void tst_LabelText::preparedTextShowsAsDrawn()
{
    QLabel *label = m_window->label_des;
    LabelTextKeeper *keeper = keeperOf(label);
    QVERIFY(keeper);
    QString japanese = QString::fromUtf8("1. ホームビデオをメニュー付きのDVDにします。2. "
                                         "ディスクに書き込むか、ISOイメージとして保存します。");
    QString arabic = QString::fromUtf8("1. حول مقاطع الفيديو المنزلية إلى أقراص DVD مع قوائم "
                                       "متحركة وفصول. 2. انسخ إلى قرص، أو احفظ صورة ISO.");
    breakDescriptionLines(japanese, label->font(), label->width());
    breakDescriptionLines(arabic, label->font(), label->width());
    label->setText(japanese);
    const QImage before = shown(label);
    const int drawn = keeper->drawings();
    keeper->prepare(arabic);
    QCOMPARE(keeper->drawings(), drawn + 1);
    QCOMPARE(shown(label), before);
    label->setText(arabic);
    const QImage after = shown(label);
    QCOMPARE(keeper->drawings(), drawn + 1);
    QVERIFY(after != before);
    QCOMPARE(after, unclipped(label, 0));
}

// Once the window's first frame is out, the Video product's title and
// description are drawn, so that the first hover onto it draws nothing.
void tst_LabelText::videoTextsDrawnAheadOfTheirHover()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile config(dir.filePath(QStringLiteral("ProductConfig.xml")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config>\n"
                 "<DVDName>Disc</DVDName><VideoName>Film</VideoName>\n"
                 "<DVDFeatureName>Discs in minutes</DVDFeatureName>\n"
                 "<DVDDescription>1. Menus and chapters.</DVDDescription>\n"
                 "<VideoFeatureName>数分で動画を変換</VideoFeatureName>\n"
                 "<VideoDescription>1. あらゆる形式の動画を変換します。</VideoDescription>\n"
                 "</Config>\n");
    config.close();
    SetAppPath(dir.path().toStdWString().c_str());
    MainWindow window(nullptr);
    SetAppPath(m_dir.path().toStdWString().c_str());
    const LabelTextKeeper *title = keeperOf(window.label_title);
    const LabelTextKeeper *description = keeperOf(window.label_des);
    QVERIFY(title && description);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(title->drawings(), 1);
    QTRY_COMPARE(description->drawings(), 1);

    TestHover::enter(window.pbtnVideo);
    QCOMPARE(window.label_title->text(), QString::fromUtf8("数分で動画を変換"));
    const QImage shownTitle = shown(window.label_title);
    const QImage shownDescription = shown(window.label_des);
    QCOMPARE(title->drawings(), 1);
    QCOMPARE(description->drawings(), 1);
    QCOMPARE(shownTitle, unclipped(window.label_title, 0));
    QCOMPARE(shownDescription, unclipped(window.label_des, 0));
}

QTEST_MAIN(tst_LabelText)
#include "tst_labeltext.moc"
