// A Log.so that must never be loaded: it says so and ends the program at once.

#include <unistd.h>

namespace {

__attribute__((constructor)) void announce()
{
    static const char text[] = "decoy Log.so loaded\n";
    if (::write(STDERR_FILENO, text, sizeof text - 1) < 0)
        ::_exit(43);
    ::_exit(42);
}

} // namespace
