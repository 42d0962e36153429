#ifndef CONFIGCHECK_H
#define CONFIGCHECK_H

#include "Findings.h"
#include "SuiteLayout.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <string>

class ConfigFile;
class LauncherView;

// Checks ProductConfig.xml, and a language's ProductConfig.<tag>.xml over it:
// the file itself, its keys, and the values as the launcher cuts and uses them.
class ConfigCheck
{
public:
    static const QString kFile;

    // The keys the launcher reads, in the order it reads them.
    static QStringList keys();

    // folder: the suite folder (UTF-8 path). view: the launcher's window made
    // for that folder, for what its buttons hand the opener.
    struct Position
    {
        int line = 0;
        int column = 0;
    };
    // Where each key's element is (the first of its name).
    using Places = QHash<QString, Position>;

    // Returns where the keys are in the file, for other checks' findings.
    static Places run(const QByteArray &folder, const LauncherView &view, Findings &findings);
    // One language's file, as the launcher reads it for that language: each
    // key it leaves empty from ProductConfig.xml, which is checked on its own.
    // view: the window made for the language; base: the one made for none.
    // Returns where the keys are that the file gives a value.
    static Places runLanguage(const QByteArray &folder, const QString &tag,
                              const LauncherView &view, const LauncherView &base,
                              Findings &findings);

    // The key closest to an unknown name, or empty when none is close.
    static QString nearestKey(const QString &name);

private:
    class Values;

    static Places check(const QByteArray &folder, const QString &tag, const LauncherView &view,
                        const LauncherView *base, Findings &findings);
    static Position position(const QByteArray &bytes, qint64 offset);
    // unused: what the launcher does instead of reading the file.
    static bool checkFile(const QByteArray &path, const QString &file, const QString &unused,
                          Findings::Severity severity, Findings &findings);
    // The file read whole and well formed; bytes: its bytes, for line and
    // column numbers.
    static bool checkWellFormed(const ConfigFile &config, const QByteArray &path,
                                const QString &file, const QString &unused,
                                Findings::Severity passedOver, QByteArray &bytes,
                                Findings &findings);
    // The root's elements: unknown and repeated keys. Returns where the keys are.
    static Places checkElements(const ConfigFile &config, const QByteArray &bytes,
                                const QString &file, Findings &findings);
    // Each key's value; with a tag, those the language's file gives, and a
    // note for each it gives empty. Returns where the keys are that it gives.
    static Places checkValues(const Values &values, const std::wstring &aid, const QString &tag,
                              const Places &first, const QString &file, Findings &findings);
    // With an AID, the order page made from RegnowURL carries it.
    static void checkOrderPageAid(const Values &values, const std::wstring &aid, const QString &tag,
                                  const Places &first, const QString &file, Findings &findings);
    // One key's value as the launcher keeps and uses it.
    static void checkValue(SuiteLayout::Key key, const std::wstring &value, bool aidSet,
                           const Places &places, const QString &file, Findings &findings);
    // The addresses the buttons open; with base, only those that differ from its.
    static void checkAddresses(const LauncherView &view, const LauncherView *base,
                               const QString &aid, const QHash<QString, Position> &places,
                               const QString &file, Findings &findings);
};

#endif // CONFIGCHECK_H
