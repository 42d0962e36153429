#ifndef ELFFILE_H
#define ELFFILE_H

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QVersionNumber>

// What an ELF program or library asks of the dynamic loader: the libraries
// it needs, where it says to look for them, and the symbol versions it needs
// of them. Read from the section headers; any bytes give either that or an
// error, never a crash.
class ElfFile
{
public:
    // The file at path, in the file system's own bytes (maybe not UTF-8),
    // read through RegularFile: a FIFO, device or directory is refused, not
    // waited on.
    static ElfFile readNative(const QByteArray &path);
    // Whether the file at path starts as an ELF file does: a test that reads
    // a few bytes, for folders whose other files may be large. A FIFO is not
    // waited on.
    static bool startsAsElf(const QByteArray &path);

    bool isValid() const { return m_error.isEmpty(); }
    // Why the file could not be read ("not an ELF file", ...); empty when valid.
    QString errorString() const { return m_error; }

    // DT_NEEDED, as the bytes in the file and in its order.
    const QByteArrayList &rawNeeded() const { return m_needed; }
    // DT_RUNPATH, else DT_RPATH, split at ':' and as written ("$ORIGIN/lib").
    const QByteArrayList &rawSearchPaths() const { return m_searchPaths; }
    // Whether rawSearchPaths() is DT_RUNPATH, which the loader applies to
    // this file's own needs only, rather than DT_RPATH.
    bool hasRunPath() const { return m_hasRunPath; }
    const QByteArray &rawSoname() const { return m_soname; }

    // The highest version this file needs whose name starts with prefix:
    // 2.34 for "GLIBC_" when it needs GLIBC_2.34 and GLIBC_2.2.5. Null when
    // it needs none.
    QVersionNumber neededVersion(const QString &prefix) const;

    // Whether the loader of a program like other takes this file as a
    // library: the same word size, byte order and machine.
    bool sameTarget(const ElfFile &other) const;

private:
    static ElfFile parse(QByteArray &buffer);
    static ElfFile failed(const QString &why);

    QString m_error = QStringLiteral("not read");
    QByteArrayList m_needed;
    QByteArrayList m_searchPaths;
    QByteArray m_soname;
    bool m_hasRunPath = false;
    QByteArrayList m_versions; // every version name needed, of any library
    int m_class = 0;
    int m_byteOrder = 0;
    int m_machine = 0;
};

#endif // ELFFILE_H
