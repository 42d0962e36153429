// Description line breaking fed arbitrary text, widths and fonts: the scan
// must end (libFuzzer's -timeout catches a hang), it may only insert line
// feeds before the first U+0000, where the scan stops, so that nothing is lost
// or reordered, and every line fits as drawn unless nothing on it can move:
// one character, or an item's number with the character after it, with the
// characters after it that may not begin a line.
//
// Input: two bytes of width (signed, little-endian), one byte choosing the
// font and how the rest is read (UTF-8, or raw UTF-16 code units), the text.

#include "DescriptionLines.h"
#include "FuzzSupport.h"
#include "Log.h"
#include "MainWindow.h"
#include "strconv.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QTextBoundaryFinder>

#include <cstdint>

namespace {

// The font of the window's description label.
QFont *g_descriptionFont = nullptr;

QFont fontFor(unsigned choice)
{
    switch (choice & 3u) {
    case 0:
        return *g_descriptionFont;
    case 1: {
        QFont huge(QStringLiteral("Verdana"));
        huge.setPixelSize(400);
        return huge;
    }
    case 2: {
        QFont tiny(QStringLiteral("Arial"));
        tiny.setPixelSize(1);
        return tiny;
    }
    default:
        return QFont();
    }
}

// Whether result is text with only line feeds inserted before its first U+0000,
// and the rest, from that U+0000 on, unchanged.
bool onlyLineFeedsInserted(const QString &text, const QString &result)
{
    const auto textEnd = text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0));
    const auto resultEnd = result.indexOf(QChar(0)) < 0 ? result.size() : result.indexOf(QChar(0));
    if (text.mid(textEnd) != result.mid(resultEnd))
        return false;
    int t = 0;
    for (int r = 0; r < resultEnd; ++r) {
        if (t < textEnd && result.at(r) == text.at(t))
            ++t;
        else if (result.at(r) != QLatin1Char('\n'))
            return false;
    }
    return t == textEnd;
}

// Whether line holds at most one character (grapheme cluster), after an
// item's number, and after it only characters that may not begin a line.
bool unbreakable(const QString &line)
{
    const int from = isDescriptionItemStart(line) ? 2 : 0;
    const QString rest = line.mid(from);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest);
    if (graphemes.toNextBoundary() < 0)
        return true;
    for (qsizetype k = graphemes.toNextBoundary(); k > 0 && k < rest.size();
         k = graphemes.toNextBoundary()) {
        if (mayBeginDescriptionLine(line, from + int(k)))
            return false;
    }
    return true;
}

// Every line of result, up to its first U+0000, fits in w as drawn in font.
bool linesFit(const QString &result, const QFont &font, int w)
{
    const auto end = result.indexOf(QChar(0)) < 0 ? result.size() : result.indexOf(QChar(0));
    const QFontMetrics metrics(font);
    for (const QString &line : result.left(end).split(QLatin1Char('\n'))) {
        if (!unbreakable(line) && descriptionLineWidth(metrics, line) > w)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_insertnline";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    // An empty suite folder: the window is only needed for its label's font.
    const std::string suite = fuzz::makeTempDir("fuzz_insertnline");
    wchar_t wide[strconv::kBufferSize];
    strconv::utf8ToWide(suite.c_str(), wide, strconv::kBufferSize);
    SetAppPath(wide);
    g_descriptionFont = new QFont(MainWindow(nullptr).label_des->font());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int w = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    const unsigned mode = data[2];
    data += 3;
    size -= 3;

    QString text;
    if (mode & 4u) {
        text.resize(static_cast<int>(size / 2));
        for (int i = 0; i < text.size(); ++i)
            text[i] = QChar(static_cast<ushort>(data[2 * i] | (data[2 * i + 1] << 8)));
    } else {
        text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
    }

    QString result = text;
    const QFont font = fontFor(mode);
    breakDescriptionLines(result, font, w);
    FUZZ_CHECK(onlyLineFeedsInserted(text, result),
               "breakDescriptionLines changed more than line feeds");
    FUZZ_CHECK(linesFit(result, font, w), "breakDescriptionLines left a line wider than w");
    return 0;
}
