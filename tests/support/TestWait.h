#ifndef TESTWAIT_H
#define TESTWAIT_H

#include "TestPaths.h"

#include <functional>

// Waiting for a condition rather than for the clock: a test goes on as soon
// as what it waits for holds, and the deadline only ends a wait that failed.
namespace TestWait {

// How long a wait lasts unless told: long enough for a loaded machine, as
// only a failing test waits that long; three times longer under the sanitizers.
constexpr int kDefaultMs = 60000 * kTestTimeScale;

// Checks condition at once, then every everyMs while the test's own events
// are handled, until it holds or timeoutMs has passed; whether it held. A
// condition that is costly to check (a screenshot) is checked less often.
bool until(const std::function<bool()> &condition, int timeoutMs = kDefaultMs, int everyMs = 20);

} // namespace TestWait

#endif // TESTWAIT_H
