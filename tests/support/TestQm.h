#ifndef TESTQM_H
#define TESTQM_H

#include <QByteArray>
#include <QString>

// Compiled translations (.qm, as lrelease writes them) with one fault each,
// made from a sound one.
namespace TestQm {

// qm with fault: "message length" (the source text "Homepage" said to be
// 2 GiB long), "hash offset" (the first message looked for past the
// messages) or "truncated" (cut inside the message of "Homepage", the
// messages' length cut to match); empty when qm has no such place.
QByteArray broken(const QByteArray &qm, const QString &fault);

// A file of nothing but a dependencies section naming file, which Qt would
// load along with it.
QByteArray dependingOn(const QString &file);

} // namespace TestQm

#endif // TESTQM_H
