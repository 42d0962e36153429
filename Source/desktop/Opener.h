#ifndef OPENER_H
#define OPENER_H

#include <QByteArray>
#include <QList>
#include <QPair>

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

    // The opener gets the variable as it is now, whatever the launcher sets
    // it to later for itself alone: called before that change.
    static void keepOriginal(const QByteArray &name);

private:
    // Each kept variable's "NAME=", and its entry as it was, or none.
    static QList<QPair<QByteArray, QByteArray>> s_originals;
};

#endif // OPENER_H
