#ifndef OPENER_H
#define OPENER_H

#include <QByteArray>

// Starts the system's opener (macOS "open", elsewhere "suite-open") with one
// argument, found through the search path, without a shell, and waits for it.
class Opener
{
public:
    static const char *program();

    // Returns whether the opener ran and exited with status 0.
    static bool open(const QByteArray &argument);

    // Leaves the variable out of the environment the opener gets: for a
    // setting the launcher makes for itself alone.
    static void withholdVariable(const QByteArray &name);

private:
    static QByteArray s_withheld;
};

#endif // OPENER_H
