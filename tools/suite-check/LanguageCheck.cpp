/*
 * Goes through the languages of a suite folder and reports what a customer of each would meet.
 * Misnamed or passed-over files come first, then translations that fail to load, then each
 * language's own launcher window, whose state decides which of the configuration, text fit and
 * bundle checks apply. The findings object carries the current language as shared state: it is set
 * before each finding is added, and the caller's value is put back at the end.
 */
#include "LanguageCheck.h"

#include "BundleCheck.h"
#include "ConfigCheck.h"
#include "Findings.h"
#include "LauncherTranslator.h"
#include "LauncherView.h"
#include "MainWindow.h"
#include "SuiteLanguage.h"
#include "SuiteLayout.h"
#include "TextFitCheck.h"

#include <QRegularExpression>
#include <QTranslator>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray linkTarget(const QByteArray &path)
{
    // readlink() writes no terminating null and returns the length, so the buffer is cut to that.
    // The result is the link's text as stored, which may be a relative path; a failure gives an
    // empty array.
    QByteArray target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.constData(), target.data(), std::size_t(target.size()));
    return n < 0 ? QByteArray() : target.left(int(n));
}

QStringList namesIn(const QByteArray &where)
{
    QStringList names;
    DIR *dir = ::opendir(where.constData());
    // A folder that can't be opened, such as a missing translations folder, counts as having no
    // names and gives no finding.
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir))
        names << QString::fromUtf8(entry->d_name);
    ::closedir(dir);
    // readdir() promises no order; sorting keeps the findings in the same order from run to run.
    names.sort();
    return names;
}

} // namespace

QStringList LanguageCheck::languages(const QByteArray &folder)
{
    // A tag with both a configuration and a translation is listed once.
    QStringList tags = SuiteLanguage::configurationLanguages(folder);
    for (const QString &tag : SuiteLanguage::translationLanguages(folder)) {
        if (!tags.contains(tag))
            tags << tag;
    }
    tags.sort();
    return tags;
}

// Recases each part by its length: "PT-br" becomes "pt_BR" and "sr.latn" becomes "sr_Latn". Parts
// of five or more characters after the first stay as written. isTag() has the last word, so a name
// that only resembles a tag gives an empty string.
QString LanguageCheck::exactTag(const QString &written)
{
    QStringList parts = written.split(QRegularExpression(QStringLiteral("[-_.]")));
    parts.first() = parts.first().toLower();
    for (int i = 1; i < parts.size(); ++i) {
        QString &part = parts[i];
        if (part.size() == 4)
            part = part.left(1).toUpper() + part.mid(1).toLower(); // a script: "Latn"
        else if (part.size() <= 3)
            part = part.toUpper(); // a region: "BR", "419"
    }
    const QString tag = parts.join(QLatin1Char('_'));
    return SuiteLanguage::isTag(tag) ? tag : QString();
}

QString LanguageCheck::whyUnused(const QByteArray &folder, const QByteArray &path)
{
    // lstat() looks at the link itself, not its target. If the file can't be examined, no reason
    // is given and the caller reports nothing.
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return QString();
    if (S_ISLNK(st.st_mode)) {
        const QString target = QString::fromUtf8(linkTarget(path));
        // stat() follows the link and overwrites st, so the file type tested next is the target's.
        // Existence is tested first because st holds nothing usable after a failure.
        if (::stat(path.constData(), &st) != 0)
            return QStringLiteral("a symbolic link to %1, which does not exist").arg(target);
        if (!S_ISREG(st.st_mode))
            return QStringLiteral("a symbolic link to %1, which is not a file").arg(target);
        if (!SuiteLanguage::isInside(folder, path))
            return QStringLiteral("a symbolic link to %1, outside the suite folder: the launcher "
                                  "follows links only to files inside it; copy the file in")
                .arg(target);
        return QString();
    }
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? QStringLiteral("a directory, not a file")
                                   : QStringLiteral("not a regular file");
    return QString();
}

// Matches names loosely, ignoring case and accepting any one character as separator, then reports
// those the launcher would not read. It leaves the findings' language at the last tag reported;
// run() restores it.
void LanguageCheck::checkNames(const QByteArray &folder, const QByteArray &subfolder,
                               const QByteArray &prefix, const QByteArray &suffix,
                               const QStringList &read, Findings &findings)
{
    const QString in = subfolder.isEmpty() ? QString() : QString::fromUtf8(subfolder + '/');
    const QByteArray where = subfolder.isEmpty() ? folder : folder + '/' + subfolder;
    // The prefix without its separator: "ProductConfig", "launcher".
    const QString stem = QString::fromLatin1(prefix.left(prefix.size() - 1));
    const QString exactPrefix = QString::fromLatin1(prefix);
    const QString exactSuffix = QString::fromLatin1(suffix);
    for (const QString &name : namesIn(where)) {
        // The length test asks for a separator and at least one character of tag.
        // "ProductConfig.xml" has 17 characters, not more than 13 + 4 + 1, so it is skipped;
        // "ProductConfig.de.xml" has 20 and goes on.
        if (!name.startsWith(stem, Qt::CaseInsensitive) ||
            !name.endsWith(exactSuffix, Qt::CaseInsensitive) ||
            name.size() <= stem.size() + exactSuffix.size() + 1)
            continue;
        const QString file = in + name;
        // Takes what lies between separator and suffix: for "ProductConfig.de.xml", 20 - 13 - 1 -
        // 4 = 2 characters from position 14, "de".
        const QString written =
            name.mid(stem.size() + 1, name.size() - stem.size() - 1 - exactSuffix.size());
        const bool exact = name.startsWith(exactPrefix) && name.endsWith(exactSuffix) &&
                           SuiteLanguage::isTag(written);
        if (exact && read.contains(written))
            continue;
        // The name is right but the launcher's list lacks it, so the cause must be the file
        // itself. When whyUnused() finds none, nothing is reported.
        if (exact) {
            const QString why = whyUnused(folder, where + '/' + name.toUtf8());
            if (why.isEmpty())
                continue;
            findings.setLanguage(written);
            findings.add(Findings::Warning, file,
                         QStringLiteral("the launcher does not read this file, %1").arg(why));
            continue;
        }
        // Empty when no tag can be made out; the finding then belongs to no language and describes
        // the general pattern instead of one expected name.
        const QString tag = exactTag(written);
        findings.setLanguage(tag);
        const QString expected = in + exactPrefix + tag + exactSuffix;
        findings.add(
            Findings::Warning, file,
            tag.isEmpty()
                ? QStringLiteral("the launcher does not read this file: it reads %1<tag>%2, "
                                 "the tag as Qt names a language (\"de\", \"pt_BR\", "
                                 "\"sr_Latn\"), spelt exactly")
                      .arg(in + exactPrefix, exactSuffix)
                : QStringLiteral("the launcher does not read this file: it reads %1 for "
                                 "this language, spelt exactly so, on every file system")
                      .arg(expected));
    }
}

// Tries a real load into a local translator that is then dropped, so only the outcome counts. A
// tag that is empty or not among the folder's translations returns early and leaves why untouched.
QString LanguageCheck::vendorTranslation(const QByteArray &folder, const QString &tag, QString *why)
{
    if (tag.isEmpty() || !SuiteLanguage::translationLanguages(folder).contains(tag))
        return QString();
    QTranslator translator;
    QByteArray data;
    const QByteArray file = SuiteLanguage::translationFile(tag);
    return LauncherTranslator::load(folder + '/' + file, translator, data, why)
               ? QString::fromLatin1(file)
               : QString();
}

void LanguageCheck::run(const QByteArray &folder, const LauncherView &base, Findings &findings)
{
    const QStringList configured = SuiteLanguage::configurationLanguages(folder);
    const QStringList translated = SuiteLanguage::translationLanguages(folder);
    const QString before = findings.language();
    checkNames(folder, QByteArray(), SuiteLayout::kConfigPrefix, SuiteLayout::kConfigSuffix,
               configured, findings);
    checkNames(folder, SuiteLayout::kTranslationFolder, SuiteLayout::kTranslationPrefix,
               SuiteLayout::kTranslationSuffix, translated, findings);
    struct stat st;
    const QByteArray translations = folder + '/' + SuiteLayout::kTranslationFolder;
    // A translations folder that links out is passed over whole.
    if (::lstat(translations.constData(), &st) == 0 && S_ISLNK(st.st_mode) &&
        ::stat(translations.constData(), &st) == 0 &&
        !SuiteLanguage::isInside(folder, translations)) {
        // checkNames() may have left a tag set, and this finding concerns the whole suite.
        findings.setLanguage(QString());
        findings.add(Findings::Warning, QLatin1String(SuiteLayout::kTranslationFolder),
                     QStringLiteral("a symbolic link to %1, outside the suite folder: the launcher "
                                    "follows links only to files inside it, and reads no "
                                    "translation there")
                         .arg(QString::fromUtf8(linkTarget(translations))));
    }

    for (const QString &tag : translated) {
        findings.setLanguage(tag);
        QString why;
        if (vendorTranslation(folder, tag, &why).isEmpty())
            findings.add(Findings::Warning,
                         QString::fromLatin1(SuiteLanguage::translationFile(tag)),
                         QStringLiteral("not a translation that the launcher can load%1; it "
                                        "shows its own translation of its captions, or none")
                             .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }

    for (const QString &tag : languages(folder)) {
        findings.setLanguage(tag);
        // A window for this one language, so that what it settled on can be compared with the tag
        // below.
        LauncherView view(folder, {tag});
        const MainWindow &w = view.window();
        // Looked up by the language the window's captions are really in, which need not be this
        // tag.
        const QString captions = vendorTranslation(folder, w.textLanguage());
        if (!configured.contains(tag)) {
            // A translation alone: the captions over ProductConfig.xml's texts.
            if (w.textLanguage() == tag)
                TextFitCheck::runLanguage(view, QString(), {}, captions, findings);
            continue;
        }
        const QString file = QString::fromLatin1(SuiteLanguage::configurationFile(tag));
        // Runs whether or not the window took the language, so a configuration file the launcher
        // turns down is still checked. The places let the text fit findings point into it.
        const ConfigCheck::Places places =
            ConfigCheck::runLanguage(folder, tag, view, base, findings);
        // Otherwise the window shows texts and buttons that are not this language's, and findings
        // about them would be filed under the wrong tag.
        if (w.language() == tag) {
            TextFitCheck::runLanguage(view, file, places, captions, findings);
            BundleCheck::runLanguage(folder, view, base, findings);
        }
        if (w.textLanguage().isEmpty())
            findings.add(Findings::Note, file,
                         QStringLiteral("the launcher has no translation of its captions "
                                        "\"Homepage\" and \"Purchase\" for this language and "
                                        "shows them in English; %1 would translate them")
                             .arg(QString::fromLatin1(SuiteLanguage::translationFile(tag))));
    }
    findings.setLanguage(before);
}
