#ifndef RUNNINGPROCESS_H
#define RUNNINGPROCESS_H

#include <string>
#include <vector>

// The running processes of this user whose executable is a given file: the
// same file, not the same name, so that a bundle whose program was replaced
// while an old copy runs counts as not running.
class RunningProcess
{
public:
    // Process ids from procRoot (the system's /proc, or a stand-in), in
    // ascending order. Entries that vanish or cannot be read while being
    // looked at are passed over.
    static std::vector<long> of(const std::string &executable,
                                const std::string &procRoot = "/proc");
};

#endif // RUNNINGPROCESS_H
