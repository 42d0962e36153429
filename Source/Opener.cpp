#include "Opener.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

const char *Opener::program()
{
#ifdef __APPLE__
    return "open";
#else
    return "suite-open";
#endif
}

bool Opener::open(const QByteArray &argument)
{
    QByteArray name(program());
    QByteArray arg(argument);
    char *argv[] = {name.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
