#include "Opener.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

QList<QPair<QByteArray, QByteArray>> Opener::s_originals;

void Opener::keepOriginal(const QByteArray &name)
{
    const QByteArray prefix = name + '=';
    for (const auto &kept : std::as_const(s_originals)) {
        if (kept.first == prefix)
            return;
    }
    s_originals.append({prefix, qEnvironmentVariableIsSet(name.constData())
                                    ? prefix + qgetenv(name.constData())
                                    : QByteArray()});
}

const char *Opener::program()
{
#ifdef __APPLE__
    return "open";
#else
    return "suite-open";
#endif
}

namespace {

// The opener beside the launcher, when there is one that can run.
QByteArray openerInDirectory(const QByteArray &directory)
{
#ifdef __APPLE__
    Q_UNUSED(directory);
    return QByteArray();
#else
    if (directory.isEmpty())
        return QByteArray();
    const QByteArray path = directory + '/' + Opener::program();
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(path.constData(), X_OK) != 0)
        return QByteArray();
    return path;
#endif
}

} // namespace

bool Opener::open(const QByteArray &argument, const QByteArray &directory,
                  const QByteArray &startupId)
{
    QByteArray name(program());
    QByteArray arg(argument);
    const QByteArray beside = openerInDirectory(directory);
    char *argv[] = {name.data(), arg.data(), nullptr};
    static const char kStartupId[] = "DESKTOP_STARTUP_ID=";
    QByteArray startup = kStartupId + startupId;
    std::vector<char *> env;
    QList<QByteArray> originals;
    for (const auto &kept : std::as_const(s_originals)) {
        if (!kept.second.isEmpty())
            originals.append(kept.second);
    }
    for (char **entry = environ; *entry; ++entry) {
        bool changed = false;
        for (const auto &kept : std::as_const(s_originals))
            changed = changed || std::strncmp(*entry, kept.first.constData(),
                                              static_cast<size_t>(kept.first.size())) == 0;
        // An id the launcher was started with is not the opener's.
        const bool oldId = std::strncmp(*entry, kStartupId, sizeof kStartupId - 1) == 0;
        if (!changed && !oldId)
            env.push_back(*entry);
    }
    for (QByteArray &original : originals)
        env.push_back(original.data());
    if (!startupId.isEmpty())
        env.push_back(startup.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        beside.isEmpty()
            ? ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, env.data())
            : ::posix_spawn(&pid, beside.constData(), nullptr, nullptr, argv, env.data());
    if (spawned != 0)
        return false;
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
