/*
 * Runs the opener as a child process with a filtered copy of this process's environment and blocks
 * until it ends; a variable must be withheld before open is called.
 */
#include "Opener.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

QByteArray Opener::s_withheld;

void Opener::withholdVariable(const QByteArray &name)
{
    // Holds one name, so a later call replaces it. With the "=", withholding AB drops AB=1 but
    // keeps ABC=1.
    s_withheld = name + '=';
}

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
    std::vector<char *> env;
    for (char **entry = environ; *entry; ++entry) {
        // An empty prefix would match every entry and leave the child no environment, so it is
        // tested first.
        if (s_withheld.isEmpty() || std::strncmp(*entry, s_withheld.constData(),
                                                 static_cast<size_t>(s_withheld.size())) != 0)
            env.push_back(*entry);
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, env.data()) != 0)
        return false;
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
