#include "RunningProcess.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a process shows of itself is its own to write: only this much of it
// is read. A command line's first arguments fit well within it.
const std::size_t kMostCommandLine = 8192;
const std::size_t kMostStat = 1024;
// How many descendants are looked for: a product starts a few helpers.
const std::size_t kMostDescendants = 64;

bool isProcessId(const char *name)
{
    if (!*name || std::strlen(name) > 9)
        return false;
    for (const char *c = name; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

// Up to most bytes from the start of the file at path, never waiting.
bool readStart(const std::string &path, std::size_t most, std::string &text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    text.assign(most, '\0');
    std::size_t got = 0;
    while (got < most) {
        const ssize_t n = ::read(fd, &text[got], most - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                got = 0;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return got > 0;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the process at entry runs the file as a script: its first argument
// that is no option names the file, from the folder the process runs in when
// relative (an interpreter started as "sh ./program" or by the kernel for a
// "#!" line, "/bin/sh -e /path/program").
bool runsAsScript(const std::string &entry, const struct stat &wanted)
{
    std::string line;
    if (!readStart(entry + "/cmdline", kMostCommandLine, line))
        return false;
    std::string::size_type at = line.find('\0');
    bool optionsEnd = false;
    while (at != std::string::npos && at + 1 < line.size()) {
        const std::string::size_type begin = at + 1;
        at = line.find('\0', begin);
        // A cut argument is not looked at.
        if (at == std::string::npos)
            return false;
        const std::string argument = line.substr(begin, at - begin);
        if (argument.empty())
            return false;
        if (!optionsEnd && argument == "--") {
            optionsEnd = true;
            continue;
        }
        if (!optionsEnd && argument[0] == '-')
            continue;
        const std::string path = argument[0] == '/' ? argument : entry + "/cwd/" + argument;
        struct stat script;
        return ::stat(path.c_str(), &script) == 0 && sameFile(script, wanted);
    }
    return false;
}

// The fields of /proc/PID/stat after the program's name, which may hold
// spaces and parentheses itself: field 3 (the state) first.
bool statFields(const std::string &entry, std::vector<std::string> &fields)
{
    std::string text;
    if (!readStart(entry + "/stat", kMostStat, text))
        return false;
    const std::string::size_type close = text.rfind(')');
    if (close == std::string::npos)
        return false;
    fields.clear();
    std::string::size_type at = close + 1;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n'))
            ++at;
        const std::string::size_type end = text.find_first_of(" \n", at);
        if (at < text.size())
            fields.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = end;
    }
    return true;
}

bool toNumber(const std::string &text, long long &value)
{
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

bool isOurs(const std::string &entry)
{
    struct stat owner;
    return ::stat(entry.c_str(), &owner) == 0 && owner.st_uid == ::getuid();
}

} // namespace

std::vector<long> RunningProcess::of(const std::string &executable, const std::string &procRoot)
{
    std::vector<long> found;
    struct stat wanted;
    if (::stat(executable.c_str(), &wanted) != 0)
        return found;
    DIR *dir = ::opendir(procRoot.c_str());
    if (!dir)
        return found;
    while (const dirent *entry = ::readdir(dir)) {
        if (!isProcessId(entry->d_name))
            continue;
        const std::string process = procRoot + '/' + entry->d_name;
        // exe follows to the file the process runs: for another user's
        // process, or one that has just ended, it cannot be read.
        if (!isOurs(process))
            continue;
        struct stat exe;
        const bool runs = ::stat((process + "/exe").c_str(), &exe) == 0;
        if ((runs && sameFile(exe, wanted)) || (runs && runsAsScript(process, wanted)))
            found.push_back(std::strtol(entry->d_name, nullptr, 10));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<long> RunningProcess::withDescendants(const std::vector<long> &pids,
                                                  const std::string &procRoot)
{
    std::vector<long> family(pids);
    std::multimap<long, long> children;
    if (DIR *dir = ::opendir(procRoot.c_str())) {
        std::vector<std::string> fields;
        while (const dirent *entry = ::readdir(dir)) {
            if (!isProcessId(entry->d_name))
                continue;
            const std::string process = procRoot + '/' + entry->d_name;
            long long parent = 0;
            if (isOurs(process) && statFields(process, fields) && fields.size() > 1 &&
                toNumber(fields[1], parent))
                children.emplace(static_cast<long>(parent),
                                 std::strtol(entry->d_name, nullptr, 10));
        }
        ::closedir(dir);
    }
    const std::size_t most = pids.size() + kMostDescendants;
    for (std::size_t i = 0; i < family.size(); ++i) {
        const auto range = children.equal_range(family[i]);
        for (auto it = range.first; it != range.second && family.size() < most; ++it) {
            if (std::find(family.begin(), family.end(), it->second) == family.end())
                family.push_back(it->second);
        }
    }
    return family;
}

double RunningProcess::secondsRunning(long pid, const std::string &procRoot)
{
    std::vector<std::string> fields;
    long long started = 0;
    // Field 22: when the process started, in clock ticks after boot.
    if (pid <= 0 || !statFields(procRoot + '/' + std::to_string(pid), fields) ||
        fields.size() < 20 || !toNumber(fields[19], started))
        return -1;
    std::string uptime;
    if (!readStart(procRoot + "/uptime", 64, uptime))
        return -1;
    char *end = nullptr;
    const double sinceBoot = std::strtod(uptime.c_str(), &end);
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (end == uptime.c_str() || ticks <= 0)
        return -1;
    return std::max(0.0, sinceBoot - static_cast<double>(started) / static_cast<double>(ticks));
}
