#include "FolderLibraries.h"

#include "ElfFile.h"
#include "RegularFile.h"
#include "SystemLibraries.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A program or library as the loader holds it.
struct Loaded
{
    ElfFile elf;
    QByteArray origin; // its directory, as $ORIGIN gives it
    int loader;        // the one whose need loaded it; -1 for the program
};

struct Search
{
    enum Outcome
    {
        NotHere,    // the loader goes on to the next directory
        NotCarried, // it stops, at a file outside the folder or one it cannot load
        Carried
    } outcome = NotHere;
    QByteArray directory; // where it was found, as named: its $ORIGIN
    QByteArray file;      // without links, inside the folder
    ElfFile elf;
};

QByteArray realPath(const QByteArray &path)
{
    return QByteArray::fromStdString(RegularFile::realPath(path.constData()));
}

QByteArray directoryOf(const QByteArray &path)
{
    const int slash = int(path.lastIndexOf('/'));
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

bool isInside(const QByteArray &path, const QByteArray &folder)
{
    return path.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

// The directory a run path entry names, for a file whose $ORIGIN is origin.
// Null for every other entry: an absolute or relative path, or one with
// $LIB or $PLATFORM, names a place on the machine it runs on, not in the
// folder's copy.
QByteArray expand(const QByteArray &entry, const QByteArray &origin)
{
    static const QByteArray plain("$ORIGIN");
    static const QByteArray braced("${ORIGIN}");
    QByteArray rest;
    if (entry.startsWith(braced))
        rest = entry.mid(braced.size());
    else if (entry.startsWith(plain) &&
             (entry.size() == plain.size() || entry[plain.size()] == '/'))
        rest = entry.mid(plain.size());
    else
        return QByteArray();
    if (rest.contains('$'))
        return QByteArray();
    return origin + rest;
}

Search lookIn(const QByteArray &directory, const QByteArray &name, const QByteArray &folder,
              const ElfFile &program)
{
    Search search;
    const QByteArray file = realPath(directory + '/' + name);
    if (file.isEmpty())
        return search; // nothing there, or a link that leads nowhere
    if (!isInside(file, folder)) {
        search.outcome = Search::NotCarried;
        return search;
    }
    search.elf = ElfFile::readNative(file);
    // Libraries of another word size or machine are passed over; any other
    // file that is no library ends the search with an error.
    if (search.elf.isValid() && !search.elf.sameTarget(program))
        return search;
    search.outcome = search.elf.isValid() ? Search::Carried : Search::NotCarried;
    search.directory = directory;
    search.file = file;
    return search;
}

// Where glibc's loader looks for a need of loaded[index]: a file with
// DT_RUNPATH, in those entries only; one without, in its DT_RPATH, then in
// the DT_RPATH of the file that loaded it, and so on up to the program (files
// with DT_RUNPATH on the way add nothing). Then comes LD_LIBRARY_PATH, the
// system's cache and directories: all outside the folder.
Search find(const QByteArray &name, int index, const QVector<Loaded> &loaded,
            const QByteArray &folder)
{
    Search search;
    if (name.contains('/'))
        return search; // a path, taken as it is from the working directory
    const ElfFile &program = loaded.first().elf;
    const auto lookThrough = [&](const Loaded &owner) {
        for (const QByteArray &entry : owner.elf.rawSearchPaths()) {
            const QByteArray directory = expand(entry, owner.origin);
            if (directory.isNull())
                continue;
            search = lookIn(directory, name, folder, program);
            if (search.outcome != Search::NotHere)
                return true;
        }
        return false;
    };
    if (loaded[index].elf.hasRunPath()) {
        lookThrough(loaded[index]);
        return search;
    }
    for (int i = index; i >= 0; i = loaded[i].loader)
        if (!loaded[i].elf.hasRunPath() && lookThrough(loaded[i]))
            return search;
    return search;
}

QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

FolderLibraries FolderLibraries::resolve(const QByteArray &folder, const QByteArray &program)
{
    FolderLibraries result;
    const QByteArray root = realPath(folder);
    if (root.isEmpty()) {
        result.m_error = QStringLiteral("the folder cannot be opened: ") +
                         QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    // The program's $ORIGIN is where it really lies, links resolved.
    QByteArray programFile = realPath(program);
    if (programFile.isEmpty())
        programFile = program;
    const ElfFile elf = ElfFile::readNative(programFile);
    if (!elf.isValid()) {
        result.m_error = elf.errorString();
        return result;
    }

    // Breadth first, as the loader loads them: the first search for a name
    // decides, and a file is loaded once, whatever names it is needed by.
    QVector<Loaded> loaded{Loaded{elf, directoryOf(programFile), -1}};
    QHash<QByteArray, int> byName; // index in loaded; -1: not carried
    QHash<QByteArray, int> byFile;
    if (!elf.rawSoname().isEmpty())
        byName.insert(elf.rawSoname(), 0);
    QSet<QString> notCarried;
    for (int i = 0; i < loaded.size(); ++i) {
        const QByteArrayList needs = loaded[i].elf.rawNeeded();
        for (const QByteArray &name : needs) {
            if (byName.contains(name))
                continue;
            const Search search = find(name, i, loaded, root);
            if (search.outcome != Search::Carried) {
                byName.insert(name, -1);
                const QString shown = QFile::decodeName(name);
                if (!SystemLibraries::contains(shown))
                    notCarried.insert(shown);
                continue;
            }
            int index = byFile.value(search.file, -1);
            if (index < 0) {
                index = int(loaded.size());
                byFile.insert(search.file, index);
                loaded.append(Loaded{search.elf, search.directory, i});
                const QByteArray soname = search.elf.rawSoname();
                if (!soname.isEmpty() && !byName.contains(soname))
                    byName.insert(soname, index);
            }
            byName.insert(name, index);
        }
    }
    result.m_notCarried = sorted(notCarried);
    return result;
}
