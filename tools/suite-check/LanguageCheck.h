#ifndef LANGUAGECHECK_H
#define LANGUAGECHECK_H

#include <QByteArray>
#include <QString>
#include <QStringList>

class Findings;
class LauncherView;

// Checks the languages a suite folder carries: each ProductConfig.<tag>.xml
// as the launcher reads it for that language, the vendor's translations of
// the launcher's captions, and files meant as either that the launcher never
// reads. Each finding names its language.
class LanguageCheck
{
public:
    // The tags of the languages the folder carries, sorted: those of its
    // configuration files and of its translations.
    static QStringList languages(const QByteArray &folder);

    // base: the launcher's window made for no language.
    static void run(const QByteArray &folder, const LauncherView &base, Findings &findings);

private:
    // Names close to ProductConfig.<tag>.xml or translations/launcher_<tag>.qm
    // that the launcher passes over, and why.
    static void checkNames(const QByteArray &folder, const QByteArray &subfolder,
                           const QByteArray &prefix, const QByteArray &suffix,
                           const QStringList &read, Findings &findings);
    // Why the launcher does not read a file of the right name; empty when it does.
    static QString whyUnused(const QByteArray &folder, const QByteArray &path);
    // The exact tag meant by a name's tag written another way; empty when none is.
    static QString exactTag(const QString &written);
    // The vendor's translation file that the launcher installs for tag; empty
    // when it uses its own or none, why (if given) then saying what is wrong
    // with the vendor's file when that is known.
    static QString vendorTranslation(const QByteArray &folder, const QString &tag,
                                     QString *why = nullptr);
};

#endif // LANGUAGECHECK_H
