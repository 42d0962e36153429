#include "DescriptionLines.h"
#include "Log.h"
#include "MainWindow.h"

#include <QFontMetrics>
#include <QTemporaryDir>
#include <QtTest>

// Widths are built from the font's own per-character advances, the way the
// line breaker measures, so every expected string holds for any installed font.
class tst_InsertNLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void breaks_data();
    void breaks();
    void longTextLinesFit_data();
    void longTextLinesFit();

private:
    int advance(const QString &text) const;
    QString broken(const QString &text, int w);

    QFont m_font;
};

// The description label's font, as the launcher breaks its descriptions for it.
void tst_InsertNLine::initTestCase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SetAppPath(dir.path().toStdWString().c_str());
    m_font = MainWindow(nullptr).label_des->font();
}

int tst_InsertNLine::advance(const QString &text) const
{
    const QFontMetrics metrics(m_font);
    int width = 0;
    for (const QChar c : text)
        width += metrics.horizontalAdvance(c);
    return width;
}

QString tst_InsertNLine::broken(const QString &text, int w)
{
    QString str = text;
    breakDescriptionLines(str, m_font, w);
    return str;
}

// True when `input` is `result` with some of its line feeds taken out.
static bool onlyLineFeedsInserted(const QString &input, const QString &result)
{
    int k = 0;
    for (const QChar c : result) {
        if (k < input.size() && c == input.at(k))
            ++k;
        else if (c != QLatin1Char('\n'))
            return false;
    }
    return k == input.size();
}

void tst_InsertNLine::breaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("widthOf"); // the width limit is the advance of this text
    QTest::addColumn<int>("extra");       // ... plus this
    QTest::addColumn<QString>("expected");

    const QString wide = QStringLiteral("wide enough for all of these texts, and then some more");
    QTest::newRow("empty") << "" << wide << 0 << "";
    QTest::newRow("exact fit") << "abc def"
                               << "abc def" << 0 << "abc def";
    QTest::newRow("one pixel short") << "abc def"
                                     << "abc def" << -1 << "abc\n def";
    QTest::newRow("leading numbered item") << "1. First" << wide << 0 << "1. First";
    QTest::newRow("numbered items") << "1. a 2. b" << wide << 0 << "1. a \n\n2. b";
    QTest::newRow("numbered items after line feeds")
        << "Intro\n1. one\n2. two" << wide << 0 << "Intro\n\n\n1. one\n\n\n2. two";
    QTest::newRow("version number") << "Version v2.5 now" << wide << 0 << "Version v\n\n2.5 now";
    QTest::newRow("multi-digit item") << "Step 10. Go" << wide << 0 << "Step 1\n\n0. Go";
    QTest::newRow("break before space") << "aaa aaa"
                                        << "aaa aa" << 0 << "aaa\n aaa";
    QTest::newRow("break before dot") << "aaa.aaa"
                                      << "aaa.aa" << 0 << "aaa\n.aaa";
    QTest::newRow("overflowing space") << "aaa aaa aaa"
                                       << "aaa aaa" << 0 << "aaa\n aaa\n aaa";
    // A line feed in the text does not start the count again: "bb c" would
    // fit on a line of its own.
    QTest::newRow("line feed keeps the width") << "aa\nbb cc"
                                               << "aa\nbb c" << -1 << "aa\nbb\n cc";
    // Counted from the ".", ".bbbb bb" fits exactly; counting the digit, or
    // carrying the width over, would break it.
    QTest::newRow("restart after numbered item") << "aa 1.bbbb bb"
                                                 << ".bbbb bb" << 0 << "aa \n\n1.bbbb bb";

    // No break point after the first character of the run.
    QTest::newRow("word wider than line") << "aaaaaaaa"
                                          << "aaa" << 0 << "aaa\naaa\naa";
    QTest::newRow("long word after a break") << "aa aaaaaaaa"
                                             << "aa aa" << 0 << "aa\n aaaa\naaaa";
    QTest::newRow("long word after numbered item") << "x 1.aaaa"
                                                   << ".aa" << 0 << "x \n\n1.aa\naa";
    QTest::newRow("width 0") << "ab c.d"
                             << "" << 0 << "a\nb\n \nc\n.\nd";
    QTest::newRow("negative width") << "ab c.d"
                                    << "" << -40 << "a\nb\n \nc\n.\nd";
    QTest::newRow("negative width, numbered item") << "a 1.b"
                                                   << "" << -1 << "a\n \n\n1.\nb";
    // A character outside the basic plane is two QChars; no line feed may split it.
    QTest::newRow("surrogate pairs stay whole")
        << QString::fromUtf8("a\xF0\x9F\x98\x80\xF0\x9F\x98\x80") << "" << -1
        << QString::fromUtf8("a\n\xF0\x9F\x98\x80\n\xF0\x9F\x98\x80");
}

void tst_InsertNLine::breaks()
{
    QFETCH(QString, text);
    QFETCH(QString, widthOf);
    QFETCH(int, extra);
    QFETCH(QString, expected);

    const QString result = broken(text, advance(widthOf) + extra);
    QCOMPARE(result, expected);
    QVERIFY(onlyLineFeedsInserted(text, result));
}

void tst_InsertNLine::longTextLinesFit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("w");

    const QString text = QStringLiteral(
        "Burn your home videos to DVD with menus, chapters and music. Version 2.5 adds:\n"
        "1. Faster encoding of high definition sources.\n"
        "2. New menu templates for weddings, birthdays and travel.\n"
        "3. Direct upload to video sites. Supports MPEG-2, H.264, AVI, MOV and WMV files.");
    for (const int w : {325, 120, 40})
        QTest::addRow("width %d", w) << text << w;
    QTest::addRow("one character per line") << QStringLiteral("ab 1.2.3 x.y") << 1;
}

// Every line fits unless it holds a single measured character; the digit in
// front of a numbered item's "." is not measured.
void tst_InsertNLine::longTextLinesFit()
{
    QFETCH(QString, text);
    QFETCH(int, w);

    const QString result = broken(text, w);
    QVERIFY(onlyLineFeedsInserted(text, result));
    QVERIFY(result.count(QLatin1Char('\n')) > text.count(QLatin1Char('\n')));
    for (QString line : result.split(QLatin1Char('\n'))) {
        if (line.size() >= 2 && line.at(0).isDigit() && line.at(1) == QLatin1Char('.'))
            line.remove(0, 1);
        if (line.size() > 1)
            QVERIFY2(advance(line) <= w, qPrintable(line));
    }
}

QTEST_MAIN(tst_InsertNLine)
#include "tst_insertnline.moc"
