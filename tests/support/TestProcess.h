#ifndef TESTPROCESS_H
#define TESTPROCESS_H

#include <QtGlobal>

// What the tests see of a process that is not their child.
namespace TestProcess {

// Whether the process exists and has not ended: a zombie has ended.
bool isRunning(qint64 pid);

} // namespace TestProcess

#endif // TESTPROCESS_H
