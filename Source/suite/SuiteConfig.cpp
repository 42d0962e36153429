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
        for (const QString &tag : SuiteLanguage::candidates(uiLanguages)) {
            if (!held.contains(tag))
                continue;
            filePath(szPath, pAppPath, SuiteLanguage::configurationFile(tag));
            void *pConfig = ConfigFileInit(szPath);
            if (givesAnyValue(pConfig)) {
                m_pLanguage = pConfig;
                m_language = tag;
                break;
            }
            ConfigFileDestroy(pConfig);
        }
    }
    filePath(szPath, pAppPath, SuiteLayout::kConfigFile);
    m_pDefault = ConfigFileInit(szPath);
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
    if (m_pLanguage) {
        const wchar_t *pValue = ConfigGetStrPtr(m_pLanguage, pKey);
        if (*pValue)
            return pValue;
    }
    return ConfigGetStrPtr(m_pDefault, pKey);
}
