/*
 * Records a folder tree as sorted text lines, one per entry, so that two snapshots can be compared
 * as plain string lists. take() walks the tree and has describe() turn each entry into a line with
 * its type, size, mode, modification time and content hash or link target. difference() then
 * reports the lines found in only one of the two.
 */
#include "FolderSnapshot.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace FolderSnapshot {

namespace {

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

QString describe(const QString &path, const QString &shown)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    // lstat describes a link itself rather than its target, so a dangling link still gets a full
    // line.
    if (::lstat(name.constData(), &st) != 0)
        return shown + QStringLiteral(" missing");
    QString line = QStringLiteral("%1 %2 size=%3 mode=%4 mtime=%5.%6")
                       .arg(shown, typeOf(st.st_mode))
                       .arg(qint64(st.st_size))
                       .arg(st.st_mode & 07777, 0, 8)
                       .arg(qint64(st.st_mtim.tv_sec))
                       .arg(qint64(st.st_mtim.tv_nsec));
    if (S_ISREG(st.st_mode)) {
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (file.open(QIODevice::ReadOnly) && hash.addData(&file))
            line += QStringLiteral(" sha256=") + QString::fromLatin1(hash.result().toHex());
        else
            line += QStringLiteral(" unreadable");
    } else if (S_ISLNK(st.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        // readlink adds no terminating zero and returns the length, so the buffer is cut to that;
        // a failure leaves an empty target.
        target.resize(n > 0 ? int(n) : 0);
        line += QStringLiteral(" -> ") + QFile::decodeName(target);
    }
    return line;
}

} // namespace

QStringList take(const QString &root)
{
    QStringList lines{describe(root, QStringLiteral("."))};
    // Hidden and System bring in dot files, fifos and broken links. Linked folders are listed but
    // not entered, as FollowSymlinks is not set.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Strips root and the slash after it, so root must be given without a trailing slash: with
        // "/tmp/a", "/tmp/a/b/c" becomes "b/c".
        lines << describe(path, path.mid(root.size() + 1));
    }
    // The iterator promises no order, so sorting makes snapshots of the same state equal as lists.
    lines.sort();
    return lines;
}

// A changed entry shows up twice, its old line with "- " and its new one with "+ "; equal
// snapshots give an empty string.
QString difference(const QStringList &before, const QStringList &after)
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

} // namespace FolderSnapshot
