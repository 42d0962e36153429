#include "DescriptionLines.h"
#include "Log.h"
#include "MainWindow.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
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
    void shapedBreaks_data();
    void shapedBreaks();
    void longTextLinesFit_data();
    void longTextLinesFit();
    void classicRuleKept_data();
    void classicRuleKept();
    void wordlessScriptsFillTheirLines_data();
    void wordlessScriptsFillTheirLines();
    void germanAtLabelWidth_data();
    void germanAtLabelWidth();
    void cutWordsKeepTheirPunctuation_data();
    void cutWordsKeepTheirPunctuation();

private:
    int advance(const QString &text) const;
    int drawn(const QString &text) const;
    QString broken(const QString &text, int w);

    QFont m_font;
    int m_labelWidth = 0;
};

// The description label's font, as the launcher breaks its descriptions for it.
void tst_InsertNLine::initTestCase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SetAppPath(dir.path().toStdWString().c_str());
    const MainWindow window(nullptr);
    m_font = window.label_des->font();
    m_labelWidth = window.label_des->width();
}

int tst_InsertNLine::advance(const QString &text) const
{
    const QFontMetrics metrics(m_font);
    int width = 0;
    for (const QChar c : text)
        width += metrics.horizontalAdvance(c);
    return width;
}

int tst_InsertNLine::drawn(const QString &text) const
{
    return QFontMetrics(m_font).horizontalAdvance(text);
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
    // "1.bbbb bb" fits with a few pixels to spare; carrying the width of "aa "
    // over would break it.
    QTest::newRow("restart after numbered item") << "aa 1.bbbb bb"
                                                 << "1.bbbb bb" << 3 << "aa \n\n1.bbbb bb";
    // No break point after the first character of the run.
    QTest::newRow("word wider than line") << "aaaaaaaa"
                                          << "aaa" << 0 << "aaa\naaa\naa";
    QTest::newRow("long word after a break") << "aa aaaaaaaa"
                                             << "aa aa" << 0 << "aa \naaaa\naaaa";
    QTest::newRow("long word after numbered item") << "x 1.aaaa"
                                                   << "1.aa" << 0 << "x \n\n1.aa\naa";
    // Where not even one character fits, a full stop still stays with the
    // character before it.
    QTest::newRow("width 0") << "ab c.d"
                             << "" << 0 << "a\nb\n \nc.\nd";
    QTest::newRow("negative width") << "ab c.d"
                                    << "" << -40 << "a\nb\n \nc.\nd";
    // An item's number stays on the line with the text that follows it.
    QTest::newRow("negative width, numbered item") << "a 1.b"
                                                   << "" << -1 << "a\n \n\n1.b";
    // A word cut between its characters: what may not begin a line goes to
    // the next line with the character before it.
    QTest::newRow("full stop after a cut word") << "aaaa."
                                                << "aaaa" << 0 << "aaa\na.";
    QTest::newRow("comma after a cut word") << "aaaa, b"
                                            << "aaaa" << 0 << "aaa\na, b";
    QTest::newRow("closing parenthesis after a cut word") << "(aaaa)"
                                                          << "(aaaa" << 0 << "(aaa\na)";
    QTest::newRow("question mark after a cut word") << "aaaa?"
                                                    << "aaaa" << 0 << "aaa\na?";
    QTest::newRow("German closing quotation mark")
        << QString::fromUtf8("„aaaa“") << QString::fromUtf8("„aaaa") << 0
        << QString::fromUtf8("„aaa\na“");
    QTest::newRow("vowel sign stays with its consonant")
        << QString::fromUtf8("कामा") << QString::fromUtf8("काम") << 0
        << QString::fromUtf8("का\nमा");
    // A full stop inside the line is a break point: the line breaks before
    // it, though the word and its full stop would fit.
    QTest::newRow("break before a sentence's full stop") << "aa aaaa. b"
                                                         << "aa aaaa." << 0 << "aa aaaa\n. b";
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

    // Where a font draws a text wider than its characters add up to, the
    // classic lines would not fit as drawn: the limit is the larger of the two.
    // Short of a text, the limit is its characters' advances, as the classic
    // rule counts them: the lines it then gives are short, and fit as drawn
    // in any font (Qt 5 draws "abc def" wider than it adds up to).
    const int w =
        extra < 0 ? advance(widthOf) + extra : qMax(advance(widthOf), drawn(widthOf)) + extra;
    const QString result = broken(text, w);
    QCOMPARE(result, expected);
    QVERIFY(onlyLineFeedsInserted(text, result));
}

// Texts that the classic rule does not fit as drawn; widths as drawn.
void tst_InsertNLine::shapedBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("widthOf"); // the width limit is this text's width as drawn
    QTest::addColumn<int>("extra");       // ... plus this
    QTest::addColumn<QString>("expected");

    const QString wide = QStringLiteral("wide enough for all of these texts, and then some more");
    // The classic rule counts from the "." and keeps "1.bbbb bb" on one line.
    QTest::newRow("numbered item measured with its number")
        << "aa 1.bbbb bb"
        << "1.bbbb b" << 0 << "aa \n\n1.bbbb \nbb";
    // Break points that Unicode gives besides the space and ".".
    QTest::newRow("number and space stay with the word") << "a 1. bbbb"
                                                         << "1. bb" << 0 << "a \n\n1. bb\nbb";
    QTest::newRow("full-width item")
        << QString::fromUtf8("a１．b") << wide << 0 << QString::fromUtf8("a\n\n１．b");
    QTest::newRow("after a hyphen") << "Mehrkanal-Tonspur"
                                    << "Mehrkanal-Ton" << 0 << "Mehrkanal-\nTonspur";
    QTest::newRow("between ideographs, not before closing punctuation")
        << QString::fromUtf8("漢字漢字。漢字") << QString::fromUtf8("漢字漢字") << 0
        << QString::fromUtf8("漢字漢\n字。漢字");
    QTest::newRow("combining marks stay with their letter")
        << QStringLiteral("e\u0301e\u0301e\u0301") << "" << -1
        << QStringLiteral("e\u0301\ne\u0301\ne\u0301");
}

void tst_InsertNLine::shapedBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, widthOf);
    QFETCH(int, extra);
    QFETCH(QString, expected);

    const QString result = broken(text, drawn(widthOf) + extra);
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
    // An item's number once kept the whole run of tabs after it on its line.
    QTest::addRow("tabs after an item's number")
        << QStringLiteral("1.2.3.4.5. ") + QString(96, QLatin1Char('\t')) +
               QStringLiteral("109.9 .1.1 1$")
        << 50;
}

// Whether a line must not begin with c: closing punctuation, ends of
// sentences, combining marks.
static bool closingMark(QChar c)
{
    return QStringLiteral(".,;:!?)]}\u201C\u201D\u00BB\u3001\u3002").contains(c) || c.isMark();
}

// Whether nothing on a line could move to another: a single character
// (grapheme cluster), or an item's number with the one character after it,
// with the closing marks after it that may not begin the next line.
static bool unbreakable(const QString &line)
{
    QString rest = line;
    if (rest.size() >= 2 && rest.at(0).isDigit() &&
        (rest.at(1) == QLatin1Char('.') || rest.at(1) == QChar(0xFF0E)))
        rest = rest.mid(2);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest);
    const qsizetype first = graphemes.toNextBoundary();
    if (first < 0)
        return true;
    for (qsizetype k = first; k < rest.size(); ++k)
        if (!closingMark(rest.at(k)))
            return false;
    return true;
}

// Every line fits as drawn, its item's number included, unless nothing on it
// could move to another line.
void tst_InsertNLine::longTextLinesFit()
{
    QFETCH(QString, text);
    QFETCH(int, w);

    const QString result = broken(text, w);
    QVERIFY(onlyLineFeedsInserted(text, result));
    QVERIFY(result.count(QLatin1Char('\n')) > text.count(QLatin1Char('\n')));
    for (const QString &line : result.split(QLatin1Char('\n'))) {
        // Spaces at a line's end draw nothing.
        QString visible = line;
        while (visible.endsWith(QLatin1Char(' ')))
            visible.chop(1);
        if (!unbreakable(line))
            QVERIFY2(drawn(visible) <= w,
                     qPrintable(QStringLiteral("%1 pixels: \"%2\"")
                                    .arg(drawn(visible))
                                    .arg(QString(line).replace(QLatin1Char('\t'), "\\t"))));
    }
}

void tst_InsertNLine::classicRuleKept_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("w");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("demo DVD") << QStringLiteral("1. Turn home videos into DVDs with animated menus "
                                                "and chapters. 2. Burn to disc, or save an ISO "
                                                "image to burn later. 3. Preview your menus, "
                                                "then burn.")
                              << 348
                              << QStringList{"1. Turn home videos into DVDs with",
                                             " animated menus and chapters. ",
                                             "",
                                             "2. Burn to disc, or save an ISO image to",
                                             " burn later. ",
                                             "",
                                             "3. Preview your menus, then burn."};
    QTest::newRow("demo Video") << QStringLiteral("1. Convert between MP4, MKV, AVI, MOV and WebM "
                                                  "in a few clicks. 2. Ready-made profiles for "
                                                  "phones, tablets and TVs. 3. Trim, crop and "
                                                  "join clips first.")
                                << 317
                                << QStringList{"1. Convert between MP4, MKV, AVI,",
                                               " MOV and WebM in a few clicks. ",
                                               "",
                                               "2. Ready-made profiles for phones,",
                                               " tablets and TVs. ",
                                               "",
                                               "3. Trim, crop and join clips first."};
    QTest::newRow("English prose")
        << QStringLiteral("Burn your home videos to DVD with menus, chapters and music. Everything "
                          "you need to share your memories with family and friends is in one "
                          "place.")
        << 350
        << QStringList{
               "Burn your home videos to DVD with", " menus, chapters and music. Everything",
               " you need to share your memories with", " family and friends is in one place."};
    QTest::newRow("French") << QString::fromUtf8("1. Transformez vos vidéos en DVD avec des menus "
                                                 "animés et des chapitres. 2. Gravez sur disque "
                                                 "ou enregistrez une image ISO pour plus tard. "
                                                 "3. Prévisualisez, puis gravez.")
                            << 347 << QStringList{"1. Transformez vos vidéos en DVD avec",
                                                  " des menus animés et des chapitres. ",
                                                  "",
                                                  "2. Gravez sur disque ou enregistrez une",
                                                  " image ISO pour plus tard. ",
                                                  "",
                                                  "3. Prévisualisez, puis gravez."};
    QTest::newRow("German") << QString::fromUtf8("1. Verwandeln Sie Heimvideos in DVDs mit "
                                                 "animierten Menüs und Kapiteln. 2. Brennen Sie "
                                                 "auf eine Disc oder speichern Sie ein Abbild "
                                                 "für später. 3. Vorschau, dann brennen.")
                            << 340
                            << QStringList{"1. Verwandeln Sie Heimvideos in DVDs",
                                           " mit animierten Menüs und Kapiteln. ",
                                           "",
                                           "2. Brennen Sie auf eine Disc oder",
                                           " speichern Sie ein Abbild für später. ",
                                           "",
                                           "3. Vorschau, dann brennen."};
}

// Left-to-right prose whose classic lines fit as drawn keeps exactly those
// lines: characters measured one by one, breaks before a space or ".",
// continuation lines beginning with their space. The lines are those of
// DejaVu Sans, which fontconfig gives for the window's "Verdana" on Debian,
// at widths where Qt 5's hinted advances and Qt 6's give the same lines.
void tst_InsertNLine::classicRuleKept()
{
    QFETCH(QString, text);
    QFETCH(int, w);
    QFETCH(QStringList, lines);

    QVERIFY2(QFontInfo(m_font).family() == QLatin1String("DejaVu Sans"),
             qPrintable(QStringLiteral("the expected lines are DejaVu Sans's; this machine draws "
                                       "descriptions in ") +
                        QFontInfo(m_font).family()));
    // Else the row would take the shaped path, not the classic one.
    for (const QString &line : lines)
        QVERIFY2(drawn(line) <= w,
                 qPrintable(QStringLiteral("the row does not fit as drawn: ") + line));
    QCOMPARE(broken(text, w).split(QLatin1Char('\n')), lines);
}

void tst_InsertNLine::wordlessScriptsFillTheirLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("w");
    const QString chinese = QString::fromUtf8(
        "1. 将家庭视频制作成带有动画菜单和章节的DVD光盘。2. 刻录到光盘，或保存为 ISO "
        "映像以便稍后刻录，也可以直接上传到视频网站与亲友分享。3. 先预览菜单，然后刻录。");
    const QString japanese = QString::fromUtf8(
        "1. ホームビデオをメニュー付きの DVD にします。2. ディスクに書き込むか、ISO "
        "イメージとして保存して、あとで書き込むこともできます。3. "
        "メニューを確認してから書き込みます。");
    for (const int w : {325, 200, 150}) {
        QTest::addRow("Chinese, %d", w) << chinese << w;
        QTest::addRow("Japanese, %d", w) << japanese << w;
    }
}

// Chinese and Japanese do not separate their words by spaces: a Latin word in
// them must not end its line early at the space after it. No line but a
// paragraph's last could have taken what follows it up to the next place
// where a line may break.
void tst_InsertNLine::wordlessScriptsFillTheirLines()
{
    QFETCH(QString, text);
    QFETCH(int, w);

    const QStringList lines = broken(text, w).split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QString next = lines.at(i + 1);
        if (next.isEmpty() || lines.at(i).isEmpty())
            continue;
        QTextBoundaryFinder opportunities(QTextBoundaryFinder::Line, next);
        qsizetype piece = opportunities.toNextBoundary();
        while (piece > 0 && piece < next.size() &&
               !(opportunities.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity))
            piece = opportunities.toNextBoundary();
        QString longer = lines.at(i) + next.left(piece < 0 ? next.size() : piece);
        while (longer.endsWith(QLatin1Char(' ')))
            longer.chop(1);
        QVERIFY2(drawn(longer) > w,
                 qPrintable(QStringLiteral("line %1 ends early (%2 of %3 px): %4")
                                .arg(i + 1)
                                .arg(drawn(lines.at(i)))
                                .arg(w)
                                .arg(lines.at(i))));
    }
}

void tst_InsertNLine::germanAtLabelWidth_data()
{
    QTest::addColumn<QString>("text");      // %1: the start of a long compound
    QTest::addColumn<QString>("fills");     // the line that it fills, but for a full stop after it
    QTest::addColumn<bool>("whole");        // the lines are all the text's; else its last ones
    QTest::addColumn<QStringList>("lines"); // %1: the start without its last letter, %2: that
                                            // letter, %3: the start whole

    // The compound fits its line only without its full stop: the word is
    // cut, and its last letter takes the full stop to the next line.
    QTest::newRow("compound ending an item")
        << QString::fromUtf8("1. Neu ist die %1. 2. Mehr Funktionen.") << "%1" << true
        << QStringList{"1. Neu ist die ", "%1", "%2. ", "", "2. Mehr Funktionen."};
    // The last line would hold the full stop alone; the line breaks after a
    // space instead. The first item's compound is wider than the line.
    QTest::newRow("full stop ending the text")
        << QString::fromUtf8("1. Videobearbeitungsprogrammfunktionalitätserweiterung. 2. Mehr "
                             "zu %1.")
        << "2. Mehr zu %1" << false << QStringList{"", "2. Mehr zu ", "%3."};
}

// German descriptions with long compounds, broken for the description label
// in its font and at its width, as the window breaks them. Each compound is
// cut to fill its line in the font this machine draws it in.
void tst_InsertNLine::germanAtLabelWidth()
{
    QFETCH(QString, text);
    QFETCH(QString, fills);
    QFETCH(bool, whole);
    QFETCH(QStringList, lines);

    const int w = m_labelWidth;
    QString start;
    const char *const compounds[] = {
        "Filmarchivprogrammbenutzeroberflächeneinstellungsverwaltungskomponente",
        "Videobearbeitungsprogrammfunktionalitätserweiterungsinstallationsassistent",
        "Donaudampfschifffahrtsgesellschaftskapitänsmützenabzeichensammlung",
        "Heimkinobildschirmauflösungseinstellungsassistentenfensterverwaltung",
        "Tonspurbearbeitungswerkzeugsammlungsverzeichnisaktualisierungsdienst",
        "Hochgeschwindigkeitsvideobearbeitungsprogrammoberflächengestaltung"};
    for (const char *const utf8 : compounds) {
        const QString compound = QString::fromUtf8(utf8);
        for (int n = 2; n <= compound.size() && start.isEmpty(); ++n) {
            const QString candidate = compound.left(n);
            if (drawn(fills.arg(candidate)) <= w &&
                drawn(fills.arg(candidate + QLatin1Char('.'))) > w)
                start = candidate;
        }
    }
    QVERIFY2(!start.isEmpty(), "no start of these compounds fills the line without its full stop");

    QStringList expected;
    for (const QString &line : lines)
        expected.append(QString(line)
                            .replace(QLatin1String("%1"), start.chopped(1))
                            .replace(QLatin1String("%2"), start.right(1))
                            .replace(QLatin1String("%3"), start));
    const QString full = text.arg(start);
    QStringList result = broken(full, w).split(QLatin1Char('\n'));
    QVERIFY(onlyLineFeedsInserted(full, result.join(QLatin1Char('\n'))));
    if (!whole)
        result = result.mid(qMax(0, int(result.size() - expected.size())));
    QCOMPARE(result, expected);
}

void tst_InsertNLine::cutWordsKeepTheirPunctuation_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("full stop") << QString::fromUtf8(
        "Neu ist die Videobearbeitungsprogrammfunktionalitätserweiterung.");
    QTest::newRow("comma") << QString::fromUtf8(
        "Die Videobearbeitungsprogrammfunktionalitätserweiterung, und mehr");
    QTest::newRow("parenthesis") << QString::fromUtf8(
        "Mehr (Videobearbeitungsprogrammfunktionalitätserweiterung) dazu");
    QTest::newRow("quotation marks")
        << QString::fromUtf8("Die „Videobearbeitungsprogrammfunktionalitätserweiterung“ ist da");
    QTest::newRow("exclamation mark")
        << QString::fromUtf8("1. Videobearbeitungsprogrammfunktionalitätserweiterung! 2. Mehr");
}

// A word wider than its line is cut between two characters: at every width,
// no line begins with a mark that belongs at the end of the one before. The
// texts have no full stop that a line could break before inside a line.
void tst_InsertNLine::cutWordsKeepTheirPunctuation()
{
    QFETCH(QString, text);

    for (int w = 40; w <= 400; ++w) {
        const QString result = broken(text, w);
        QVERIFY(onlyLineFeedsInserted(text, result));
        for (const QString &line : result.split(QLatin1Char('\n')))
            QVERIFY2(line.isEmpty() || !closingMark(line.at(0)),
                     qPrintable(QStringLiteral("%1 px: \"%2\"")
                                    .arg(w)
                                    .arg(QString(result).replace(QLatin1Char('\n'), "|"))));
    }
}

QTEST_MAIN(tst_InsertNLine)
#include "tst_insertnline.moc"
