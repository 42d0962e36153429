/*
 * Builds folders with known contents, turns a folder into comparable text lines and drives one
 * launcher process on an X display. pictureNames, pictureSize and pictureColour are the shared
 * source of what layOutGoodSuite writes, so a test can work out the expected pixels without
 * reading a file. The snapshot functions take a folder as plain strings, to be compared before and
 * after a run. A LauncherRun is used in order: start, waitForWindows for the window ids, then
 * title, size or grab with such an id, and last closeAndWait. Failures come back as false with a
 * reason in pWhy, where the function takes one.
 */
#include "SuiteRun.h"

#include "WindowGrabber.h"
#include "XDisplay.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace suiterun {

namespace {

// The title goes in without escaping, so a title with "&" or "<" in it would make the XML
// malformed. It is encoded as UTF-8 to agree with the declaration in the first line.
QByteArray goodConfig(const QString &title)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ProductConfig>\n"
           "  <ProductName>Battery Suite</ProductName>\n"
           "  <HomePage>https://www.example.com/suite/</HomePage>\n"
           "  <AID></AID>\n"
           "  <RegnowURL>https://shop.example.com/buy?affiliate=%s</RegnowURL>\n"
           "  <Order>https://shop.example.com/buy?item=42</Order>\n"
           "  <DVDName>DVD Tool</DVDName>\n"
           "  <VideoName>Video Tool</VideoName>\n"
           "  <copyRight>Copyright &#169; 2026 Example%All rights reserved.</copyRight>\n"
           "  <DVDFeatureName>Burn discs</DVDFeatureName>\n"
           "  <DVDDescription>1. Burn. 2. Copy. 3. Label your discs.</DVDDescription>\n"
           "  <VideoFeatureName>Edit video</VideoFeatureName>\n"
           "  <VideoDescription>Cut, join and convert video files.</VideoDescription>\n"
           "  <Title>" +
           title.toUtf8() +
           "</Title>\n"
           "</ProductConfig>\n";
}

// Expects a mode from lstat: stat would follow a link, and the "link" answer could not come up.
// Sockets and devices fall through to "other".
QString typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return QStringLiteral("file");
    if (S_ISDIR(mode))
        return QStringLiteral("dir");
    if (S_ISLNK(mode))
        return QStringLiteral("link");
    if (S_ISFIFO(mode))
        return QStringLiteral("fifo");
    return QStringLiteral("other");
}

// Describes one entry without following a link at its end. The caller passes the real path for the
// system calls and a shorter name for the line, so that lines from two different roots can be
// compared. An entry that cannot be examined still gives a line, so its loss shows up as a
// difference.
QString describe(const QString &path, const QString &shown)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) != 0)
        return shown + QStringLiteral(" missing");
    // The mask drops the file type and keeps the permission bits, so 0100644 is shown as 644. The
    // nanoseconds have no leading zeros: "5.7" means 5 seconds and 7 nanoseconds, which is enough
    // for a test of equality.
    QString line = QStringLiteral("%1 %2 size=%3 mode=%4 mtime=%5.%6")
                       .arg(shown, typeOf(st.st_mode))
                       .arg(qint64(st.st_size))
                       .arg(st.st_mode & 07777, 0, 8)
                       .arg(qint64(st.st_mtim.tv_sec))
                       .arg(qint64(st.st_mtim.tv_nsec));
    // Contents are read for regular files alone, because opening a FIFO for reading would block
    // until some writer came. A file without read permission gets "unreadable" in place of a hash,
    // so it can still be compared.
    if (S_ISREG(st.st_mode)) {
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (file.open(QIODevice::ReadOnly) && hash.addData(&file))
            line += QStringLiteral(" sha256=") + QString::fromLatin1(hash.result().toHex());
        else
            line += QStringLiteral(" unreadable");
    } else if (S_ISLNK(st.st_mode)) {
        // readlink adds no terminating zero, so the buffer is cut to the count it returns. A
        // failure returns -1 and gives an empty target.
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        target.resize(n > 0 ? int(n) : 0);
        line += QStringLiteral(" -> ") + QFile::decodeName(target);
    }
    return line;
}

// Runs a short helper program to its end, bounded; its standard output.
bool runTool(const QString &program, const QStringList &arguments,
             const QProcessEnvironment &environment, int timeoutMs, QByteArray *pOut)
{
    // The limit holds for each wait separately: starting, finishing and the wait after a kill. A
    // tool that hangs can therefore take about twice timeoutMs once it has started.
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForStarted(timeoutMs))
        return false;
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(timeoutMs);
        return false;
    }
    // The output is handed over even when the tool ends with an error, but *pOut stays untouched
    // if the tool did not start or had to be killed.
    if (pOut)
        *pOut = tool.readAllStandardOutput();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace

// The literal is split before "fung" because "f" is a hex digit: written in one piece, \xbc would
// run on into it and no longer be one byte.
QString goodTitle()
{
    return QString::fromUtf8("Battery Suite \xe2\x80\x94 Pr\xc3\xbc"
                             "fung \xe2\x9c\x93");
}

// The order matters: pictureColour derives each colour from the position in this list, so a name
// put in the middle changes the colours after it.
QStringList pictureNames()
{
    return {QStringLiteral("background"),    QStringLiteral("suite_icon"),
            QStringLiteral("homepage"),      QStringLiteral("homepage_down"),
            QStringLiteral("homepage_on"),   QStringLiteral("purchase"),
            QStringLiteral("purchase_down"), QStringLiteral("purchase_on"),
            QStringLiteral("button"),        QStringLiteral("button_down"),
            QStringLiteral("button_on"),     QStringLiteral("button_dis")};
}

// The prefix test covers all four button states. The home page and purchase pictures take the last
// size, as would an unknown name.
QSize pictureSize(const QString &name)
{
    if (name == QLatin1String("background"))
        return QSize(688, 419);
    if (name == QLatin1String("suite_icon"))
        return QSize(64, 64);
    if (name.startsWith(QLatin1String("button")))
        return QSize(240, 72);
    return QSize(110, 36);
}

// Each name gets its own colour by its position. "background", at index 0, gives 0x204060 +
// 0x0a0b0c = 0x2a4b6c; "button_dis", at index 11, gives 0x98c4f0. No channel overflows into the
// next up to there. An unknown name has index -1 and gives plain 0x204060.
unsigned pictureColour(const QString &name)
{
    return 0x204060 + 0x0a0b0c * unsigned(pictureNames().indexOf(name) + 1);
}

// The format carries no alpha, so rgb needs just its lower 24 bits and the picture comes out
// opaque.
QByteArray pngBytes(QSize size, unsigned rgb)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(rgb);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Replaces what the file held; the folder must exist already. QFile buffers its writes, so the
// flush is needed for an error such as a full disk to reach the return value.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// Stops at the first failure and leaves what it has made so far. QFile::copy does not overwrite,
// so dir must not hold a launcher from an earlier call.
bool layOutGoodSuite(const QString &dir, QString *pWhy, const QString &title)
{
    const auto fail = [&](const QString &why) {
        if (pWhy)
            *pWhy = why;
        return false;
    };
    if (!QDir().mkpath(dir + QStringLiteral("/images")))
        return fail(QStringLiteral("cannot make ") + dir);
    const QString log = QStringLiteral(LOG_PATH);
    if (!QFile::copy(QStringLiteral(LAUNCHER_PATH), dir + QStringLiteral("/Launcher")) ||
        !QFile::copy(log, dir + QLatin1Char('/') + QFileInfo(log).fileName()))
        return fail(QStringLiteral("cannot copy the launcher into ") + dir);
    if (!writeFile(dir + QStringLiteral("/ProductConfig.xml"), goodConfig(title)))
        return fail(QStringLiteral("cannot write the configuration"));
    for (const QString &name : pictureNames()) {
        if (!writeFile(dir + QStringLiteral("/images/") + name + QStringLiteral(".png"),
                       pngBytes(pictureSize(name), pictureColour(name))))
            return fail(QStringLiteral("cannot write the picture ") + name);
    }
    return true;
}

bool copyTree(const QString &from, const QString &to, QString *pWhy)
{
    const auto fail = [&](const QString &why) {
        if (pWhy)
            *pWhy = why;
        return false;
    };
    if (!QDir().mkpath(to))
        return fail(QStringLiteral("cannot make ") + to);
    // System is needed for FIFOs, devices and dangling links to be listed, Hidden for dot files.
    // Links to directories are not entered, since FollowSymlinks is not given.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The rest of the path keeps its leading slash: with from "/a/b", "/a/b/images/x.png"
        // gives "/images/x.png". For that, from must not end in a slash.
        const QString target = to + path.mid(from.size());
        const QFileInfo info(path);
        // Links are sorted out first because isDir and copy both follow them, and a link would
        // otherwise be copied as the thing it points to.
        if (info.isSymLink()) {
            if (!QFile::link(info.symLinkTarget(), target))
                return fail(QStringLiteral("cannot link ") + target);
        } else if (info.isDir()) {
            if (!QDir().mkpath(target))
                return fail(QStringLiteral("cannot make ") + target);
        } else if (!QFile::copy(path, target)) {
            return fail(QStringLiteral("cannot copy ") + path);
        }
    }
    return true;
}

// The root is shown as "." and the others by their path below it: with root "/t/s", "/t/s/images"
// becomes "images". The iterator promises no order, so the lines are sorted before anyone compares
// two lists.
QStringList snapshot(const QString &root)
{
    QStringList lines{describe(root, QStringLiteral("."))};
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        lines << describe(path, path.mid(root.size() + 1));
    }
    lines.sort();
    return lines;
}

// An entry that changed shows up twice, with its old line after "- " and its new one after "+ ".
// Equal snapshots give an empty string.
QString snapshotDifference(const QStringList &before, const QStringList &after)
{
    QStringList out;
    for (const QString &line : before)
        if (!after.contains(line))
            out << QStringLiteral("- ") + line;
    for (const QString &line : after)
        if (!before.contains(line))
            out << QStringLiteral("+ ") + line;
    return out.join(QLatin1Char('\n'));
}

QProcessEnvironment launcherEnvironment(const QString &display, const QString &lang)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL, the other LC_ variables and LANGUAGE can override LANG, so they have to go before
    // LANG is set. keys() returns a list of its own, which makes it possible to remove entries
    // inside the loop.
    for (const QString &name : env.keys()) {
        if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") ||
            name.startsWith(QLatin1String("LC_")))
            env.remove(name);
    }
    if (!lang.isNull())
        env.insert(QStringLiteral("LANG"), lang);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

LauncherRun::LauncherRun(const QString &display) : m_display(display)
{
    // Straight through to the test's output: a pipe nobody reads could fill and stall it.
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
}

LauncherRun::~LauncherRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

// Returns once the process runs, which is well before it has a window. waitForWindows needs the
// process id and so comes after this.
bool LauncherRun::start(const QString &program, const QStringList &arguments,
                        const QString &workingDir, const QProcessEnvironment &environment,
                        int timeoutMs, QString *pWhy)
{
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(workingDir);
    m_process.start(program, arguments);
    if (m_process.waitForStarted(timeoutMs))
        return true;
    if (pWhy)
        *pWhy = QStringLiteral("cannot start ") + program + QStringLiteral(": ") +
                m_process.errorString();
    return false;
}

// Works in three steps: a blocking search for a first window, a ping that shows the launcher has
// reached its event loop, and a second search for the final list. An empty why means that nothing
// has failed yet. *pWindows is written in the last step alone.
bool LauncherRun::waitForWindows(int timeoutMs, QStringList *pWindows, QString *pWhy)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    QProcess search;
    search.setProcessEnvironment(env);
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"),
                  QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                  QString::number(m_process.processId())});
    const QDeadlineTimer deadline(timeoutMs);
    QString why;
    if (!search.waitForStarted(timeoutMs))
        why = QStringLiteral("cannot run xdotool: ") + search.errorString();
    // Either may end first: xdotool with the window, or the launcher without one.
    while (why.isEmpty() && search.state() != QProcess::NotRunning) {
        // The launcher's end is tested ahead of the deadline, so its exit code is reported when
        // both apply. The wait goes in slices of 100 ms to give both tests their turn.
        if (m_process.state() == QProcess::NotRunning)
            why = QStringLiteral("the launcher ended without a window, exit code ") +
                  QString::number(m_process.exitCode());
        else if (deadline.hasExpired())
            why = QStringLiteral("no window within %1 ms").arg(timeoutMs);
        else
            search.waitForFinished(100);
    }
    if (search.state() != QProcess::NotRunning) {
        search.kill();
        search.waitForFinished(10000);
    }
    if (why.isEmpty()) {
        // A second window (a message box, say) made during start-up is there
        // once the launcher answers from its event loop; a short quiet period
        // more for one that comes just after.
        const QStringList found = QString::fromLatin1(search.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        XWindowCloser x(m_display);
        if (found.isEmpty() || !x.ping(found.first().toULong(), timeoutMs))
            why = QStringLiteral("the launcher did not answer from its event loop");
        QThread::msleep(200);
    }
    // Asks again without --sync, since windows may have come or gone since the first search. The
    // result of runTool is ignored: an empty list is what decides.
    if (why.isEmpty()) {
        QByteArray out;
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(m_process.processId())},
                env, 10000, &out);
        *pWindows = QString::fromLatin1(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (pWindows->isEmpty())
            why = QStringLiteral("the window went away again");
    }
    if (!why.isEmpty() && pWhy)
        *pWhy = why;
    return why.isEmpty();
}

QString LauncherRun::title(const QString &window) const
{
    XWindowCloser x(m_display);
    return x.title(window.toULong());
}

// Reads the size from the tool's text: "Geometry: 688x419" gives QSize(688, 419). A failed call or
// other text gives an invalid QSize, which equals no real size.
QSize LauncherRun::size(const QString &window) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    QByteArray out;
    if (!runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window}, env,
                 10000, &out))
        return QSize();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)"))
                                          .match(QString::fromLatin1(out));
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

QImage LauncherRun::grab(const QString &window) const
{
    WindowGrabber grabber(m_display);
    return grabber.grab(window.toULong());
}

// True says that the process ended, not that it ended well: a crash ends it too. Callers look at
// exitStatus and exitCode afterwards.
bool LauncherRun::closeAndWait(const QString &window, int timeoutMs, QString *pWhy)
{
    XWindowCloser x(m_display);
    QString why;
    if (!x.isConnected() || !x.close(window.toULong()))
        why = QStringLiteral("cannot send WM_DELETE_WINDOW");
    else if (!m_process.waitForFinished(timeoutMs))
        why = QStringLiteral("the launcher did not end within %1 ms of closing").arg(timeoutMs);
    if (!why.isEmpty() && pWhy)
        *pWhy = why;
    return why.isEmpty();
}

} // namespace suiterun
