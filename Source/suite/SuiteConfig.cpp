/*
 * Layers one language's configuration over the default one. A constructor opens the language file
 * first, takeLanguage() keeps or destroys its handle, and the default file is opened in either
 * case. value() then asks the language file and falls back to the default key by key. The object
 * owns both handles and closes them in its destructor, which is why it cannot be copied.
 */
#include "SuiteConfig.h"

#include "Log.h"
#include "SuiteLanguage.h"
#include "SuiteLayout.h"
#include "strconv.h"

namespace {

// The folder joined with a file name, cut to the buffer as the Log library keeps paths.
void filePath(wchar_t (&szPath)[strconv::kBufferSize], const wchar_t *pAppPath,
              const QByteArray &name)
{
    // The name is converted in a buffer of its own and then appended, so both steps are bounded by
    // kBufferSize.
    wchar_t szName[strconv::kBufferSize] = {0};
    strconv::utf8ToWide(('/' + name).constData(), szName, strconv::kBufferSize);
    strconv::copyWide(szPath, strconv::kBufferSize, pAppPath);
    strconv::appendWide(szPath, strconv::kBufferSize, szName);
}

} // namespace

SuiteConfig::SuiteConfig(const wchar_t *pAppPath, const QStringList &uiLanguages)
{
    wchar_t szPath[strconv::kBufferSize] = {0};
    if (!uiLanguages.isEmpty()) {
        char szFolder[strconv::kBufferSize] = {0};
        strconv::wideToUtf8(pAppPath, szFolder, sizeof szFolder);
        m_folder = QByteArray(szFolder);
        const QStringList held = SuiteLanguage::configurationLanguages(m_folder);
        // Goes by the user's order, not the folder's. A file that is there but gives no value does
        // not end the search: the next candidate is tried, and with none left m_language stays
        // empty.
        for (const QString &tag : SuiteLanguage::candidates(uiLanguages)) {
            if (!held.contains(tag))
                continue;
            filePath(szPath, pAppPath, SuiteLanguage::configurationFile(tag));
            if (takeLanguage(ConfigFileInit(szPath), tag))
                break;
        }
    }
    filePath(szPath, pAppPath, SuiteLayout::kConfigFile);
    m_pDefault = ConfigFileInit(szPath);
}

SuiteConfig::SuiteConfig(const QByteArray &folder, const QString &tag)
{
    // Whole paths, however long: the checks read what the window would read
    // with room enough.
    const auto open = [&folder](const QByteArray &name) {
        const QByteArray path = folder + '/' + name;
        return ConfigFileInit(
            strconv::utf8ToWide(path.constData(), std::size_t(path.size())).c_str());
    };
    // The tag is not looked up among the folder's files here, so language() tells afterwards
    // whether its file was taken: it stays empty if the file gave no value. m_folder is not set on
    // this path.
    if (!tag.isEmpty())
        takeLanguage(open(SuiteLanguage::configurationFile(tag)), tag);
    m_pDefault = open(SuiteLayout::kConfigFile);
}

bool SuiteConfig::takeLanguage(void *pConfig, const QString &tag)
{
    // A language file that gives no value at all (unreadable, malformed)
    // counts as absent.
    if (!givesAnyValue(pConfig)) {
        // The handle belongs to this function from the call on: it is either destroyed here or
        // kept in m_pLanguage, so callers must not destroy it themselves.
        ConfigFileDestroy(pConfig);
        return false;
    }
    m_pLanguage = pConfig;
    m_language = tag;
    return true;
}

SuiteConfig::~SuiteConfig()
{
    if (m_pLanguage)
        ConfigFileDestroy(m_pLanguage);
    ConfigFileDestroy(m_pDefault);
}

bool SuiteConfig::givesAnyValue(void *pConfig)
{
    wchar_t szKey[64];
    // Only the keys of SuiteLayout count: a file that sets nothing but other keys is treated as
    // giving no value. The first value that is not empty settles it.
    for (const SuiteLayout::Key key : SuiteLayout::keys()) {
        strconv::utf8ToWide(SuiteLayout::keyName(key), szKey, sizeof szKey / sizeof szKey[0]);
        if (*ConfigGetStrPtr(pConfig, szKey))
            return true;
    }
    return false;
}

const wchar_t *SuiteConfig::value(SuiteLayout::Key key)
{
    wchar_t szKey[64];
    strconv::utf8ToWide(SuiteLayout::keyName(key), szKey, sizeof szKey / sizeof szKey[0]);
    return value(szKey);
}

const wchar_t *SuiteConfig::value(const wchar_t *pKey)
{
    // An empty string counts as not given. If the language file holds a title but leaves an
    // address empty, the title comes from it and the address from the default file.
    if (m_pLanguage) {
        const wchar_t *pValue = ConfigGetStrPtr(m_pLanguage, pKey);
        if (*pValue)
            return pValue;
    }
    return ConfigGetStrPtr(m_pDefault, pKey);
}
