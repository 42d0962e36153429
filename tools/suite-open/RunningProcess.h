#ifndef RUNNINGPROCESS_H
#define RUNNINGPROCESS_H

#include <string>
#include <vector>

// The running processes of this user that run a given file: as their
// executable, or as the script an interpreter runs. The same file, not the
// same name, so that a bundle whose program was replaced while an old copy
// runs counts as not running. procRoot is the system's /proc, or a stand-in.
class RunningProcess
{
public:
    // Process ids in ascending order. Entries that vanish or cannot be read
    // while being looked at are passed over.
    static std::vector<long> of(const std::string &executable,
                                const std::string &procRoot = "/proc");

    // pids, then the processes of this user they started, and those these
    // started, nearest first: a program's windows may be a child's.
    static std::vector<long> withDescendants(const std::vector<long> &pids,
                                             const std::string &procRoot = "/proc");

    // How many seconds process pid has run; -1 when that cannot be read.
    static double secondsRunning(long pid, const std::string &procRoot = "/proc");
};

#endif // RUNNINGPROCESS_H
