#ifndef CHILDPROCESS_H
#define CHILDPROCESS_H

#include <functional>
#include <string>

// How suite-open and the launcher start programs. Each takes the program and
// its arguments as they are: no shell, no option parsing, no command text.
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

    // Starts the executable at path (looked up on PATH when search) with argv
    // and envp as they are, and does not wait for it: the caller reaps it
    // (reap()). Returns 0 with pid set, or the errno of a failed start.
    static int spawn(const char *path, bool search, char *const argv[], char *const envp[],
                     long &pid);
    // A descriptor that becomes readable once child pid has ended, for an
    // event loop to wait on (a pidfd); -1 where the system gives none, and
    // reap() is to be asked from time to time instead. The caller closes it.
    static int endDescriptor(long pid);
    // Reaps child pid without waiting: true, with its wait status, once it
    // has ended.
    static bool reap(long pid, int &waitStatus);
};

#endif // CHILDPROCESS_H
