#ifndef LIBRARYCHECK_H
#define LIBRARYCHECK_H

#include <QByteArray>
#include <QStringList>

class Findings;

// Checks that the folder's programs, the launcher and the opener, find the
// libraries a customer's desktop may lack inside the folder itself: an
// unpacked folder runs only where Qt and the rest are installed.
class LibraryCheck
{
public:
    static void run(const QByteArray &folder, Findings &findings);

private:
    static void check(const QByteArray &folder, const char *program, Findings &findings);
    // "a, b, c" when few, else the first ones and how many more.
    static QString listed(const QStringList &names);
};

#endif // LIBRARYCHECK_H
