#ifndef CHILDPROCESS_H
#define CHILDPROCESS_H

#include <functional>
#include <string>

// The two ways suite-open starts programs. Both take the program and its one
// argument as they are: no shell, no option parsing, no command text.
class ChildProcess
{
public:
    // Starts the executable at path with argv[0] = path and no arguments, in a
    // session of its own with stdin from /dev/null, and does not wait for it.
    // Returns 0 once the program is running, or the errno of the failed start
    // (exec failures included).
    static int startDetached(const std::string &path);

    // Starts the executable as startDetached does, but from a helper process
    // of its own session that stays the program's parent and then runs
    // watch(pid of the program) before it ends. Returns as startDetached,
    // once the program runs; the helper is left to run.
    static int startWatched(const std::string &path, const std::function<void(long)> &watch);

    // Starts program, looked up on PATH, with one argument, in a session of
    // its own with stdin from /dev/null, and waits for it at most waitMs
    // milliseconds. Returns 0 with ended and, when it ended, its wait status;
    // a program still running then is left running, never killed. Returns
    // the errno of a failed start (exec failures included).
    static int start(const char *program, const std::string &argument, int waitMs, bool &ended,
                     int &waitStatus);
};

#endif // CHILDPROCESS_H
