// Runs the built suite-open against bundles, files and web addresses made by
// the test, with a recording xdg-open first on the search path.

#include "TestFiles.h"
#include "TestPaths.h"
#include "TestProcess.h"
#include "TestWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif
#include <QtTest>

#include <plist/plist.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Records its arguments, each followed by a NUL byte; with FAKE_XDG_SLEEP,
// also its pid and stdin, then runs that many seconds, as a browser in the
// foreground; exits with FAKE_XDG_STATUS. The file exists (maybe empty) once
// it has run. With FAKE_XDG_ANSWER, before those seconds it waits to be
// asked (RECORD.ask made) and answers (RECORD.answer), to show that it runs.
const char kFakeXdgOpen[] = R"sh(#!/bin/sh
for a in "$@"; do printf '%s\0' "$a"; done >> "$FAKE_XDG_RECORD"
if [ -n "$FAKE_XDG_SLEEP" ]; then
  printf '%s\0' "$$" "$(readlink /proc/$$/fd/0)" > "$FAKE_XDG_RECORD.pid"
  if [ -n "$FAKE_XDG_ANSWER" ]; then
    i=0
    while [ ! -e "$FAKE_XDG_RECORD.ask" ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done
    [ -e "$FAKE_XDG_RECORD.ask" ] && : > "$FAKE_XDG_RECORD.answer"
  fi
  sleep "$FAKE_XDG_SLEEP"
fi
exit "${FAKE_XDG_STATUS:-0}"
)sh";

// A bundle executable: records pid, the path it was run as, its argument
// count and its stdin, then lives on for a while as the same process: it
// waits to be asked (RECORD.ask made), answers (RECORD.answer), and sleeps.
// What it might write goes to a file of its own, never into the opener's
// output.
const char kRecordingProgram[] = R"sh(#!/bin/sh
exec 2>> "$BUNDLE_RECORD.stderr"
printf '%s\0' "$$" "$0" "$#" "$(readlink /proc/$$/fd/0)" > "$BUNDLE_RECORD.tmp"
mv "$BUNDLE_RECORD.tmp" "$BUNDLE_RECORD"
i=0
while [ ! -e "$BUNDLE_RECORD.ask" ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done
[ -e "$BUNDLE_RECORD.ask" ] && : > "$BUNDLE_RECORD.answer"
exec sleep 60
)sh";

// Wraps dictBody in a complete XML property list. The body goes in as it is, so callers must write
// the markup themselves and escape characters such as "&"; some rows pass odd values on purpose.
QByteArray plistWith(const QByteArray &dictBody)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           dictBody + "\n</dict>\n</plist>\n";
}

// A binary property list (as Apple's tools write Info.plist) of a bundle's
// usual keys, CFBundleExecutable set to executable unless it is null.
QByteArray binaryPlistNaming(const QByteArray &executable)
{
    // Each node handed to plist_dict_set_item() or plist_array_append_item() then belongs to its
    // container. The single plist_free(dict) below therefore frees the whole tree, and freeing a
    // node separately would free it twice.
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "CFBundleName", plist_new_string("Tool"));
    plist_dict_set_item(dict, "CFBundleIdentifier", plist_new_string("com.example.tool"));
    plist_dict_set_item(dict, "CFBundlePackageType", plist_new_string("APPL"));
    plist_dict_set_item(dict, "LSRequiresCarbon", plist_new_bool(0));
    plist_dict_set_item(dict, "CFBundleInfoDictionaryVersion", plist_new_string("6.0"));
    plist_t types = plist_new_array();
    plist_t type = plist_new_dict();
    plist_dict_set_item(type, "CFBundleTypeName", plist_new_string("Tool Document"));
    plist_dict_set_item(type, "LSHandlerRank", plist_new_uint(3));
    plist_array_append_item(types, type);
    plist_dict_set_item(dict, "CFBundleDocumentTypes", types);
    // isNull(), not isEmpty(): QByteArray() leaves the key out, while an empty but non-null value
    // would write the key with an empty string.
    if (!executable.isNull()) {
        plist_dict_set_item(dict, "CFBundleExecutable", plist_new_string(executable.constData()));
    }
    char *bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bin, &length);
    plist_free(dict);
    // The length is passed because binary data may hold NUL bytes. QByteArray makes its own copy,
    // so the buffer that libplist allocated can be freed on the next line.
    const QByteArray out(bin, int(length));
    free(bin);
    return out;
}

// A binary property list that is only a chain of arrays: each holds the next
// one `refs` times, the last one is empty.
QByteArray binaryArrayChain(int levels, int refs)
{
    // Bytes needed for an object's number: 3 levels fit into one byte, while 120000 exceed 65535
    // and need three.
    const int refSize = levels < 256 ? 1 : levels < 65536 ? 2 : 3;
    QByteArray out("bplist00");
    QVector<quint32> offsets;
    // The format stores numbers with the highest byte first. For 0x0102 in two bytes the loop adds
    // 0x01, then 0x02.
    auto bigEndian = [&out](quint64 value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out += char((value >> (8 * i)) & 0xff);
    };
    for (int i = 0; i < levels; ++i) {
        offsets.append(quint32(out.size()));
        // The last level is an array marker with a count of 0, which ends the chain.
        if (i + 1 == levels) {
            out += char(0xa0);
            continue;
        }
        // The low four bits hold the count, so two references give 0xa2. This works for refs up to
        // 14, since 15 announces that a longer count follows.
        out += char(0xa0 | refs);
        // Object i refers to object i + 1 every time, so the file grows by a few bytes per level
        // while the values it describes multiply by refs.
        for (int r = 0; r < refs; ++r)
            bigEndian(quint64(i + 1), refSize);
    }
    // Taken before the offsets are written: this is the position where their table begins, and the
    // trailer has to state it.
    const quint64 table = quint64(out.size());
    for (quint32 offset : qAsConst(offsets))
        bigEndian(offset, 4);
    // The trailer, 32 bytes in all: 6 zeros, the size of an offset, the size of a reference, then
    // the number of objects, the top object (0, the outermost array) and the table's position in 8
    // bytes each.
    out += QByteArray(6, '\0');
    out += char(4);
    out += char(refSize);
    bigEndian(quint64(levels), 8);
    bigEndian(0, 8);
    bigEndian(table, 8);
    return out;
}

// A minimal XML Info.plist whose CFBundleExecutable is the given text. The text is not escaped.
// The bundle's name in it is "Tool", as in most rows that use it.
QByteArray plistNaming(const QByteArray &executable)
{
    return plistWith("\t<key>CFBundleName</key>\n\t<string>Tool</string>\n"
                     "\t<key>CFBundleExecutable</key>\n\t<string>" +
                     executable + "</string>");
}

// One thing in a test's folder: a file (with content and mode), a directory
// or a FIFO, at a path relative to the folder.
struct Entry
{
    // Decides what build() makes: a directory by its path alone, a file with content and exact
    // mode, a FIFO through mkfifo().
    enum Kind
    {
        File,
        Dir,
        Fifo
    };
    Kind kind;
    QString path;
    // Written for a file; the other kinds leave it empty.
    QByteArray content;
    // Set exactly on a file, whatever the umask. For a FIFO it goes to mkfifo(), which applies the
    // umask. A directory gets the mode that mkpath() gives it.
    mode_t mode;
};
using Layout = QVector<Entry>;

// The default mode has no execute bit, so a file meant to be run must ask for 0755.
Entry file(const QString &path, const QByteArray &content, mode_t mode = 0644)
{
    return {Entry::File, path, content, mode};
}
Entry program(const QString &path)
{
    // The script converts to bytes up to the first NUL. The \0 within it is a backslash and a zero
    // for printf, as the literal is raw, so nothing is cut off.
    return {Entry::File, path, kRecordingProgram, 0755};
}
Entry dir(const QString &path)
{
    return {Entry::Dir, path, {}, 0755};
}
Entry fifo(const QString &path)
{
    return {Entry::Fifo, path, {}, 0644};
}

// What one run of the opener left behind. Check finished first: when the opener could not start or
// had to be killed, the exit status and code do not describe an ending of its own. The initial
// values are those of a failed run.
struct OpenerRun
{
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray stdErr;
    qint64 elapsedMs = 0;
};

} // namespace

using TestProcess::isRunning;

// Lets a Layout be a column of test data, stored in a QVariant. It has to stand outside the
// unnamed namespace and before the first use of the type with addColumn() or QFETCH.
Q_DECLARE_METATYPE(Layout)

class tst_SuiteOpen : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, then init() before and cleanup() after every row of every test, also
    // after a row that failed.
    void initTestCase();
    void init();
    void cleanup();

    void handsWebAddressToXdgOpen_data();
    void handsWebAddressToXdgOpen();
    void waitsForXdgOpenOnlyBriefly_data();
    void waitsForXdgOpenOnlyBriefly();
    void opensPath_data();
    void opensPath();
    void startsDemoProductBundle();
    void reportsWhatCannotBeOpened_data();
    void reportsWhatCannotBeOpened();

private:
    // Valid between init() and cleanup(), while m_work exists. An empty argument gives the folder
    // itself.
    QString work(const QString &relative = QString()) const;
    QString expand(const QString &text) const;
    void build(const Layout &layout) const;
    QProcessEnvironment environment(bool withXdgOpen = true, int xdgStatus = 0) const;
    OpenerRun runOpener(const QStringList &args, const QProcessEnvironment &env) const;
    QByteArray xdgRecord() const;
    // Waits for the bundle program's record; empty if none came.
    QList<QByteArray> waitForBundleRecord() const;
    // Asks a program that records at record whether it still runs, and waits
    // for its answer: whether it came.
    bool answersWhenAsked(const QString &record) const;
    QList<pid_t> startedPrograms() const;

    // Holds everything the tests write and is deleted with the test object. Declared before
    // m_work, whose folders lie inside it, so it is destroyed after m_work.
    QTemporaryDir m_base;
    QString m_fakeBin;
    // Serves as the whole search path in rows where no xdg-open may be found.
    QString m_emptyBin;
    // A pointer because each row gets a new folder: init() makes it and cleanup() deletes it with
    // its content.
    std::unique_ptr<QTemporaryDir> m_work;
};

void tst_SuiteOpen::initTestCase()
{
    // Paths and arguments go to and from the programs as UTF-8 bytes,
    // whatever locale the test runs in.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
#endif
    QVERIFY(m_base.isValid());
    m_fakeBin = m_base.filePath(QStringLiteral("fake bin"));
    m_emptyBin = m_base.filePath(QStringLiteral("empty bin"));
    QVERIFY(QDir().mkpath(m_fakeBin));
    QVERIFY(QDir().mkpath(m_emptyBin));
    QFile xdg(m_fakeBin + QStringLiteral("/xdg-open"));
    QVERIFY(xdg.open(QIODevice::WriteOnly));
    // Written up to the terminating NUL; the script's own \0 is plain text in a raw literal.
    QVERIFY(xdg.write(kFakeXdgOpen) > 0);
    // Closed before anything runs it: this writes out what is buffered, and Linux refuses to
    // execute a file that is still open for writing.
    xdg.close();
    QVERIFY(::chmod(QFile::encodeName(xdg.fileName()).constData(), 0755) == 0);
}

void tst_SuiteOpen::init()
{
    // Every test works in a fresh folder whose path has spaces and non-ASCII
    // characters, as a suite folder may.
    m_work =
        std::make_unique<QTemporaryDir>(m_base.filePath(QStringLiteral("Suite Folder ü-XXXXXX")));
    QVERIFY(m_work->isValid());
}

// Whatever a test started carries this test's record path in its
// environment: found that way, even a program whose record never came.
QList<pid_t> tst_SuiteOpen::startedPrograms() const
{
    // The variable with its name and the NUL that ends it. The folder's name is unique to the row,
    // so programs of other rows or of another test run do not match.
    const QByteArray marker = "BUNDLE_RECORD=" + QFile::encodeName(work("bundle.record")) + '\0';
    QList<pid_t> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        // Leaves out names such as "self" and the test's own process, since cleanup() kills
        // whatever is returned here.
        if (!isPid || pid == ::getpid())
            continue;
        QFile envFile(QStringLiteral("/proc/%1/environ").arg(pid));
        // The process has ended since the listing, or belongs to another user; neither can be
        // read.
        if (!envFile.open(QIODevice::ReadOnly))
            continue;
        // The first variable has no NUL before it, so one is added. The search can then ask for a
        // NUL on both sides and match a whole variable, not the tail of one with a longer name.
        const QByteArray vars = '\0' + envFile.readAll();
        if (vars.contains('\0' + marker))
            out << pid;
    }
    return out;
}

void tst_SuiteOpen::cleanup()
{
    // Runs before the folder goes, so that no program left over writes into it while it is
    // deleted. The recording program and the fake browser would otherwise live on for up to a
    // minute or so.
    for (const pid_t pid : startedPrograms())
        ::kill(pid, SIGKILL);
    m_work.reset();
}

QString tst_SuiteOpen::work(const QString &relative) const
{
    return relative.isEmpty() ? m_work->path() : m_work->filePath(relative);
}

QString tst_SuiteOpen::expand(const QString &text) const
{
    // Rows are made before init() has created their folder, so they write "@DIR@" and the test
    // puts in the real path: "@DIR@/Tool.app" becomes the path of Tool.app in this row's folder.
    QString out = text;
    return out.replace(QStringLiteral("@DIR@"), work());
}

// Makes the entries in order. A failed QVERIFY returns from this function alone, so callers must
// look at QTest::currentTestFailed() afterwards and stop there.
void tst_SuiteOpen::build(const Layout &layout) const
{
    for (const Entry &entry : layout) {
        const QString path = work(entry.path);
        const QByteArray native = QFile::encodeName(path);
        // Parents are made as needed, so a layout can name Tool.app/Contents/MacOS/Tool without
        // listing the folders above it. For a directory, its own path is made as well.
        QVERIFY(QDir().mkpath(entry.kind == Entry::Dir ? path : QFileInfo(path).path()));
        if (entry.kind == Entry::Fifo) {
            QVERIFY(::mkfifo(native.constData(), entry.mode) == 0);
        } else if (entry.kind == Entry::File) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(entry.content), qint64(entry.content.size()));
            out.close();
            // Set explicitly after writing, so the mode does not depend on the umask. The rows
            // about run permission need exactly 0644 or 0755.
            QVERIFY(::chmod(native.constData(), entry.mode) == 0);
        }
    }
}

// Starts from the test's own environment and adds the record paths that the two scripts read.
// Since BUNDLE_RECORD is passed down to whatever is started, it is also how startedPrograms()
// finds those processes.
QProcessEnvironment tst_SuiteOpen::environment(bool withXdgOpen, int xdgStatus) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString systemPath = env.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    // The fake comes first and so hides a desktop's real xdg-open. Without it the path is one
    // empty folder, not the system's path, where a real xdg-open might be found.
    env.insert(QStringLiteral("PATH"),
               withXdgOpen ? m_fakeBin + QLatin1Char(':') + systemPath : m_emptyBin);
    env.insert(QStringLiteral("FAKE_XDG_RECORD"), work(QStringLiteral("xdg-open.record")));
    env.insert(QStringLiteral("FAKE_XDG_STATUS"), QString::number(xdgStatus));
    env.insert(QStringLiteral("BUNDLE_RECORD"), work(QStringLiteral("bundle.record")));
    return env;
}

// Runs the built opener once and waits for the opener itself, not for what it starts. It checks
// nothing, so each test judges the result by its own expectations.
OpenerRun tst_SuiteOpen::runOpener(const QStringList &args, const QProcessEnvironment &env) const
{
    OpenerRun run;
    QProcess process;
    process.setProgram(QStringLiteral(SUITE_OPEN_PATH));
    process.setArguments(args);
    process.setProcessEnvironment(env);
    // Relative arguments such as "notes.txt" are looked up from here, in the row's folder.
    process.setWorkingDirectory(work());
    // Files, not pipes: a started program shares the opener's output and must
    // not die of SIGPIPE once the opener's pipes are gone.
    const QString errFile = work(QStringLiteral("opener.stderr"));
    QFile::remove(errFile);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(errFile);
    QElapsedTimer timer;
    timer.start();
    process.start();
    // False when the opener did not start as well as when it was still running after ten seconds.
    run.finished = process.waitForStarted(10000) && process.waitForFinished(10000);
    run.elapsedMs = timer.elapsed();
    // Ends a hanging opener and waits for it, so that none is left when process is destroyed and
    // the error file can be read.
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.exitStatus = process.exitStatus();
    run.exitCode = process.exitCode();
    QFile err(errFile);
    if (err.open(QIODevice::ReadOnly))
        run.stdErr = err.readAll();
    return run;
}

// The arguments the fake xdg-open got, each ended by a NUL. The text in parentheses tells "did not
// run" from "ran without arguments", which gives an empty file; opensPath() compares with the same
// words.
QByteArray tst_SuiteOpen::xdgRecord() const
{
    QFile record(work(QStringLiteral("xdg-open.record")));
    if (!record.open(QIODevice::ReadOnly))
        return QByteArray("(xdg-open did not run)");
    return record.readAll();
}

QList<QByteArray> tst_SuiteOpen::waitForBundleRecord() const
{
    QFile record(work(QStringLiteral("bundle.record")));
    // The script writes under another name and then renames the file, so once the record exists it
    // is complete.
    TestWait::until([&] { return record.exists(); }, 10000 * kTestTimeScale);
    if (!record.open(QIODevice::ReadOnly))
        return {};
    // The four fields each end with a NUL, so the split gives five parts, the last one empty.
    // Callers check for at least four before they read one.
    return record.readAll().split('\0');
}

// The script looks for the .ask file every 0.02 seconds and then creates the .answer file. As the
// callers ask after the opener has ended, an answer shows that the program outlived it; a record
// alone could have been written earlier.
bool tst_SuiteOpen::answersWhenAsked(const QString &record) const
{
    const QString answer = record + QStringLiteral(".answer");
    return TestFiles::writeFile(record + QStringLiteral(".ask"), QByteArray()) &&
           TestWait::until([&] { return QFile::exists(answer); });
}

void tst_SuiteOpen::handsWebAddressToXdgOpen_data()
{
    QTest::addColumn<QString>("address");

    QTest::newRow("plain") << "https://www.example.com/suite/";
    QTest::newRow("spaces and quotation marks")
        << "https://www.example.com/a b/?q=\"two words\"&r='single'";
    // The address has to arrive as one unchanged argument. Passed through a shell, ";" and "&"
    // would split it and $(id) would be replaced by a command's output.
    QTest::newRow("ampersands, semicolons and shell syntax")
        << "https://shop.example.com/buy?item=42&affiliate=a;b|c&d=$(id)`id`>x";
    QTest::newRow("non-ASCII") << QString::fromUtf8("https://例え.jp/Über/ünïcødé?q=€ 日本語");
    QTest::newRow("mailto") << "mailto:sales@example.com?subject=Suite%20order&body=Hi";
    QTest::newRow("scheme with +, - and .") << "x-my+app.v2:open?id=1";
    // Starts with a scheme and not with a dash, so it must be handed on as an address and not be
    // read as an option.
    QTest::newRow("option-like text after the scheme") << "https:--help";
}

void tst_SuiteOpen::handsWebAddressToXdgOpen()
{
    QFETCH(QString, address);

    const OpenerRun run = runOpener({address}, environment());

    QVERIFY(run.finished);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.stdErr, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // Exactly one argument: an address split in two would bring a second NUL, and an added option
    // would come before it.
    QCOMPARE(xdgRecord(), address.toUtf8() + '\0');
}

void tst_SuiteOpen::waitsForXdgOpenOnlyBriefly_data()
{
    QTest::addColumn<QString>("runsFor"); // seconds, as sleep takes them
    QTest::addColumn<int>("xdgStatus");
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<bool>("leftRunning");

    // "0" is still a value, so the fake also records its pid and stdin here, which the end of the
    // test reads in every row.
    QTest::newRow("hands over and ends at once") << "0" << 0 << 0 << false;
    // Any failure of xdg-open gives the opener's own status 1; the original number, 4, is expected
    // in the message.
    QTest::newRow("fails at once") << "0" << 4 << 1 << false;
    // A desktop's xdg-open that takes a moment is still waited for to the end.
    QTest::newRow("fails after 0.8 s") << "0.8" << 5 << 1 << false;
    QTest::newRow("ends well after 0.8 s") << "0.8" << 0 << 0 << false;
    // Lasts longer than the opener may take, so the opener has to report success while xdg-open is
    // still running.
    QTest::newRow("runs a browser in the foreground") << "30" << 0 << 0 << true;
}

void tst_SuiteOpen::waitsForXdgOpenOnlyBriefly()
{
    QFETCH(QString, runsFor);
    QFETCH(int, xdgStatus);
    QFETCH(int, expectedStatus);
    QFETCH(bool, leftRunning);

    QProcessEnvironment env = environment(true, xdgStatus);
    env.insert(QStringLiteral("FAKE_XDG_SLEEP"), runsFor);
    // Just for the row that is left running: the fake waits for the question before it sleeps, and
    // in the other rows, where no one asks, that would delay its end by about a minute.
    if (leftRunning)
        env.insert(QStringLiteral("FAKE_XDG_ANSWER"), QStringLiteral("1"));
    const QString address = QStringLiteral("https://www.example.com/suite/");
    const OpenerRun run = runOpener({address}, env);

    QVERIFY(run.finished);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, expectedStatus);
    QCOMPARE(xdgRecord(), address.toUtf8() + '\0');
    if (expectedStatus != 0) {
        // One line that names xdg-open and its status, such as 5 for the row that fails after 0.8
        // seconds.
        QVERIFY2(run.stdErr.count('\n') == 1 && run.stdErr.contains("xdg-open") &&
                     run.stdErr.contains(QByteArray::number(xdgStatus)),
                 run.stdErr.constData());
    } else {
        QCOMPARE(run.stdErr, QByteArray());
    }

    QFile pidRecord(work(QStringLiteral("xdg-open.record.pid")));
    QVERIFY(pidRecord.open(QIODevice::ReadOnly));
    const QList<QByteArray> fields = pidRecord.readAll().split('\0');
    // Checked before the fields are read: pid first, then what the fake's stdin leads to.
    QVERIFY(fields.size() >= 2);
    const pid_t pid = fields[0].toInt();
    QVERIFY(pid > 0);
    // In a session of its own, so that what it starts outlives the opener
    // and the launcher; never reading from their terminal.
    QCOMPARE(fields[1], QByteArray("/dev/null"));
    if (!leftRunning)
        return;
    // The opener returned long before the browser ends, and left it running:
    // asked once the opener has ended, the browser answers.
    QVERIFY2(run.elapsedMs < 5000, QByteArray::number(run.elapsedMs).constData());
    QVERIFY2(answersWhenAsked(work(QStringLiteral("xdg-open.record"))),
             "the browser did not outlive the opener");
    QVERIFY(isRunning(pid));
    // The leader of a session has its own pid as the session's id.
    QCOMPARE(::getsid(pid), pid);
}

// A path goes to xdg-open, and nothing of a bundle runs; unless it is a
// bundle, whose program the opener starts itself and does not wait for.
void tst_SuiteOpen::opensPath_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("xdgOpenGets"); // empty when xdg-open is not run
    QTest::addColumn<QString>("executable");  // the bundle program that runs, if any

    const QString report = QString::fromUtf8("Report 1 ü 日本.txt");
    QTest::newRow("absolute file with spaces and non-ASCII")
        << Layout{file(report, "text")} << "@DIR@/" + report << "@DIR@/" + report << QString();
    QTest::newRow("relative file") << Layout{file("notes.txt", "text")} << "notes.txt"
                                   << "notes.txt" << QString();
    QTest::newRow("directory") << Layout{dir("Folder")} << "@DIR@/Folder"
                               << "@DIR@/Folder" << QString();
    // "./" leads to the same file but keeps xdg-open from taking the name for an option.
    QTest::newRow("file beginning with a dash") << Layout{file("-rf", "text")} << "-rf"
                                                << "./-rf" << QString();
    QTest::newRow("directory beginning with two dashes") << Layout{dir("--help")} << "--help"
                                                         << "./--help" << QString();
    // A file that exists wins over the address its name looks like, and "./" keeps xdg-open from
    // reading it as one.
    QTest::newRow("existing file named like a web address")
        << Layout{file("https:notes", "text")} << "https:notes"
        << "./https:notes" << QString();
    QTest::newRow(".app that is a file, not a bundle")
        << Layout{file("Plain.app", "text")} << "@DIR@/Plain.app"
        << "@DIR@/Plain.app" << QString();

    QTest::newRow("named by CFBundleExecutable")
        << Layout{file("Tool.app/Contents/Info.plist", plistNaming("runner")),
                  program("Tool.app/Contents/MacOS/runner")}
        << "@DIR@/Tool.app" << QString() << "Tool.app/Contents/MacOS/runner";
    QTest::newRow("no Info.plist: the bundle's name")
        << Layout{program("Tool.app/Contents/MacOS/Tool")} << "@DIR@/Tool.app" << QString()
        << "Tool.app/Contents/MacOS/Tool";
    // Two programs are laid out, and "runner" appears under a key that does not count. The path
    // recorded by the program that runs shows which one was chosen.
    QTest::newRow("Info.plist without CFBundleExecutable: the bundle's name")
        << Layout{file("Tool.app/Contents/Info.plist",
                       plistWith("<key>CFBundleName</key><string>runner</string>")),
                  program("Tool.app/Contents/MacOS/Tool"),
                  program("Tool.app/Contents/MacOS/runner")}
        << "@DIR@/Tool.app" << QString() << "Tool.app/Contents/MacOS/Tool";
    const QString spaced = QString::fromUtf8("Suite Tool ü 日本.app");
    const QString spacedExe = QString::fromUtf8("Mein Programm ß");
    QTest::newRow("spaces and non-ASCII in bundle and executable")
        << Layout{file(spaced + "/Contents/Info.plist", plistNaming(spacedExe.toUtf8())),
                  program(spaced + "/Contents/MacOS/" + spacedExe)}
        << "@DIR@/" + spaced << QString() << spaced + "/Contents/MacOS/" + spacedExe;
    // The bundle's name has to be found without the slash at the end, or there would be no program
    // name to fall back on.
    QTest::newRow("trailing slash")
        << Layout{program("Tool.app/Contents/MacOS/Tool")} << "@DIR@/Tool.app/" << QString()
        << "Tool.app/Contents/MacOS/Tool";
    QTest::newRow("relative bundle beginning with a dash")
        << Layout{program("-Tool.app/Contents/MacOS/-Tool")} << "-Tool.app" << QString()
        << "-Tool.app/Contents/MacOS/-Tool";
    // The parser must turn "&amp;" back into "&" to find the file "run&go".
    QTest::newRow("entities and comments in Info.plist")
        << Layout{file("Tool.app/Contents/Info.plist",
                       plistWith("<!-- the program --><key>CFBundleExecutable</key>"
                                 "<string>run&amp;go</string>")),
                  program("Tool.app/Contents/MacOS/run&go")}
        << "@DIR@/Tool.app" << QString() << "Tool.app/Contents/MacOS/run&go";

    // A "Tool" program exists as well, so an opener that could not read the binary form and fell
    // back to the bundle's name would run the wrong one.
    QTest::newRow("binary Info.plist naming an executable unlike the bundle's name")
        << Layout{file("Tool.app/Contents/Info.plist", binaryPlistNaming("runner")),
                  program("Tool.app/Contents/MacOS/Tool"),
                  program("Tool.app/Contents/MacOS/runner")}
        << "@DIR@/Tool.app" << QString() << "Tool.app/Contents/MacOS/runner";
    QTest::newRow("binary Info.plist without CFBundleExecutable: the bundle's name")
        << Layout{file("Tool.app/Contents/Info.plist", binaryPlistNaming(QByteArray())),
                  program("Tool.app/Contents/MacOS/Tool")}
        << "@DIR@/Tool.app" << QString() << "Tool.app/Contents/MacOS/Tool";
    QTest::newRow("comments between key and value, in CDATA")
        << Layout{file("Tool.app/Contents/Info.plist",
                       plistWith("<key>CFBundleExecutable</key>\n\t<!-- set by the build -->\n"
                                 "\t<string><![CDATA[run<me>]]></string>\n"
                                 "\t<key>CFBundleVersion</key><string>1.0</string>")),
                  program("Tool.app/Contents/MacOS/run<me>")}
        << "@DIR@/Tool.app" << QString() << "Tool.app/Contents/MacOS/run<me>";

    // Uses the real template, so a change to the executable it names, or one that makes it
    // unreadable, shows up in this row. The placeholder is replaced here as plain text.
    QFile templ(QStringLiteral(INFO_PLIST_TEMPLATE));
    QVERIFY(templ.open(QIODevice::ReadOnly));
    const QByteArray fromTemplate = templ.readAll().replace("@BUNDLE_NAME@", "Demo Tool");
    QTest::newRow("Info.plist made from demo-product's template")
        << Layout{file("Demo Tool.app/Contents/Info.plist", fromTemplate),
                  program("Demo Tool.app/Contents/MacOS/demo-product")}
        << "@DIR@/Demo Tool.app" << QString() << "Demo Tool.app/Contents/MacOS/demo-product";
}

void tst_SuiteOpen::opensPath()
{
    QFETCH(Layout, layout);
    QFETCH(QString, argument);
    QFETCH(QString, xdgOpenGets);
    QFETCH(QString, executable);
    build(layout);
    // A failed check within build() does not end this function by itself.
    if (QTest::currentTestFailed())
        return;

    const OpenerRun run = runOpener({expand(argument)}, environment());

    QVERIFY(run.finished);
    QCOMPARE(run.stdErr, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(xdgRecord(), xdgOpenGets.isEmpty() ? QByteArray("(xdg-open did not run)")
                                                : expand(xdgOpenGets).toUtf8() + '\0');
    if (executable.isEmpty()) {
        // A program the opener started still runs once it has ended, or has
        // written its record.
        QVERIFY2(startedPrograms().isEmpty(), "a bundle program runs");
        QVERIFY2(!QFile::exists(work(QStringLiteral("bundle.record"))), "a bundle program ran");
        return;
    }
    // The program lives for a minute; the opener does not wait for it.
    QVERIFY2(run.elapsedMs < 2000, QByteArray::number(run.elapsedMs).constData());

    const QList<QByteArray> record = waitForBundleRecord();
    // An empty list means that no record came within the waiting time.
    QVERIFY2(record.size() >= 4, "the bundle's program did not run");
    const pid_t pid = record[0].toInt();
    QVERIFY(pid > 0);
    // Relative to the opener's working directory when the target was.
    const QString ran = QDir(work()).absoluteFilePath(QFile::decodeName(record[1]));
    // Both paths are resolved first, so links in the temporary folder's path or a doubled slash
    // make no difference.
    QCOMPARE(QFileInfo(ran).canonicalFilePath(), QFileInfo(work(executable)).canonicalFilePath());
    // The script's argument count: the opener passes nothing on to the program.
    QCOMPARE(record[2], QByteArray("0"));
    QCOMPARE(record[3], QByteArray("/dev/null"));

    // Still running after the opener has ended, in a session of its own.
    QVERIFY2(answersWhenAsked(work(QStringLiteral("bundle.record"))),
             "the bundle's program did not outlive the opener");
    // The script replaces itself with sleep through exec, which keeps the pid, so the recorded
    // number still belongs to it.
    QVERIFY(isRunning(pid));
    QCOMPARE(::getsid(pid), pid);
}

void tst_SuiteOpen::startsDemoProductBundle()
{
    const QString bundle = QString::fromUtf8("Démo Tool 日本.app");
    QFile templ(QStringLiteral(INFO_PLIST_TEMPLATE));
    QVERIFY(templ.open(QIODevice::ReadOnly));
    // The bundle's executable runs demo-product under its own name, with
    // demo-product's messages in a file of their own: the opener's output
    // is the opener's alone, whatever the product writes and whenever.
    const QByteArray wrapper = "#!/bin/bash\n"
                               "exec -a \"$0\" \"$DEMO_PRODUCT_BINARY\" \"$@\" "
                               "2>> \"$DEMO_PRODUCT_STDERR\"\n";
    // The plist is given "Demo Tool" while the folder is called "Démo Tool 日本.app". The record
    // expected below has the folder's name, so the two cannot be mixed up unnoticed.
    build({file(bundle + "/Contents/Info.plist",
                templ.readAll().replace("@BUNDLE_NAME@", "Demo Tool")),
           file(bundle + "/Contents/MacOS/demo-product", wrapper, 0755)});
    if (QTest::currentTestFailed())
        return;
    const QString runtime = work(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    // Programs that use a runtime folder expect it to be open to its owner alone; Qt warns about
    // other permissions.
    QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);

    // Only what the opener and the product need, nothing left to chance.
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment env;
    // Passed on if set, so that binaries built with sanitizers behave as the test run was told to.
    for (const QString &sanitizer : {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS"),
                                     QStringLiteral("UBSAN_OPTIONS")}) {
        if (inherited.contains(sanitizer))
            env.insert(sanitizer, inherited.value(sanitizer));
    }
    env.insert(QStringLiteral("PATH"), m_fakeBin + QStringLiteral(":/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), work());
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("FAKE_XDG_RECORD"), work(QStringLiteral("xdg-open.record")));
    // No script writes this record here. The variable marks the product's process, so that
    // cleanup() finds and ends it.
    env.insert(QStringLiteral("BUNDLE_RECORD"), work(QStringLiteral("bundle.record")));
    env.insert(QStringLiteral("DEMO_PRODUCT_BINARY"), QStringLiteral(DEMO_PRODUCT_PATH));
    env.insert(QStringLiteral("DEMO_PRODUCT_STDERR"), work(QStringLiteral("demo.stderr")));
    env.insert(QStringLiteral("DEMO_PRODUCT_RECORD"), work(QStringLiteral("demo.record")));
    const OpenerRun run = runOpener({work(bundle)}, env);

    QVERIFY(run.finished);
    QCOMPARE(run.stdErr, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.elapsedMs < 2000, QByteArray::number(run.elapsedMs).constData());

    QFile record(work(QStringLiteral("demo.record")));
    // Waits for content, not just for the file, which can exist before its line is written. A new
    // QFileInfo each time avoids a remembered size.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record.fileName()).size() > 0, 20000);
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray line = record.readAll();
    // Split at the first space, because the name holds spaces too: "4711 Démo Tool 日本" gives 4711
    // and the rest.
    const auto space = line.indexOf(' ');
    QVERIFY(space > 0);
    const pid_t pid = line.left(space).toInt();
    QVERIFY(pid > 0);
    QCOMPARE(QString::fromUtf8(line.mid(space + 1)), QString::fromUtf8("Démo Tool 日本\n"));
    // The product still runs, as it was started without --quit-after. The wrapper's exec kept the
    // pid, so this is the very process the opener started.
    QVERIFY(isRunning(pid));
    QCOMPARE(::getsid(pid), pid);
}

void tst_SuiteOpen::reportsWhatCannotBeOpened_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("withXdgOpen");
    QTest::addColumn<int>("xdgStatus");
    QTest::addColumn<int>("expectedStatus"); // 0: any failure status
    QTest::addColumn<QStringList>("inMessage");

    const Layout none;
    // The message has to show the target in quotation marks; expand() fills in the folder before
    // the comparison.
    const QString target = QStringLiteral("\"@DIR@/Tool.app\"");
    const QString plist = QStringLiteral("Tool.app/Contents/Info.plist");
    // A program that would run if the opener passed over a bad Info.plist and used the bundle's
    // name. The checks at the end of the test would then find it running or its record written.
    const Entry fallback = program("Tool.app/Contents/MacOS/Tool");

    QTest::newRow("no argument") << none << QStringList() << true << 0 << 2 << QStringList{"usage"};
    QTest::newRow("two arguments")
        << none << QStringList{"https://a.example/", "https://b.example/"} << true << 0 << 2
        << QStringList{"usage"};
    QTest::newRow("missing bundle") << none << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
                                    << QStringList{target, "No such file or directory"};
    // "--help" is treated as a path that does not exist, not as an option, so the failure names
    // it.
    QTest::newRow("missing target beginning with a dash")
        << none << QStringList{"--help"} << true << 0 << 0 << QStringList{"\"--help\""};
    // The line break must be shown as a backslash and an n, as the test accepts a message of one
    // line.
    QTest::newRow("missing target with a line break")
        << none << QStringList{"@DIR@/a\nb.app"} << true << 0 << 0
        << QStringList{"\"@DIR@/a\\nb.app\""};
    QTest::newRow("bundle without Contents")
        << Layout{dir("Tool.app")} << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "Contents/MacOS/Tool is missing"};
    // The plist names "runner", so the message must name that file and not the bundle's name.
    QTest::newRow("bundle without any executable")
        << Layout{dir("Tool.app/Contents/MacOS"), file(plist, plistNaming("runner"))}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "Contents/MacOS/runner is missing"};
    QTest::newRow("executable without run permission")
        << Layout{file("Tool.app/Contents/MacOS/Tool", kRecordingProgram, 0644)}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "Contents/MacOS/Tool", "Permission denied"};
    // It may be executed but has no "#!" line, so the system refuses it. Handing such a file to a
    // shell instead would hide the error expected here.
    QTest::newRow("executable that is no program")
        << Layout{file("Tool.app/Contents/MacOS/Tool", "just some text\n", 0755)}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "Contents/MacOS/Tool", "Exec format error"};
    QTest::newRow("executable that is a directory")
        << Layout{dir("Tool.app/Contents/MacOS/Tool")} << QStringList{"@DIR@/Tool.app"} << true << 0
        << 0 << QStringList{target, "Contents/MacOS/Tool"};
    // Opening a FIFO for reading normally blocks until someone writes, and here no one does. An
    // opener that simply opened it would hang and fail the check on finished.
    QTest::newRow("Info.plist is a FIFO")
        << Layout{fifo(plist), fallback} << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "Contents/Info.plist"};
    QTest::newRow("Info.plist is a directory")
        << Layout{dir(plist), fallback} << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "Contents/Info.plist"};
    QTest::newRow("Info.plist is not well-formed")
        << Layout{file(plist, "<plist><dict><key>CFBundleExecutable</key><string>Tool"), fallback}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "Contents/Info.plist"};
    // The length is given explicitly: 8 bytes of signature and 3 more, far too few for the 32-byte
    // trailer.
    QTest::newRow("Info.plist is binary")
        << Layout{file(plist, QByteArray("bplist00\xd1\x01\x02", 11)), fallback}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "Contents/Info.plist"};
    QTest::newRow("Info.plist is no property list")
        << Layout{file(plist, "<html><body>Tool</body></html>"), fallback}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "Contents/Info.plist"};
    QTest::newRow("CFBundleExecutable is no string")
        << Layout{file(plist, plistWith("<key>CFBundleExecutable</key><integer>7</integer>")),
                  fallback}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "CFBundleExecutable"};
    // 1100 * 1024 is 1126400 bytes, above the 1048576 of 1 MiB. The content is otherwise valid and
    // names an existing program, so its size is the one reason to refuse it.
    QTest::newRow("Info.plist larger than 1 MiB")
        << Layout{file(plist, plistWith("<!--" + QByteArray(1100 * 1024, 'x') +
                                        "--><key>CFBundleExecutable</key><string>Tool</string>")),
                  fallback}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "Contents/Info.plist"};
    // A program with this literal name exists, so the refusal must come from the unfilled
    // placeholder and not from a missing file.
    QTest::newRow("CFBundleExecutable $(EXECUTABLE_NAME), not filled in by the build")
        << Layout{file(plist, plistNaming("$(EXECUTABLE_NAME)")), fallback,
                  program("Tool.app/Contents/MacOS/$(EXECUTABLE_NAME)")}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "unexpanded", "\"$(EXECUTABLE_NAME)\""};
    QTest::newRow("binary CFBundleExecutable ${EXECUTABLE_NAME}")
        << Layout{file(plist, binaryPlistNaming("${EXECUTABLE_NAME}")), fallback}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "unexpanded", "\"${EXECUTABLE_NAME}\""};
    // The file that "../x" would reach from Contents/MacOS does exist, so a name leading out of
    // that folder has to be refused for what it is.
    QTest::newRow("binary CFBundleExecutable ../x")
        << Layout{file(plist, binaryPlistNaming("../x")), program("Tool.app/Contents/x")}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0 << QStringList{target, "\"../x\""};
    // The first 60 bytes keep the signature, but the trailer at the end, which says where
    // everything lies, is gone.
    QTest::newRow("binary Info.plist cut short")
        << Layout{file(plist, binaryPlistNaming("Tool").left(60)), fallback}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "Contents/Info.plist", "binary"};
    // Readable as a property list, but a bundle's keys need a dictionary at the top.
    QTest::newRow("binary Info.plist whose top is an array")
        << Layout{file(plist, binaryArrayChain(3, 1)), fallback} << QStringList{"@DIR@/Tool.app"}
        << true << 0 << 0 << QStringList{target, "Contents/Info.plist", "dictionary"};
    // Each of a few dozen levels holds the next one twice: 2^28 values as
    // libplist would copy them out, from 200 bytes.
    QTest::newRow("binary Info.plist that repeats one array at every level")
        << Layout{file(plist, binaryArrayChain(28, 2)), fallback} << QStringList{"@DIR@/Tool.app"}
        << true << 0 << 0 << QStringList{target, "Contents/Info.plist", "binary"};
    // Comes to 960037 bytes, below 1 MiB, so the size limit does not catch it. A reader that calls
    // itself for each level could run out of stack.
    QTest::newRow("binary Info.plist nested 120000 deep")
        << Layout{file(plist, binaryArrayChain(120000, 1)), fallback}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "Contents/Info.plist", "binary"};
    // No program is laid out and no executable is named. Getting as far as "Contents/MacOS/Tool is
    // missing" shows that the deep list was read through and the bundle's name used.
    QTest::newRow("XML Info.plist nested 30000 deep, read to the end")
        << Layout{file(plist, plistWith("<key>A</key>" + QByteArray("<array>").repeated(30000) +
                                        QByteArray("</array>").repeated(30000)))}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0
        << QStringList{target, "Contents/MacOS/Tool is missing"};
    QTest::newRow("CFBundleExecutable ../x")
        << Layout{file(plist, plistNaming("../x")), program("Tool.app/Contents/x")}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0 << QStringList{target, "\"../x\""};
    // The program exists at that place, but the name has to be a plain file name directly in
    // Contents/MacOS.
    QTest::newRow("CFBundleExecutable in a subfolder")
        << Layout{file(plist, plistNaming("bin/x")), program("Tool.app/Contents/MacOS/bin/x")}
        << QStringList{"@DIR@/Tool.app"} << true << 0 << 0 << QStringList{target, "\"bin/x\""};
    QTest::newRow("CFBundleExecutable ..")
        << Layout{file(plist, plistNaming("..")), fallback} << QStringList{"@DIR@/Tool.app"} << true
        << 0 << 0 << QStringList{target, "\"..\""};
    // An empty value is not the same as a missing key: it is refused and does not lead to the
    // bundle's name.
    QTest::newRow("CFBundleExecutable empty")
        << Layout{file(plist, plistNaming("")), fallback} << QStringList{"@DIR@/Tool.app"} << true
        << 0 << 0 << QStringList{target, "\"\""};
    QTest::newRow("no xdg-open on the search path")
        << none << QStringList{"https://www.example.com/"} << false << 0 << 0
        << QStringList{"\"https://www.example.com/\"", "xdg-open"};
    QTest::newRow("xdg-open fails")
        << Layout{file("notes.txt", "text")} << QStringList{"@DIR@/notes.txt"} << true << 3 << 0
        << QStringList{"\"@DIR@/notes.txt\"", "xdg-open", "3"};
}

void tst_SuiteOpen::reportsWhatCannotBeOpened()
{
    QFETCH(Layout, layout);
    QFETCH(QStringList, args);
    QFETCH(bool, withXdgOpen);
    QFETCH(int, xdgStatus);
    QFETCH(int, expectedStatus);
    QFETCH(QStringList, inMessage);
    build(layout);
    if (QTest::currentTestFailed())
        return;
    // The arguments are filled in place, in this row's own copy of the list.
    for (QString &arg : args)
        arg = expand(arg);

    const OpenerRun run = runOpener(args, environment(withXdgOpen, xdgStatus));

    // Checked first, as the exit status and message of an opener that had to be killed say nothing
    // about its reporting.
    QVERIFY2(run.finished, "suite-open hung");
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    // Usage errors have the fixed status 2; for other failures the rows give 0, and any status but
    // 0 will do.
    if (expectedStatus != 0)
        QCOMPARE(run.exitCode, expectedStatus);
    else
        QVERIFY(run.exitCode != 0);
    // Exactly one line, ended by a line break. On failure the test prints what was written
    // instead.
    QVERIFY2(run.stdErr.endsWith('\n') && run.stdErr.count('\n') == 1, run.stdErr.constData());
    const QString message = QString::fromUtf8(run.stdErr);
    for (const QString &part : qAsConst(inMessage))
        QVERIFY2(message.contains(expand(part)), qPrintable(message));

    // Nothing of the bundle was started: a program the opener started still
    // runs once it has ended, or has written its record.
    QVERIFY2(startedPrograms().isEmpty(), "a bundle program runs");
    QVERIFY2(!QFile::exists(work(QStringLiteral("bundle.record"))), "a bundle program ran");
}

// Needs no window system in the test itself; the demo product gets the offscreen platform through
// its environment.
QTEST_GUILESS_MAIN(tst_SuiteOpen)
#include "tst_suiteopen.moc"
