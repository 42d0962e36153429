/*
 * Chooses and installs the translation of the launcher's own texts. install() goes through the
 * tags in order, trying the suite folder's file through load() and then the built-in resource for
 * each, and stops at the first that loads. The translator and the bytes it reads are members, so
 * the object has to live as long as its texts are wanted.
 */
#include "LauncherTranslator.h"

#include "RegularFile.h"
#include "SuiteLanguage.h"
#include "SuiteLayout.h"
#include "TranslationFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// A translation of a few texts is a few kilobytes.
const std::size_t kMaxTranslationSize = 1024 * 1024;

const QString kBuiltInFolder = QStringLiteral(":/translations");

} // namespace

// The translations are a resource of a static library: registered on first use.
static void registerBuiltIns()
{
    static const bool registered = [] {
        // Q_INIT_RESOURCE does not work inside a namespace, which is why this function stands
        // outside the unnamed one.
        Q_INIT_RESOURCE(launcher_translations);
        return true;
    }();
    Q_UNUSED(registered);
}

LauncherTranslator::~LauncherTranslator()
{
    remove();
}

void LauncherTranslator::remove()
{
    if (m_bInstalled)
        QCoreApplication::removeTranslator(&m_translator);
    m_bInstalled = false;
}

QString LauncherTranslator::builtInFile(const QString &tag)
{
    registerBuiltIns();
    // For the tag "de" this gives ":/translations/launcher_de.qm".
    return kBuiltInFolder + QLatin1Char('/') + QLatin1String(SuiteLayout::kTranslationPrefix) +
           tag + QLatin1String(SuiteLayout::kTranslationSuffix);
}

bool LauncherTranslator::load(const QByteArray &path, QTranslator &translator, QByteArray &data,
                              QString *why)
{
    if (RegularFile::read(path.constData(), kMaxTranslationSize, data) != RegularFile::Status::Read)
        return false;
    // Qt would read past a faulty file when the window asks for a caption.
    if (!TranslationFile::check(data, why))
        return false;
    return translator.load(reinterpret_cast<const uchar *>(data.constData()), int(data.size()));
}

QString LauncherTranslator::install(const QByteArray &folder, const QStringList &tags)
{
    // The old translation has to go first: load() overwrites m_data, which an installed translator
    // may still be reading.
    remove();
    if (tags.isEmpty())
        return QString();
    const QStringList vendor = SuiteLanguage::translationLanguages(folder);
    for (const QString &tag : tags) {
        bool loaded =
            vendor.contains(tag) &&
            load(folder + '/' + SuiteLanguage::translationFile(tag), m_translator, m_data);
        if (!loaded) {
            // A failed load() may have left the rejected file's bytes here; the built-in
            // translation is loaded by name and does not use them.
            m_data.clear();
            const QString file = builtInFile(tag);
            loaded = QFile::exists(file) && m_translator.load(file);
        }
        if (loaded) {
            // Keeps Qt's answer, so that remove() undoes only an installation that took place.
            m_bInstalled = QCoreApplication::installTranslator(&m_translator);
            return tag;
        }
    }
    return QString();
}
