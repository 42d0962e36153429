/*
 * Polls the condition and checks it once more after the last wait.
 */
#include "TestWait.h"

#include <QDeadlineTimer>
#include <QTest>

bool TestWait::until(const std::function<bool()> &condition, int timeoutMs, int everyMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // With 5 ms left, a 20 ms step shrinks to 5.
        QTest::qWait(int(qMin(qint64(everyMs), qMax(qint64(1), deadline.remainingTime()))));
    }
    return true;
}
