#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

pid_t waitFor(pid_t pid, int &status)
{
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited;
}

// Waits for pid until it ends or waitMs have passed.
int waitAtMost(pid_t pid, int waitMs, bool &ended, int &status)
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long deadline = now.tv_sec * 1000LL + now.tv_nsec / 1000000 + waitMs;
    for (;;) {
        const pid_t waited = ::waitpid(pid, &status, WNOHANG);
        if (waited == pid) {
            ended = true;
            return 0;
        }
        if (waited < 0 && errno != EINTR)
            return errno;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec * 1000LL + now.tv_nsec / 1000000 >= deadline)
            return 0;
        // Short steps: a quick failure is seen at once, and the wait costs nothing.
        const timespec step = {0, 5 * 1000 * 1000};
        ::nanosleep(&step, nullptr);
    }
}

// Runs in the forked child: only async-signal-safe calls. Returns only on
// failure, with the errno to report.
int execInOwnSession(char *const argv[])
{
    if (::setsid() < 0)
        return errno;

    // The program starts with a clean signal state, not whatever our parent left us.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &dfl, nullptr);

    int nul = ::open("/dev/null", O_RDONLY);
    if (nul < 0)
        return errno;
    if (nul != STDIN_FILENO) {
        if (::dup2(nul, STDIN_FILENO) < 0)
            return errno;
        ::close(nul);
    }

    ::execv(argv[0], argv);
    return errno;
}

} // namespace

namespace {

void writeAll(int fd, int value)
{
    ssize_t written;
    do {
        written = ::write(fd, &value, sizeof value);
    } while (written < 0 && errno == EINTR);
}

// Reads one int from fd, which is then closed: sizeof(int) when it came
// whole, 0 at end of file, -1 with errno set on a failed read.
ssize_t readAndClose(int fd, int &value)
{
    ssize_t got;
    do {
        got = ::read(fd, &value, sizeof value);
    } while (got < 0 && errno == EINTR);
    const int err = errno;
    ::close(fd);
    errno = err;
    return got;
}

// Starts path in a session of its own; its pid in pid. Returns 0 once it
// runs, or the errno of the failed start, the child reaped.
int startChild(const std::string &path, pid_t &pid)
{
    // Everything the child needs is made before fork: it must not allocate.
    std::vector<char> arg0(path.begin(), path.end());
    arg0.push_back('\0');
    char *argv[] = {arg0.data(), nullptr};

    // The child writes its errno here if it cannot exec; a successful exec
    // closes the pipe (close-on-exec) and the read sees end of file.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;

    pid = ::fork();
    if (pid < 0) {
        int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return err;
    }
    if (pid == 0) {
        ::close(fds[0]);
        writeAll(fds[1], execInOwnSession(argv));
        ::_exit(127);
    }

    ::close(fds[1]);
    int childErr = 0;
    const ssize_t got = readAndClose(fds[0], childErr);
    const int readErr = errno;

    if (got == 0)
        return 0;
    // The start failed: the child is ours to reap.
    int status = 0;
    waitFor(pid, status);
    if (got == static_cast<ssize_t>(sizeof childErr) && childErr != 0)
        return childErr;
    return got < 0 ? readErr : EIO;
}

} // namespace

int ChildProcess::startDetached(const std::string &path)
{
    pid_t pid = 0;
    return startChild(path, pid);
}

int ChildProcess::startWatched(const std::string &path, const std::function<void(long)> &watch)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    const pid_t helper = ::fork();
    if (helper < 0) {
        int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return err;
    }
    if (helper == 0) {
        // The helper: our caller waits for us, never for it.
        ::close(fds[0]);
        ::setsid();
        pid_t pid = 0;
        const int err = startChild(path, pid);
        writeAll(fds[1], err);
        ::close(fds[1]);
        if (err == 0)
            watch(pid);
        ::_exit(0);
    }
    ::close(fds[1]);
    int err = 0;
    const ssize_t got = readAndClose(fds[0], err);
    const int readErr = errno;
    if (got == static_cast<ssize_t>(sizeof err))
        return err;
    // The helper ended without a word: it is ours to reap.
    int status = 0;
    waitFor(helper, status);
    return got < 0 ? readErr : EIO;
}

int ChildProcess::start(const char *program, const std::string &argument, int waitMs, bool &ended,
                        int &waitStatus)
{
    ended = false;
    waitStatus = 0;
    std::vector<char> name(program, program + std::char_traits<char>::length(program) + 1);
    std::vector<char> arg(argument.begin(), argument.end());
    arg.push_back('\0');
    char *argv[] = {name.data(), arg.data(), nullptr};

    // What it starts (a browser, on some desktops) must outlive us and our
    // caller: a session of its own, no terminal input, a clean signal state.
    posix_spawnattr_t attr;
    int err = ::posix_spawnattr_init(&attr);
    if (err != 0)
        return err;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &all);
    ::posix_spawnattr_setflags(&attr,
                               POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    err = ::posix_spawn_file_actions_init(&actions);
    if (err == 0) {
        err = ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        pid_t pid = 0;
        if (err == 0)
            err = ::posix_spawnp(&pid, program, &actions, &attr, argv, environ);
        ::posix_spawn_file_actions_destroy(&actions);
        if (err == 0)
            err = waitAtMost(pid, waitMs, ended, waitStatus);
    }
    ::posix_spawnattr_destroy(&attr);
    return err;
}

int ChildProcess::spawn(const char *path, bool search, char *const argv[], char *const envp[],
                        long &pid)
{
    pid_t child = 0;
    const int err = search ? ::posix_spawnp(&child, path, nullptr, nullptr, argv, envp)
                           : ::posix_spawn(&child, path, nullptr, nullptr, argv, envp);
    if (err == 0)
        pid = static_cast<long>(child);
    return err;
}

int ChildProcess::endDescriptor(long pid)
{
#if defined(__linux__) && defined(SYS_pidfd_open)
    // Linux 5.3 and later; an older kernel says ENOSYS. The child is not
    // reaped yet, so the id is still its own.
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    (void)pid;
    return -1;
#endif
}

bool ChildProcess::reap(long pid, int &waitStatus)
{
    pid_t waited;
    do {
        waited = ::waitpid(static_cast<pid_t>(pid), &waitStatus, WNOHANG);
    } while (waited < 0 && errno == EINTR);
    // Reaped by someone else (ECHILD): it has ended all the same.
    if (waited < 0)
        waitStatus = 0;
    return waited != 0;
}
