#ifndef LAUNCHERTRANSLATOR_H
#define LAUNCHERTRANSLATOR_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTranslator>

// The launcher's own texts in the user's language: the suite folder's
// translations/launcher_<tag>.qm when it holds one that loads, else the
// translation built into the launcher. Without one the texts stay as written.
class LauncherTranslator
{
public:
    LauncherTranslator() = default;
    ~LauncherTranslator();
    LauncherTranslator(const LauncherTranslator &) = delete;
    LauncherTranslator &operator=(const LauncherTranslator &) = delete;

    // Installs the translation of the first of tags that has one, in place of
    // the one installed before. Returns its tag; empty when there is none.
    QString install(const QByteArray &folder, const QStringList &tags);
    void remove();

    // Reads a vendor's translation file; false when it cannot be read, fails
    // TranslationFile's check (why, if given, then says what is wrong) or is
    // not a translation that Qt loads.
    static bool load(const QByteArray &path, QTranslator &translator, QByteArray &data,
                     QString *why = nullptr);

private:
    static QString builtInFile(const QString &tag);

    QTranslator m_translator;
    // A translation loaded from memory reads it there for as long as it is used.
    QByteArray m_data;
    bool m_bInstalled = false;
};

#endif // LAUNCHERTRANSLATOR_H
