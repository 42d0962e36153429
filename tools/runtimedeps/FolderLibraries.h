#ifndef FOLDERLIBRARIES_H
#define FOLDERLIBRARIES_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// The libraries a program in a suite folder needs, looked up as the dynamic
// loader looks them up on any machine the folder is copied to: only through
// run path entries relative to a file's own place ($ORIGIN), and only inside
// the folder. What a search does not find there comes from the customer's
// system, if it has it.
class FolderLibraries
{
public:
    // folder and program as the file system spells them; program normally
    // lies inside folder.
    static FolderLibraries resolve(const QByteArray &folder, const QByteArray &program);

    // Whether the program could be read as an ELF file.
    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    // The names of needed libraries that the folder does not carry and that
    // are not system libraries (SystemLibraries), sorted, each once.
    QStringList notCarried() const { return m_notCarried; }

private:
    QString m_error;
    QStringList m_notCarried;
};

#endif // FOLDERLIBRARIES_H
