/*
 * Writes, reads, stamps and copies the files a test needs, reporting failure through the return
 * value. The writers all end in writeFile, which makes the missing folders first, so callers need
 * not prepare any. copyTree stops at its first failure and leaves what it has copied so far.
 */
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <utime.h>

namespace TestFiles {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The result is not checked here: without the folder, the open below fails.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // QFile buffers what it writes, so an error such as a full disk may show only at the flush.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

bool writeProgram(const QString &path, const QByteArray &script)
{
    return writeFile(path, script) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool writeFiles(const QString &dir, const Table &files)
{
    for (const auto &file : files)
        if (!writeFile(dir + QLatin1Char('/') + file.first, file.second))
            return false;
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeConfig(const QString &dir, const QStringList &keysAndValues)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("ProductConfig"));
    // A last key without a value is dropped: five strings give two elements.
    for (int i = 0; i + 1 < keysAndValues.size(); i += 2)
        writer.writeTextElement(keysAndValues.at(i), keysAndValues.at(i + 1));
    writer.writeEndElement();
    writer.writeEndDocument();
    return writeFile(dir + QStringLiteral("/ProductConfig.xml"), xml);
}

QString configValue(const QByteArray &xml, const QString &key)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return QString();
    while (reader.readNextStartElement()) {
        if (reader.name() == key)
            return reader.readElementText();
        // Skipping the whole element keeps the search to the root's direct children; a key nested
        // deeper is not found.
        reader.skipCurrentElement();
    }
    return QString();
}

bool setStamp(const QString &path, std::time_t when)
{
    const utimbuf times{when, when};
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
}

bool copyTree(const QString &from, const QString &to, const Filter &take)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // This needs from without a trailing slash: from "/a/b", "/a/b/c/d" becomes "c/d".
        const QString relative = path.mid(from.size() + 1);
        const QString target = to + QLatin1Char('/') + relative;
        const QFileInfo info = it.fileInfo();
        if (take && !take(relative))
            continue;
        // The filter may have refused the folder above, which is still walked, so it is made here
        // when something in it is taken.
        if (!QDir().mkpath(QFileInfo(target).path()))
            return false;
        // Links come first because isDir() follows them: a link to a folder would become a real
        // folder.
        if (info.isSymLink()) {
            if (!QFile::link(info.symLinkTarget(), target))
                return false;
        } else if (info.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(path, target) ||
                   !QFile::setPermissions(target, info.permissions() | QFile::WriteOwner)) {
            return false;
        }
    }
    return true;
}

} // namespace TestFiles
