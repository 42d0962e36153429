/*
 * Checks the five functions of the Log library: reading values from an XML configuration file by
 * key, and storing and fetching the application path. The value tests write a file into a shared
 * temporary folder, open it with ConfigFileInit(), read through ConfigGetStrPtr() and end with
 * ConfigFileDestroy(); what the getter returned is copied or compared before the next call on the
 * same handle. The path tests go through SetAppPath() and then GetAppPath(), with guard elements
 * behind the buffer. On Linux two more tests look at the built library itself: which symbols it
 * exports, and which ones the launcher binds to when it starts.
 */
#include "Log.h"
#include "TestPaths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <string>
#include <sys/stat.h>
#include <vector>

// Lets std::wstring be a test data column, which QTest stores by its meta type.
Q_DECLARE_METATYPE(std::wstring)

namespace {

// How the configuration file is made for a row.
enum class Kind
{
    File,
    Missing,
    Directory,
    Fifo
};

// The result owns the characters. In a call such as ConfigFileInit(toWide(path).c_str()) the
// pointer is good until that full expression ends and no longer.
std::wstring toWide(const QString &s)
{
    return s.toStdWString();
}

// Reads up to the terminator and copies, so the result outlives the buffer that p points into.
QString fromWide(const wchar_t *p)
{
    return QString::fromWCharArray(p);
}

// The body becomes the content of the root element, so an element at its top level is a direct
// child of the root, which is where keys are looked up.
QByteArray xml(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductConfig>" + body +
           "</ProductConfig>\n";
}

// Writes a byte order mark and then two bytes per QChar. U+00E9 comes out as E9 00 in little
// endian and as 00 E9 in big endian; a character beyond U+FFFF would go out as its two surrogates.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out(bigEndian ? "\xfe\xff" : "\xff\xfe");
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xff);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// A well-formed file of exactly `size` bytes whose Title is "padded".
QByteArray paddedTo(int size)
{
    // The head takes 28 bytes and the tail 7, so size must be at least 35. For 1048576 bytes the
    // comment is filled with 1048541 times 'x', a letter that cannot end the comment early.
    const QByteArray head = "<R><Title>padded</Title><!--";
    const QByteArray tail = "--></R>";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

// Kept in sorted order: the tests that use it sort the names they gather and compare the two lists
// element by element.
const QStringList kInterface = {QStringLiteral("ConfigFileDestroy"),
                                QStringLiteral("ConfigFileInit"), QStringLiteral("ConfigGetStrPtr"),
                                QStringLiteral("GetAppPath"), QStringLiteral("SetAppPath")};

} // namespace

class tst_Log : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void nullArguments();
    void pointerHoldsUntilNextCall();
    void appPathRoundTrip_data();
    void appPathRoundTrip();
#ifdef __linux__
    void exportsExactlyTheInterface();
    void launcherTakesTheInterfaceFromLogBesideIt();
#endif

private:
    // Shared by the tests and removed with its contents at the end. values() gives each row a
    // subfolder named after its tag; the other tests use file names of their own.
    QTemporaryDir m_dir;
};

// Each row names how the file is made, its folder, its bytes, the key asked for and the value
// expected. An empty expected value covers both a key without text and a file that cannot be used,
// since the getter returns an empty string in either case.
void tst_Log::values_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Passed as a plain int, matching the column, so that Kind needs no meta type; values() casts
    // it back.
    const int file = int(Kind::File);
    const QString suite = QStringLiteral("suite");
    QTest::newRow("plain value") << file << suite
                                 << xml("<HomePage>https://www.example.com/suite/</HomePage>")
                                 << "HomePage"
                                 << "https://www.example.com/suite/";
    QTest::newRow("root of any name, no declaration")
        << file << suite << QByteArray("<Other><Title>T</Title></Other>") << "Title"
        << "T";
    QTest::newRow("missing key") << file << suite << xml("<Title>T</Title>") << "HomePage"
                                 << "";
    QTest::newRow("empty element") << file << suite << xml("<AID></AID><Order/>") << "AID"
                                   << "";
    QTest::newRow("self-closing element") << file << suite << xml("<AID></AID><Order/>") << "Order"
                                          << "";
    QTest::newRow("case matters") << file << suite << xml("<title>lower</title>") << "Title"
                                  << "";
    // The nested Title must not be found: the lookup stops at the root's children and does not go
    // down into Group.
    QTest::newRow("only children of the root")
        << file << suite << xml("<Group><Title>nested</Title></Group>") << "Title"
        << "";
    QTest::newRow("entities") << file << suite
                              << xml("<RegnowURL>a?b=1&amp;c=%s &lt;&gt;&quot;&apos; &#169; "
                                     "&#x4E2D;</RegnowURL>")
                              << "RegnowURL"
                              << QString::fromUtf8("a?b=1&c=%s <>\"' \xc2\xa9 \xe4\xb8\xad");
    // Inside CDATA nothing is decoded, so &amp; stays five characters instead of becoming one.
    QTest::newRow("CDATA") << file << suite << xml("<Title><![CDATA[<b>&amp;</b>]]></Title>")
                           << "Title"
                           << "<b>&amp;</b>";
    // The element's text reaches the parser in three pieces, two around the comment and one in
    // CDATA. They must be joined in order, with the comment left out.
    QTest::newRow("text around comment and CDATA")
        << file << suite << xml("<Title>one <!-- no -->two<![CDATA[ three]]></Title>") << "Title"
        << "one two three";
    QTest::newRow("attributes ignored")
        << file << suite << xml("<Title lang=\"fr\">v</Title>") << "Title"
        << "v";
    QTest::newRow("non-ASCII UTF-8")
        << file << suite
        << xml("<Title>D\xc3\xa9mo \xce\xa9 \xe4\xb8\xad \xc3\xbc \xc2\xa9</Title>") << "Title"
        << QString::fromUtf8("D\xc3\xa9mo \xce\xa9 \xe4\xb8\xad \xc3\xbc \xc2\xa9");
    QTest::newRow("repeated key: first counts")
        << file << suite << xml("<Title>first</Title><Title>second</Title>") << "Title"
        << "first";
    QTest::newRow("white space kept")
        << file << suite << xml("<Title>  two  spaces\n\tand a tab </Title>") << "Title"
        << "  two  spaces\n\tand a tab ";
    QTest::newRow("only white space") << file << suite << xml("<Title>   </Title>") << "Title"
                                      << "   ";
    QTest::newRow("long value handed over whole")
        << file << suite << xml("<DVDDescription>" + QByteArray(2000, 'w') + "</DVDDescription>")
        << "DVDDescription" << QString(2000, QLatin1Char('w'));
    // Title is complete before the error comes, yet it must not be handed out: one fault anywhere
    // makes the whole file count as empty.
    QTest::newRow("not well formed")
        << file << suite << QByteArray("<R><Title>v</Title><Open></R>") << "Title"
        << "";
    QTest::newRow("root never closed")
        << file << suite << QByteArray("<R><Title>v</Title>") << "Title"
        << "";
    QTest::newRow("empty file") << file << suite << QByteArray() << "Title"
                                << "";
    // The length is given because the first byte is NUL; without it the array would end there and
    // the row would repeat the empty file.
    QTest::newRow("binary garbage")
        << file << suite << QByteArray("\x00\xff\x01<\xfe", 5) << "Title"
        << "";
    // This row and the next pin the size limit: 1048576 bytes are still read, one byte more and
    // the file gives no value.
    QTest::newRow("exactly 1 MiB") << file << suite << paddedTo(1024 * 1024) << "Title"
                                   << "padded";
    QTest::newRow("over 1 MiB") << file << suite << paddedTo(1024 * 1024 + 1) << "Title"
                                << "";
    const QString demo = QString::fromUtf8("D\xc3\xa9mo \xce\xa9");
    const QString utf16Doc =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><R><Title>" + demo + "</Title></R>";
    QTest::newRow("UTF-16 LE with BOM")
        << file << suite << utf16(utf16Doc, false) << "Title" << demo;
    QTest::newRow("UTF-16 BE with BOM")
        << file << suite << utf16(utf16Doc, true) << "Title" << demo;
    // The byte E9 alone is not valid UTF-8, so the value comes out right only if the declared
    // encoding is followed.
    QTest::newRow("Latin-1 declared")
        << file << suite
        << QByteArray(
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><Title>D\xe9mo</Title></R>")
        << "Title" << QString::fromUtf8("D\xc3\xa9mo");
    QTest::newRow("non-ASCII folder")
        << file << QString::fromUtf8("Su\xc3\xaft\xc3\xa9 \xe4\xb8\xad")
        << xml("<Title>found</Title>") << "Title"
        << "found";
    QTest::newRow("missing file") << int(Kind::Missing) << suite << QByteArray() << "Title"
                                  << "";
    QTest::newRow("directory in place of the file")
        << int(Kind::Directory) << suite << QByteArray() << "Title"
        << "";
    // Opening a FIFO for reading normally blocks until a writer comes, and none comes here, so a
    // reader that opens it like a file would hang the test.
    QTest::newRow("FIFO in place of the file")
        << int(Kind::Fifo) << suite << QByteArray() << "Title"
        << "";
}

void tst_Log::values()
{
    QFETCH(int, kind);
    QFETCH(QString, folder);
    QFETCH(QByteArray, contents);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QVERIFY(m_dir.isValid());
    // The row's tag becomes a folder name, so tags must be unique and hold no slash.
    const QString dir = m_dir.filePath(QString::fromUtf8(QTest::currentDataTag()) + "/" + folder);
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + "/ProductConfig.xml";
    switch (Kind(kind)) {
    case Kind::File: {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file object is destroyed at the end of this case, which flushes and closes it before
        // ConfigFileInit() reads the path.
        QCOMPARE(f.write(contents), qint64(contents.size()));
        break;
    }
    case Kind::Missing:
        break;
    case Kind::Directory:
        QVERIFY(QDir().mkpath(path));
        break;
    case Kind::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    }

    // The handle is deliberately not checked. Whatever comes back for a missing or unusable file
    // is passed on, and the getter must still return a valid pointer to an empty string.
    void *config = ConfigFileInit(toWide(path).c_str());
    const wchar_t *value = ConfigGetStrPtr(config, toWide(key).c_str());
    QVERIFY(value != nullptr);
    // Copied before the handle is destroyed, as the value is only promised to last until then.
    const QString actual = fromWide(value);
    ConfigFileDestroy(config);
    QCOMPARE(actual, expected);
}

// Null arguments must be harmless: a null handle, path or key gives an empty string and never a
// null pointer, so that callers can read the result without a check.
void tst_Log::nullArguments()
{
    const wchar_t *value = ConfigGetStrPtr(nullptr, L"Title");
    QVERIFY(value != nullptr);
    QCOMPARE(value[0], L'\0');
    ConfigFileDestroy(nullptr);

    void *config = ConfigFileInit(nullptr);
    value = ConfigGetStrPtr(config, L"Title");
    QVERIFY(value != nullptr);
    QCOMPARE(value[0], L'\0');
    ConfigFileDestroy(config);

    const QString path = m_dir.filePath("null-key.xml");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml("<Title>T</Title>"));
    f.close();
    config = ConfigFileInit(toWide(path).c_str());
    // The cast gives both list entries the same type; a bare nullptr beside L"" would leave the
    // loop's list without one to deduce. An empty key is treated like a null one.
    for (const wchar_t *key : {static_cast<const wchar_t *>(nullptr), L""}) {
        value = ConfigGetStrPtr(config, key);
        QVERIFY(value != nullptr);
        QCOMPARE(value[0], L'\0');
    }
    ConfigFileDestroy(config);

    // With a null buffer or a negative limit GetAppPath() returns 0, and in the second case it
    // must not write even a terminator: the first guard element stays 'g'.
    wchar_t guard[4] = {L'g', L'g', L'g', L'g'};
    QCOMPARE(GetAppPath(nullptr, 511), 0);
    QCOMPARE(GetAppPath(guard, -1), 0);
    QCOMPARE(guard[0], L'g');
}

// A returned pointer must stay readable until the next call on the same handle, however much other
// memory is used in between, and each later call must still give the right value.
void tst_Log::pointerHoldsUntilNextCall()
{
    const QString path = m_dir.filePath("held.xml");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray longValue(3000, 'L');
    f.write(xml("<A>" + longValue + "</A><B>short</B>"));
    f.close();

    void *config = ConfigFileInit(toWide(path).c_str());
    const wchar_t *a = ConfigGetStrPtr(config, L"A");
    // Churn the heap: the value must not live in memory that was handed back.
    std::vector<std::vector<char>> churn;
    // Takes 64 blocks of 4096 to 4159 bytes filled with '#'. If the value's memory had been freed,
    // one of them would likely land on it and overwrite the text.
    for (int i = 0; i < 64; ++i)
        churn.emplace_back(std::size_t(4096 + i), char('#'));
    churn.clear();
    QCOMPARE(fromWide(a), QString::fromLatin1(longValue));

    // From here on the pointer a is not read again, since this call may reuse its memory; A is
    // asked for anew below.
    const wchar_t *b = ConfigGetStrPtr(config, L"B");
    QCOMPARE(fromWide(b), QStringLiteral("short"));
    QCOMPARE(fromWide(ConfigGetStrPtr(config, L"A")), QString::fromLatin1(longValue));
    QCOMPARE(fromWide(ConfigGetStrPtr(config, L"Missing")), QString());
    ConfigFileDestroy(config);
}

void tst_Log::appPathRoundTrip_data()
{
    QTest::addColumn<std::wstring>("path");
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<std::wstring>("expected");

    QTest::newRow("plain") << std::wstring(L"/Applications/Suite") << 511
                           << std::wstring(L"/Applications/Suite");
    QTest::newRow("non-ASCII") << std::wstring(L"/home/\u00fc/D\u00e9mo \u03a9 \u4e2d") << 511
                               << std::wstring(L"/home/\u00fc/D\u00e9mo \u03a9 \u4e2d");
    QTest::newRow("empty") << std::wstring() << 511 << std::wstring();
    // The limit counts characters without the terminator: of 600 characters 511 are kept. Each is
    // two bytes in UTF-8, so a limit counted in bytes would keep too few.
    QTest::newRow("600 characters keep 511")
        << std::wstring(600, L'\u00e9') << 511 << std::wstring(511, L'\u00e9');
    QTest::newRow("cut at nMaxChars") << std::wstring(L"/abc/def") << 4 << std::wstring(L"/abc");
    QTest::newRow("nMaxChars 0") << std::wstring(L"/abc") << 0 << std::wstring();
}

// Stores the path, reads it back with the row's limit and checks that nothing is written behind
// the terminator.
void tst_Log::appPathRoundTrip()
{
    QFETCH(std::wstring, path);
    QFETCH(int, maxChars);
    QFETCH(std::wstring, expected);

    SetAppPath(path.c_str());
    // Room for nMaxChars and the terminator, then guard elements.
    std::vector<wchar_t> buffer(std::size_t(maxChars) + 1 + 8, L'g');
    GetAppPath(buffer.data(), maxChars);
    // Built from the pointer alone, the string ends at the terminator GetAppPath() wrote, so this
    // checks its place as well as the text.
    QVERIFY(std::wstring(buffer.data()) == expected);
    // With a limit of 4 the buffer has 13 elements: 0 to 3 for text, 4 for the terminator, and 5
    // to 12 must still hold the guard.
    for (std::size_t i = std::size_t(maxChars) + 1; i < buffer.size(); ++i)
        QCOMPARE(buffer[i], L'g');
}

#ifdef __linux__
void tst_Log::exportsExactlyTheInterface()
{
    // Any library built to the five functions of Log.h must be able to stand in.
    QProcess nm;
    // Lists the dynamic symbols the library defines, leaving out those it takes from others.
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(LOG_PATH)});
    QVERIFY(nm.waitForFinished(30000));
    QCOMPARE(nm.exitCode(), 0);
    QStringList exported;
    const QList<QByteArray> lines = nm.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A defined symbol is printed as address, type and name. The empty piece after the last
        // newline gives a single field and is passed over.
        if (fields.size() == 3)
            exported << QString::fromLatin1(fields[2]);
    }
    exported.sort();
    QCOMPARE(exported, kInterface);
}

void tst_Log::launcherTakesTheInterfaceFromLogBesideIt()
{
    // The launcher as a user starts it, but with a decoy Log.so first on
    // LD_LIBRARY_PATH, every symbol bound at start and the loader saying
    // what it does.
    const QString decoyDir = QFileInfo(QStringLiteral(DECOY_LOG_PATH)).absolutePath();
    const QString trace = m_dir.filePath(QStringLiteral("ld-debug"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), decoyDir);
    // With lazy binding the loader would report a function only at its first call, and one not
    // called at startup would be missing from the trace.
    env.insert(QStringLiteral("LD_BIND_NOW"), QStringLiteral("1"));
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files,bindings"));
    env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), trace);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess launcher;
    launcher.setProcessEnvironment(env);
    launcher.setWorkingDirectory(m_dir.path());
    launcher.start(QStringLiteral(LAUNCHER_PATH), QStringList());
    QVERIFY(launcher.waitForStarted());
    // The loader appends a dot and the process id to the name in LD_DEBUG_OUTPUT, so the file's
    // name is known only after the start.
    const QString traceFile = trace + QLatin1Char('.') + QString::number(launcher.processId());

    // Once the loader hands over to main(), every library is loaded and bound.
    QByteArray log;
    QElapsedTimer timer;
    timer.start();
    // Ends when the trace shows the hand-over, when the launcher has ended or after 60 seconds.
    // The file is read whole each time, as it grows between rounds.
    while (!log.contains("transferring control: ") && launcher.state() == QProcess::Running &&
           timer.elapsed() < 60000) {
        // Serves as a pause of at most 50 ms that is cut short if the launcher ends.
        launcher.waitForFinished(50);
        QFile file(traceFile);
        if (file.open(QIODevice::ReadOnly))
            log = file.readAll();
    }
    // Taken before the kill, after which the launcher has ended in every case.
    const bool ended = launcher.state() != QProcess::Running;
    launcher.kill();
    launcher.waitForFinished();
    QFile file(traceFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    log = file.readAll();
    const QByteArray stdErr = launcher.readAllStandardError();

    const QByteArray real =
        QFile::encodeName(QFileInfo(QStringLiteral(LOG_PATH)).absoluteFilePath());
    // Checked before the early end below: a loaded decoy ends the launcher too, and this message
    // names the cause.
    QVERIFY2(!log.contains(QFile::encodeName(QStringLiteral(DECOY_LOG_PATH))),
             "the decoy Log.so was loaded");
    QVERIFY2(!ended, stdErr.constData());
    QVERIFY(log.contains("transferring control: "));
    QVERIFY(log.contains("calling init: " + real + '\n'));

    // What the launcher takes from Log.so: the five functions and nothing else.
    QStringList taken;
    const QList<QByteArray> lines = log.split('\n');
    // A binding line names the file that needs the symbol, the file that provides it, and the
    // symbol between a backquote and a quote. Only lines from the launcher to the real Log.so are
    // wanted.
    const QByteArray from = "binding file " + QFile::encodeName(QStringLiteral(LAUNCHER_PATH)) +
                            " [0] to " + real + " [0]: normal symbol `";
    for (const QByteArray &line : lines) {
        const auto at = line.indexOf(from);
        if (at < 0)
            continue;
        const QByteArray rest = line.mid(at + from.size());
        taken << QString::fromLatin1(rest.left(rest.indexOf('\'')));
    }
    taken.sort();
    // The loader can report one symbol more than once, so repeats are dropped before the
    // comparison with the five names.
    taken.removeDuplicates();
    QCOMPARE(taken, kInterface);
}
#endif

// No widgets are made in this process, so a core application is enough; the launcher runs as a
// process of its own.
QTEST_GUILESS_MAIN(tst_Log)
#include "tst_log.moc"
