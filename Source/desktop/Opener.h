#ifndef OPENER_H
#define OPENER_H

#include <QByteArray>

// Starts the system's opener (macOS "open", elsewhere "suite-open") with one
// argument, without a shell, and waits for it. "open" is found through the
// search path; "suite-open" is taken from the application directory when it
// lies there, so that a suite folder carries its own, else from the path.
class Opener
{
public:
    static const char *program();

    // Returns whether the opener ran and exited with status 0. directory: the
    // application directory, as its bytes on disk. startupId, when given,
    // goes to the opener in DESKTOP_STARTUP_ID.
    static bool open(const QByteArray &argument, const QByteArray &directory,
                     const QByteArray &startupId = QByteArray());

    // Leaves the variable out of the environment the opener gets: for a
    // setting the launcher makes for itself alone.
    static void withholdVariable(const QByteArray &name);

private:
    static QByteArray s_withheld;
};

#endif // OPENER_H
