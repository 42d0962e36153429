/*
 * Checks the strconv conversions between wide strings and UTF-8, and its bounded copy and append,
 * against tables of literal inputs and results. The data functions fill the tables, and the
 * function of the same name without _data runs once per row. The bounded tests hand over a size
 * smaller than the real buffer and then look at guard elements behind it, so a write past the
 * stated size shows. Sizes count the terminator, while returned lengths leave it out.
 */
#include "strconv.h"

#include <QtTest>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring repeat(const std::wstring &s, int n)
{
    std::wstring out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The type of the literal picks the overload: "x" converts to QByteArray and L"x" to std::wstring,
// so a data row can use either without a cast.
QByteArray repeat(const QByteArray &s, int n)
{
    return s.repeated(n);
}

// Guard bytes after the buffer, to see a write past its end.
constexpr unsigned char kGuard = 0xA5;
// Counted in elements of the buffer under test: 16 bytes behind a char buffer, 16 wide characters
// behind a wchar_t one.
constexpr std::size_t kGuardCount = 16;

} // namespace

// QTest keeps column values by metatype, so addColumn and QFETCH of std::wstring do not compile
// without this. It has to stand outside the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(std::wstring)

class tst_strconv : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void wideToUtf8Bounded_data();
    void wideToUtf8Bounded();
    void utf8ToWideBounded_data();
    void utf8ToWideBounded();
    void invalidCodePoints_data();
    void invalidCodePoints();
    void invalidUtf8_data();
    void invalidUtf8();
    void copyAndAppend_data();
    void copyAndAppend();
};

void tst_strconv::roundTrip_data()
{
    QTest::addColumn<std::wstring>("wide");
    QTest::addColumn<QByteArray>("utf8");

    QTest::newRow("empty") << std::wstring() << QByteArray();
    QTest::newRow("ascii") << std::wstring(L"/Applications/Suite")
                           << QByteArray("/Applications/Suite");
    // Eight wide characters become 11 bytes, as three of them take two bytes each. A byte count
    // and a character count cannot be confused here unnoticed.
    QTest::newRow("latin") << std::wstring(L"D\u00e9mo \u00a9 \u00fc")
                           << QByteArray("D\xc3\xa9mo \xc2\xa9 \xc3\xbc");
    QTest::newRow("greek and cjk")
        << std::wstring(L"\u03a9 \u4e2d") << QByteArray("\xce\xa9 \xe4\xb8\xad");
    // One wide element, four bytes of UTF-8. The literal is split before the b because b is a hex
    // digit and "\x80b" would be read as a single escape.
    QTest::newRow("outside the BMP") << std::wstring(L"a\U0001F600b")
                                     << QByteArray("a\xf0\x9f\x98\x80"
                                                   "b");
    // U+FFFD is also what bad input turns into. Here it is real input and has to come through
    // unchanged, in three bytes.
    QTest::newRow("highest code point")
        << std::wstring(L"\U0010FFFF\uFFFD") << QByteArray("\xf4\x8f\xbf\xbf\xef\xbf\xbd");
}

void tst_strconv::roundTrip()
{
    QFETCH(std::wstring, wide);
    QFETCH(QByteArray, utf8);

    char sz[strconv::kBufferSize];
    // The result is the number of bytes written without the terminator, so the "empty" row expects
    // 0.
    QCOMPARE(strconv::wideToUtf8(wide.c_str(), sz, sizeof sz), std::size_t(utf8.size()));
    QCOMPARE(QByteArray(sz), utf8);
    QCOMPARE(QByteArray::fromStdString(strconv::wideToUtf8(wide.c_str())), utf8);

    wchar_t szw[strconv::kBufferSize];
    // The size is a number of wide characters. sizeof szw would be a byte count, larger than the
    // array has elements.
    QCOMPARE(strconv::utf8ToWide(utf8.constData(), szw, strconv::kBufferSize), wide.size());
    QVERIFY(std::wstring(szw) == wide);
    // This overload takes the length in bytes and returns a string, so no buffer size limits it.
    QVERIFY(strconv::utf8ToWide(utf8.constData(), std::size_t(utf8.size())) == wide);

    QCOMPARE(strconv::toQString(wide.c_str()), QString::fromUtf8(utf8));
}

void tst_strconv::wideToUtf8Bounded_data()
{
    QTest::addColumn<std::wstring>("wide");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray e("\xc3\xa9");
    const QByteArray zh("\xe4\xb8\xad");
    const QByteArray smile("\xf0\x9f\x98\x80");
    // 511 bytes are left beside the terminator. 255 characters take 510, and the last byte stays
    // unused because half a character must not be written.
    QTest::newRow("300 x e-acute: 255 fit in 511 bytes")
        << repeat(L"\u00e9", 300) << 512 << repeat(e, 255);
    // 1 + 255 * 2 = 511, so the leading a shifts the cut to fill the buffer to its last byte.
    QTest::newRow("one byte more fits exactly")
        << L"a" + repeat(L"\u00e9", 300) << 512 << "a" + repeat(e, 255);
    QTest::newRow("600 ascii") << repeat(L"x", 600) << 512 << repeat("x", 511);
    QTest::newRow("three-byte characters") << repeat(L"\u4e2d", 200) << 512 << repeat(zh, 170);
    // 127 * 4 = 508 leaves three bytes, too few for a fourth-byte character; in the row above, 170
    // * 3 = 510 leaves one.
    QTest::newRow("four-byte characters")
        << repeat(L"\U0001F600", 200) << 512 << repeat(smile, 127);
    // Five usable bytes hold one three-byte character; the two left over cannot take the second.
    QTest::newRow("small buffer") << std::wstring(L"\u4e2d\u4e2d") << 6 << zh;
    QTest::newRow("nothing fits") << std::wstring(L"\u00e9") << 2 << QByteArray();
    QTest::newRow("only the terminator") << std::wstring(L"abc") << 1 << QByteArray();
}

void tst_strconv::wideToUtf8Bounded()
{
    QFETCH(std::wstring, wide);
    QFETCH(int, size);
    QFETCH(QByteArray, expected);

    // The guards lie inside the vector, so a write just past size lands in memory the test owns
    // and can be read back below.
    std::vector<char> buffer(std::size_t(size) + kGuardCount, char(kGuard));
    const std::size_t n = strconv::wideToUtf8(wide.c_str(), buffer.data(), std::size_t(size));
    QCOMPARE(n, std::size_t(expected.size()));
    // The fill is not zero, so the text ends in the right place only if the conversion wrote its
    // own terminator.
    QCOMPARE(QByteArray(buffer.data()), expected);
    for (std::size_t i = std::size_t(size); i < buffer.size(); ++i)
        QCOMPARE(static_cast<unsigned char>(buffer[i]), kGuard);
}

void tst_strconv::utf8ToWideBounded_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<int>("size");
    QTest::addColumn<std::wstring>("expected");

    QTest::newRow("600 ascii") << repeat("x", 600) << 512 << repeat(L"x", 511);
    // Room is counted in wide characters here: 1200 bytes of input give 600 characters, of which
    // 511 fit beside the terminator.
    QTest::newRow("600 e-acute") << repeat("\xc3\xa9", 600) << 512 << repeat(L"\u00e9", 511);
    QTest::newRow("300 e-acute fit") << repeat("\xc3\xa9", 300) << 512 << repeat(L"\u00e9", 300);
    QTest::newRow("small buffer") << QByteArray("\xce\xa9\xe4\xb8\xad!") << 3
                                  << std::wstring(L"\u03a9\u4e2d");
    QTest::newRow("only the terminator") << QByteArray("abc") << 1 << std::wstring();
}

void tst_strconv::utf8ToWideBounded()
{
    QFETCH(QByteArray, utf8);
    QFETCH(int, size);
    QFETCH(std::wstring, expected);

    std::vector<wchar_t> buffer(std::size_t(size) + kGuardCount, wchar_t(kGuard));
    const std::size_t n = strconv::utf8ToWide(utf8.constData(), buffer.data(), std::size_t(size));
    QCOMPARE(n, expected.size());
    QVERIFY(std::wstring(buffer.data()) == expected);
    for (std::size_t i = std::size_t(size); i < buffer.size(); ++i)
        QCOMPARE(buffer[i], wchar_t(kGuard));
}

void tst_strconv::invalidCodePoints_data()
{
    QTest::addColumn<std::wstring>("wide");
    QTest::addColumn<QByteArray>("utf8");

    const QByteArray fffd("\xef\xbf\xbd");
    // A wchar_t can hold values that are no code point. One such element becomes one U+FFFD, and
    // the letters around it stay.
    QTest::newRow("high surrogate")
        << std::wstring{L'a', wchar_t(0xD800), L'b'} << "a" + fffd + "b";
    QTest::newRow("low surrogate") << std::wstring{wchar_t(0xDFFF)} << fffd;
    QTest::newRow("above U+10FFFF") << std::wstring{wchar_t(0x110000)} << fffd;
    // The z behind the bad value shows that the conversion goes on after a replacement.
    QTest::newRow("negative") << std::wstring{wchar_t(-1), L'z'} << fffd + "z";
}

void tst_strconv::invalidCodePoints()
{
    QFETCH(std::wstring, wide);
    QFETCH(QByteArray, utf8);

    char sz[strconv::kBufferSize];
    strconv::wideToUtf8(wide.c_str(), sz, sizeof sz);
    QCOMPARE(QByteArray(sz), utf8);
    QCOMPARE(QByteArray::fromStdString(strconv::wideToUtf8(wide.c_str())), utf8);
}

void tst_strconv::invalidUtf8_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<std::wstring>("wide");

    const wchar_t r = 0xFFFD;
    QTest::newRow("lone continuation") << QByteArray("a\x80z") << std::wstring{L'a', r, L'z'};
    // The first two bytes of a three-byte character: each byte that belongs to no whole character
    // gives its own U+FFFD, hence two.
    QTest::newRow("cut at the end") << QByteArray("a\xe4\xb8") << std::wstring{L'a', r, r};
    // Only the lead byte is replaced; the bracket after it is not swallowed as if it were a
    // continuation.
    QTest::newRow("lead without continuation") << QByteArray("\xc3(") << std::wstring{r, L'('};
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << std::wstring{r, r};
    // These bytes would decode to U+D800, and those of the next row to U+110000. Neither is a
    // valid character, so the count follows the bytes: three and four.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << std::wstring{r, r, r};
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << std::wstring{r, r, r, r};
    QTest::newRow("never valid bytes") << QByteArray("\xff\xfe") << std::wstring{r, r};
}

void tst_strconv::invalidUtf8()
{
    QFETCH(QByteArray, utf8);
    QFETCH(std::wstring, wide);

    wchar_t szw[strconv::kBufferSize];
    QCOMPARE(strconv::utf8ToWide(utf8.constData(), szw, strconv::kBufferSize), wide.size());
    QVERIFY(std::wstring(szw) == wide);
    QVERIFY(strconv::utf8ToWide(utf8.constData(), std::size_t(utf8.size())) == wide);
}

void tst_strconv::copyAndAppend_data()
{
    QTest::addColumn<bool>("append");
    QTest::addColumn<std::wstring>("initial");
    QTest::addColumn<std::wstring>("src");
    QTest::addColumn<int>("size");
    QTest::addColumn<std::wstring>("expected");

    QTest::newRow("copy fits") << false << std::wstring(L"old text")
                               << std::wstring(L"\u00e9t\u00e9") << 8
                               << std::wstring(L"\u00e9t\u00e9");
    QTest::newRow("copy cut") << false << std::wstring() << std::wstring(L"abcdef") << 4
                              << std::wstring(L"abc");
    QTest::newRow("copy 600 into 512")
        << false << std::wstring() << repeat(L"\u4e2d", 600) << 512 << repeat(L"\u4e2d", 511);
    QTest::newRow("append fits") << true << std::wstring(L"/Suite")
                                 << std::wstring(L"/images/a.png") << 512
                                 << std::wstring(L"/Suite/images/a.png");
    // 500 + 11 = 511: the buffer takes "/ProductCon" and the terminator.
    QTest::newRow("append cut") << true << repeat(L"d", 500) << std::wstring(L"/ProductConfig.xml")
                                << 512 << repeat(L"d", 500) + L"/ProductCon";
    QTest::newRow("append to full")
        << true << std::wstring(L"abc") << std::wstring(L"xyz") << 4 << std::wstring(L"abc");
    QTest::newRow("size one") << false << std::wstring() << std::wstring(L"abc") << 1
                              << std::wstring();
}

void tst_strconv::copyAndAppend()
{
    QFETCH(bool, append);
    QFETCH(std::wstring, initial);
    QFETCH(std::wstring, src);
    QFETCH(int, size);
    QFETCH(std::wstring, expected);

    std::vector<wchar_t> buffer(std::size_t(size) + kGuardCount, wchar_t(kGuard));
    // wcsncpy writes no terminator when the initial text fills the size, as "old text" does with
    // its 8 characters in 8, so the next line sets one. appendWide needs it to find the end of the
    // text.
    std::wcsncpy(buffer.data(), initial.c_str(), std::size_t(size));
    buffer[std::size_t(size) - 1] = 0;
    // Both return the length of the whole text now in the buffer, not of the part added: "append
    // to full" adds nothing and still gives 3.
    const std::size_t n = append
                              ? strconv::appendWide(buffer.data(), std::size_t(size), src.c_str())
                              : strconv::copyWide(buffer.data(), std::size_t(size), src.c_str());
    QCOMPARE(n, expected.size());
    QVERIFY(std::wstring(buffer.data()) == expected);
    for (std::size_t i = std::size_t(size); i < buffer.size(); ++i)
        QCOMPARE(buffer[i], wchar_t(kGuard));
}

QTEST_APPLESS_MAIN(tst_strconv)
#include "tst_strconv.moc"
