#ifndef SUITELANGUAGE_H
#define SUITELANGUAGE_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// Which languages a suite folder speaks, and the order in which the user's
// preferred languages are tried against them. Files are found by their exact
// names, so a name differing only in case is never taken, on any file system.
class SuiteLanguage
{
public:
    // The tags to try, best first, for the user's languages in order of
    // preference as QLocale::uiLanguages() gives them ("pt-BR", "zh-Hant-TW"):
    // for each, its exact tag, then shorter forms, with Qt's name for it
    // ("zh_TW") where that names the same script, and last the language alone.
    // Entries that are no language tags ("C") are passed over.
    static QStringList candidates(const QStringList &uiLanguages);

    // The tags to try for the window's own texts where the configuration is
    // in language (none: ProductConfig.xml): those of candidates(uiLanguages)
    // of the same language ("pt_BR" for a user of Brazil reading "pt"), then
    // language's own; all of them for none.
    static QStringList candidatesIn(const QStringList &uiLanguages, const QString &language);

    // Whether tag is a language tag as Qt names files: "de", "pt_BR", "sr_Latn".
    static bool isTag(const QString &tag);

    // Whether path, links resolved, ends inside folder: the launcher follows
    // a link to a file of the suite only that far.
    static bool isInside(const QByteArray &folder, const QByteArray &path);

    // The tags of the files named prefix<tag>suffix in folder or its
    // subfolder (none: empty), sorted: regular files, or links that end at a
    // regular file inside folder.
    static QStringList tagsOf(const QByteArray &folder, const QByteArray &subfolder,
                              const QByteArray &prefix, const QByteArray &suffix);

    // The tags of the folder's ProductConfig.<tag>.xml files.
    static QStringList configurationLanguages(const QByteArray &folder);
    // The configuration file's name for tag; ProductConfig.xml for none.
    static QByteArray configurationFile(const QString &tag);

    // The tags of the folder's translations/launcher_<tag>.qm files.
    static QStringList translationLanguages(const QByteArray &folder);
    // That file's path relative to the folder.
    static QByteArray translationFile(const QString &tag);

    // The first of candidates(uiLanguages) among held; empty when none is.
    static QString choose(const QStringList &held, const QStringList &uiLanguages);
};

#endif // SUITELANGUAGE_H
