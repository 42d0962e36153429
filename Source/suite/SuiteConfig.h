#ifndef SUITECONFIG_H
#define SUITECONFIG_H

#include "SuiteLayout.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <wchar.h>

// The suite's configuration as the window reads it, through the Log library:
// ProductConfig.<tag>.xml for the user's best-matching language the folder
// holds, and ProductConfig.xml for every key that file leaves empty, so that
// a vendor translates the texts and leaves the addresses alone. A language
// file that gives no value at all (unreadable, malformed) counts as absent.
class SuiteConfig
{
public:
    // pAppPath: the suite folder. uiLanguages: the user's languages, best
    // first; none reads ProductConfig.xml alone.
    SuiteConfig(const wchar_t *pAppPath, const QStringList &uiLanguages);
    // Exactly one language's file over ProductConfig.xml (tag empty:
    // ProductConfig.xml alone), as the window reads them once it has chosen
    // that language; for the vendor's checks. folder: the suite folder in UTF-8.
    SuiteConfig(const QByteArray &folder, const QString &tag);
    ~SuiteConfig();
    SuiteConfig(const SuiteConfig &) = delete;
    SuiteConfig &operator=(const SuiteConfig &) = delete;

    // The chosen language's tag; empty when ProductConfig.xml alone is read.
    const QString &language() const { return m_language; }
    // The suite folder in UTF-8, when the user's languages were given.
    const QByteArray &folder() const { return m_folder; }

    // The key's value, never null; valid until the next call.
    const wchar_t *value(SuiteLayout::Key key);

private:
    static bool givesAnyValue(void *pConfig);
    // Takes pConfig as the language's configuration if it gives any value.
    bool takeLanguage(void *pConfig, const QString &tag);
    const wchar_t *value(const wchar_t *pKey);

    void *m_pLanguage = nullptr;
    void *m_pDefault = nullptr;
    QString m_language;
    QByteArray m_folder;
};

#endif // SUITECONFIG_H
