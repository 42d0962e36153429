#ifndef CONFIGCHECK_H
#define CONFIGCHECK_H

#include "SuiteLayout.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <string>

class ConfigFile;
class Findings;
class LauncherView;

// Checks ProductConfig.xml: the file itself, its keys, and the values as the
// launcher cuts and uses them.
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

    // The key closest to an unknown name, or empty when none is close.
    static QString nearestKey(const QString &name);

private:
    static Position position(const QByteArray &bytes, qint64 offset);
    static bool checkFile(const QByteArray &path, Findings &findings);
    // The root's elements: unknown and repeated keys. Returns where the keys are.
    static Places checkElements(const ConfigFile &config, const QByteArray &bytes,
                                Findings &findings);
    // One key's value as the launcher keeps and uses it.
    static void checkValue(SuiteLayout::Key key, const std::wstring &value, bool aidSet,
                           const Places &places, Findings &findings);
    static void checkAddresses(const LauncherView &view, const QString &aid,
                               const QHash<QString, Position> &places, Findings &findings);
};

#endif // CONFIGCHECK_H
