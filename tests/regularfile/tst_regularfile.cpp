/*
 * Checks RegularFile::read by what it returns, the error it reports and the bytes it leaves in the
 * buffer, for different things found at a path. One test is driven by a table: each row names what
 * to set up, and the read runs on a second thread with a time limit so the outcome can be compared
 * afterwards. Helper threads are dealt with before the first check that may leave the function. A
 * second test passes its own buffer type to see how much room the read asks for.
 */
#include "RegularFile.h"

#include <QtTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

Q_DECLARE_METATYPE(RegularFile::Status)

namespace {

// What stands at the path a row reads.
enum class Kind
{
    File,       // a file with the row's content
    Missing,    // nothing
    Directory,  // a directory
    Fifo,       // a FIFO nobody writes to
    Device,     // /dev/zero: endless if it were read
    LinkLoop,   // a symbolic link to a link back to it
    ProcFile,   // /proc/self/environ: a regular file that says it is empty
    GrowingFile // a file another thread appends to while it is read
};

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
}

} // namespace

// Stands outside the unnamed namespace because the macro specializes a Qt template, which can't be
// done from inside it.
Q_DECLARE_METATYPE(Kind)

class tst_RegularFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with read() through the _data suffix and runs read() once per row.
    void read_data();
    void read();
    void bufferIsSizedFromTheFile();
};

void tst_RegularFile::read_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("cap");
    QTest::addColumn<RegularFile::Status>("status");
    QTest::addColumn<int>("error");

    const QByteArray text = "<Root><Key>value</Key></Root>\n";
    using S = RegularFile::Status;
    QTest::newRow("file") << Kind::File << text << 1024 << S::Read << 0;
    // The text is 30 bytes, so a cap of 30 must still read it, while the row below with a cap of
    // 29 must give TooLarge.
    QTest::newRow("file of exactly the cap")
        << Kind::File << text << int(text.size()) << S::Read << 0;
    QTest::newRow("empty file") << Kind::File << QByteArray() << 1024 << S::Read << 0;
    // The explicit length of 12 (8 letters and digits, then 4 bytes) keeps the NULs; without it
    // the array would end at the first one.
    QTest::newRow("binary bytes with NULs")
        << Kind::File << QByteArray("bplist00\0\0\xff\x01", 12) << 1024 << S::Read << 0;
    QTest::newRow("file one byte over the cap")
        << Kind::File << text << int(text.size()) - 1 << S::TooLarge << 0;
    QTest::newRow("file of 4 MiB, cap 1 MiB")
        << Kind::File << QByteArray(4 << 20, 'x') << (1 << 20) << S::TooLarge << 0;
    QTest::newRow("missing") << Kind::Missing << QByteArray() << 1024 << S::Missing << 0;
    QTest::newRow("directory") << Kind::Directory << QByteArray() << 1024 << S::NotRegular << 0;
    QTest::newRow("FIFO without a writer")
        << Kind::Fifo << QByteArray() << 1024 << S::NotRegular << 0;
    QTest::newRow("device") << Kind::Device << QByteArray() << 1024 << S::NotRegular << 0;
    QTest::newRow("link loop") << Kind::LinkLoop << QByteArray() << 1024 << S::Failed << ELOOP;
    QTest::newRow("longer than its size says")
        << Kind::ProcFile << QByteArray() << (1 << 20) << S::Read << 0;
    QTest::newRow("longer than its size says, past the cap")
        << Kind::ProcFile << QByteArray() << 16 << S::TooLarge << 0;
    // The writer adds at most 4096 chunks of 4096 bytes, 16 MiB, to these 64 KiB, so the 64 MiB
    // cap is never reached.
    QTest::newRow("growing while read")
        << Kind::GrowingFile << QByteArray(64 << 10, 'a') << (64 << 20) << S::Read << 0;
}

void tst_RegularFile::read()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, content);
    QFETCH(int, cap);
    QFETCH(RegularFile::Status, status);
    QFETCH(int, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("file"));
    // Taken before the switch, which may point path outside the temporary directory.
    const QByteArray native = QFile::encodeName(path);
    std::atomic<bool> stop{false};
    std::thread writer;
    switch (kind) {
    case Kind::File:
        QVERIFY(writeFile(path, content));
        break;
    case Kind::Missing:
        break;
    case Kind::Directory:
        QVERIFY(QDir().mkdir(path));
        break;
    case Kind::Fifo:
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        break;
    case Kind::Device:
        path = QStringLiteral("/dev/zero");
        break;
    case Kind::LinkLoop:
        // Relative targets resolve in the link's own directory, so file leads to other and back
        // again.
        QCOMPARE(::symlink("other", native.constData()), 0);
        QCOMPARE(::symlink("file", QFile::encodeName(dir.filePath("other")).constData()), 0);
        break;
    case Kind::ProcFile: {
        path = QStringLiteral("/proc/self/environ");
        QFile proc(path);
        QVERIFY(proc.open(QIODevice::ReadOnly));
        QCOMPARE(proc.size(), qint64(0));
        content = proc.readAll();
        // The row with a cap of 16 gives TooLarge only if there is more than that to read.
        QVERIFY(content.size() > 16);
        break;
    }
    case Kind::GrowingFile:
        QVERIFY(writeFile(path, content));
        writer = std::thread([native, &stop] {
            const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            const std::string chunk(4096, 'a');
            for (int i = 0; fd >= 0 && i < 4096 && !stop; ++i) {
                if (::write(fd, chunk.data(), chunk.size()) < 0)
                    break;
            }
            if (fd >= 0)
                ::close(fd);
        });
        break;
    }

    // On a thread, so that a read that blocks fails the row instead of
    // hanging the test.
    const QByteArray name = QFile::encodeName(path);
    auto reading = std::async(std::launch::async, [name, cap] {
        // Starting values no row expects, so a read that leaves the buffer or the error untouched
        // fails the comparison.
        std::string bytes = "left over";
        int err = -1;
        const RegularFile::Status st =
            RegularFile::read(name.constData(), std::size_t(cap), bytes, err);
        return std::make_tuple(st, err, bytes);
    });
    const bool done = reading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    stop = true;
    // Must come before any QVERIFY: a failed one returns, and destroying a thread that is still
    // joinable ends the program.
    if (writer.joinable())
        writer.join();
    if (!done && kind == Kind::Fifo) {
        // Let the blocked reader go before failing.
        const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    QVERIFY2(done, "the read blocked");
    const auto [gotStatus, gotError, bytes] = reading.get();

    QCOMPARE(gotStatus, status);
    QCOMPARE(gotError, error);
    if (status != RegularFile::Status::Read) {
        QCOMPARE(bytes, std::string());
    } else if (kind == Kind::GrowingFile) {
        // As much as had been written when the read reached the end, and
        // exactly those bytes.
        QVERIFY(bytes.size() >= std::size_t(content.size()));
        // The file holds nothing but 'a', so a buffer that was enlarged but not filled would show
        // here as NULs.
        QVERIFY2(bytes.find_first_not_of('a') == std::string::npos, "bytes not in the file");
        QFile final(path);
        QVERIFY(final.open(QIODevice::ReadOnly));
        // The writer has been joined, so this size is final and an upper limit for what the read
        // could have seen.
        QVERIFY(bytes.size() <= std::size_t(final.size()));
    } else {
        QCOMPARE(QByteArray::fromStdString(bytes), content);
    }
}

void tst_RegularFile::bufferIsSizedFromTheFile()
{
    // A small file under a large cap takes room for the file, not for the cap.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("small"));
    QVERIFY(writeFile(path, QByteArray(100, 'x')));

    // A buffer that remembers the largest size ever requested, which a later shrinking resize
    // would otherwise hide.
    struct Recording
    {
        std::string bytes;
        std::size_t largest = 0;
        void resize(std::size_t n)
        {
            largest = std::max(largest, n);
            bytes.resize(n);
        }
        char *data() { return &bytes[0]; }
        std::size_t size() const { return bytes.size(); }
    } buffer;
    QCOMPARE(RegularFile::read(QFile::encodeName(path).constData(), 64 << 20, buffer),
             RegularFile::Status::Read);
    QCOMPARE(buffer.bytes, std::string(100, 'x'));
    // Leaves slack above the 100 bytes of the file, yet is far below the 64 MiB cap; the size
    // reached is printed on failure.
    QVERIFY2(buffer.largest <= 4096, QByteArray::number(qulonglong(buffer.largest)).constData());
}

QTEST_GUILESS_MAIN(tst_RegularFile)
#include "tst_regularfile.moc"
