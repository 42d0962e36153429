#ifndef TESTFILES_H
#define TESTFILES_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <ctime>
#include <functional>

// Small file helpers: every function returns whether it did all it was asked.
namespace TestFiles {

// Files by their paths relative to a folder.
using Table = QList<QPair<QString, QByteArray>>;
// Whether to take an entry, by its path relative to the folder walked.
using Filter = std::function<bool(const QString &relative)>;

// Writes the whole file, making the folders above it.
bool writeFile(const QString &path, const QByteArray &bytes);
// A program: the file, executable by its owner.
bool writeProgram(const QString &path, const QByteArray &script);
// Each file of the table, under dir.
bool writeFiles(const QString &dir, const Table &files);
// The whole file; empty when it cannot be read.
QByteArray readFile(const QString &path);

// dir/ProductConfig.xml with the keys and values given in turn, escaped as XML.
bool writeConfig(const QString &dir, const QStringList &keysAndValues);

// The text of a key of a ProductConfig.xml's contents (the first one of
// that name); empty when it is missing.
QString configValue(const QByteArray &xml, const QString &key);

// Sets the file's access and modification times.
bool setStamp(const QString &path, std::time_t when);

// Copies a folder tree: files with their permissions (and writable by their
// owner), directories, symbolic links as links. With a filter, only what it
// takes, and the folders above that.
bool copyTree(const QString &from, const QString &to, const Filter &take = Filter());

} // namespace TestFiles

#endif // TESTFILES_H
