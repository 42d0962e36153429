#include "RunningProcess.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    const uid_t self = ::getuid();
    while (const dirent *entry = ::readdir(dir)) {
        if (!isProcessId(entry->d_name))
            continue;
        const std::string process = procRoot + '/' + entry->d_name;
        struct stat owner;
        struct stat exe;
        // exe follows to the file the process runs: for another user's
        // process, or one that has just ended, it cannot be read.
        if (::stat(process.c_str(), &owner) != 0 || owner.st_uid != self ||
            ::stat((process + "/exe").c_str(), &exe) != 0)
            continue;
        if (exe.st_dev == wanted.st_dev && exe.st_ino == wanted.st_ino)
            found.push_back(std::strtol(entry->d_name, nullptr, 10));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}
