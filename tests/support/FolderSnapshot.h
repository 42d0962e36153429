#ifndef FOLDERSNAPSHOT_H
#define FOLDERSNAPSHOT_H

#include <QString>
#include <QStringList>

// A record of a folder's contents, to see that a program left it as it was.
namespace FolderSnapshot {

// One line per entry under root, root itself included, sorted: path, type,
// size, mode, modification time, and the SHA-256 of each regular file or the
// target of each link. FIFOs and devices are never opened.
QStringList take(const QString &root);

// The lines that differ between two snapshots, for a failure message.
QString difference(const QStringList &before, const QStringList &after);

} // namespace FolderSnapshot

#endif // FOLDERSNAPSHOT_H
