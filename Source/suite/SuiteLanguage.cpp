/*
 * Finds the languages a suite folder has files for, and turns the user's preferences into the tags
 * to try against them. tagsOf() scans a folder and keeps the names whose middle part passes
 * isTag() and whose file passes isUsable(); the configuration and translation lookups differ just
 * in the names they hand it. candidates() expands each preference from exact to general, and
 * choose() takes the first result that is held. No scan is remembered, so a later call sees the
 * folder as it is then.
 */
#include "SuiteLanguage.h"

#include "RegularFile.h"
#include "SuiteLayout.h"

#include <QLocale>

#include <dirent.h>
#include <sys/stat.h>

namespace {

void append(QStringList &list, const QString &tag)
{
    // A repeated tag keeps its first, better place in the list.
    if (!list.contains(tag))
        list.append(tag);
}

bool isLowerAscii(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

bool isAlnumAscii(QChar c)
{
    return isLowerAscii(c.toLower()) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// A regular file, or a link that ends at one inside the folder: a vendor's
// folder may link one language's file to another's, but never reach out.
bool isUsable(const QByteArray &folder, const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return false;
    if (S_ISREG(st.st_mode))
        return true;
    // lstat() described the link itself; stat() follows it, so a dangling link or one to a folder
    // is refused here.
    if (!S_ISLNK(st.st_mode) || ::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return SuiteLanguage::isInside(folder, path);
}

} // namespace

bool SuiteLanguage::isInside(const QByteArray &folder, const QByteArray &path)
{
    // An empty folder stands for the root, as it does in tagsOf(), where folder + '/' + name then
    // still gives an absolute path.
    const QByteArray inside = QByteArray::fromStdString(
        RegularFile::realPath(folder.isEmpty() ? "/" : folder.constData()));
    const QByteArray target = QByteArray::fromStdString(RegularFile::realPath(path.constData()));
    // The slash keeps a sibling out: "/opt/suite2/a" does not start with "/opt/suite/". The folder
    // itself does not count as inside, and a path that cannot be resolved gives an empty target,
    // which fails as well.
    return !inside.isEmpty() && target.startsWith(inside.endsWith('/') ? inside : inside + '/');
}

bool SuiteLanguage::isTag(const QString &tag)
{
    // A language of two or three letters, then scripts, regions and variants.
    const QStringList parts = tag.split(QLatin1Char('_'));
    // split() returns at least one part even for an empty tag, so first() is valid here. "C" fails
    // for its single letter.
    if (tag.size() > 32 || parts.first().size() < 2 || parts.first().size() > 3)
        return false;
    for (const QChar c : parts.first()) {
        if (!isLowerAscii(c))
            return false;
    }
    // Empty parts fail the length test too, so "pt_" and "pt__BR" are no tags.
    for (int i = 1; i < parts.size(); ++i) {
        if (parts.at(i).size() < 2 || parts.at(i).size() > 8)
            return false;
        for (const QChar c : parts.at(i)) {
            if (!isAlnumAscii(c))
                return false;
        }
    }
    return true;
}

QStringList SuiteLanguage::candidates(const QStringList &uiLanguages)
{
    QStringList tags;
    for (const QString &language : uiLanguages) {
        QString tag = language;
        tag.replace(QLatin1Char('-'), QLatin1Char('_'));
        if (!isTag(tag))
            continue;
        QStringList parts = tag.split(QLatin1Char('_'));
        const QString alone = parts.first();
        if (parts.size() > 1) {
            // Drops one part at a time from the end: "zh-Hant-TW" gives "zh_Hant_TW" and
            // "zh_Hant", then "zh_TW" from Qt's name below, and last "zh".
            for (; parts.size() > 1; parts.removeLast())
                append(tags, parts.join(QLatin1Char('_')));
            // Qt names files by language and territory ("zh_TW" for
            // "zh-Hant-TW"); that name is taken only where it means the same
            // script, so that "sr-Latn-RS" never reads the Cyrillic "sr_RS".
            const QLocale locale(language);
            // The prefix test refuses a locale that Qt resolved to another language or to "C"
            // because it does not know this one.
            if (locale.name().startsWith(alone + QLatin1Char('_')) &&
                QLocale(locale.name()).script() == locale.script())
                append(tags, locale.name());
        }
        append(tags, alone);
    }
    return tags;
}

QStringList SuiteLanguage::candidatesIn(const QStringList &uiLanguages, const QString &language)
{
    const QStringList all = candidates(uiLanguages);
    if (language.isEmpty())
        return all;
    const QString alone = language.section(QLatin1Char('_'), 0, 0);
    QStringList tags;
    for (const QString &tag : all) {
        if (tag.section(QLatin1Char('_'), 0, 0) == alone)
            tags.append(tag);
    }
    // Makes sure language's own tags are tried even when the user did not list it. For "pt-BR",
    // "en" and the language "pt", the loop keeps "pt_BR" and "pt", and this adds nothing new.
    for (const QString &tag : candidates({language}))
        append(tags, tag);
    return tags;
}

QStringList SuiteLanguage::tagsOf(const QByteArray &folder, const QByteArray &subfolder,
                                  const QByteArray &prefix, const QByteArray &suffix)
{
    QStringList tags;
    const QByteArray where = subfolder.isEmpty() ? folder : folder + '/' + subfolder;
    // A subfolder that is a link must lead to a folder inside the suite's too.
    struct stat st;
    // lstat() sees the link itself, so a linked subfolder is checked before it is opened. A
    // missing one simply yields no tags.
    if (!subfolder.isEmpty() && (::lstat(where.constData(), &st) != 0 ||
                                 (S_ISLNK(st.st_mode) && !SuiteLanguage::isInside(folder, where))))
        return tags;
    DIR *dir = ::opendir(where.isEmpty() ? "/" : where.constData());
    if (!dir)
        return tags;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // The length test demands at least one character between prefix and suffix, which may
        // otherwise overlap: "ProductConfig.xml" has 17 characters and matches both
        // "ProductConfig." and ".xml", but these add up to 18, so the default file is not taken
        // for a language.
        if (name.size() <= prefix.size() + suffix.size() || !name.startsWith(prefix) ||
            !name.endsWith(suffix))
            continue;
        const QString tag = QString::fromLatin1(
            name.mid(prefix.size(), name.size() - prefix.size() - suffix.size()));
        if (isTag(tag) && isUsable(folder, where + '/' + name))
            tags.append(tag);
    }
    ::closedir(dir);
    // readdir() promises no order; sorting makes the result the same on each file system.
    tags.sort();
    return tags;
}

QStringList SuiteLanguage::configurationLanguages(const QByteArray &folder)
{
    return tagsOf(folder, QByteArray(), SuiteLayout::kConfigPrefix, SuiteLayout::kConfigSuffix);
}

QByteArray SuiteLanguage::configurationFile(const QString &tag)
{
    if (tag.isEmpty())
        return SuiteLayout::kConfigFile;
    return SuiteLayout::kConfigPrefix + tag.toLatin1() + SuiteLayout::kConfigSuffix;
}

QStringList SuiteLanguage::translationLanguages(const QByteArray &folder)
{
    return tagsOf(folder, SuiteLayout::kTranslationFolder, SuiteLayout::kTranslationPrefix,
                  SuiteLayout::kTranslationSuffix);
}

QByteArray SuiteLanguage::translationFile(const QString &tag)
{
    return QByteArray(SuiteLayout::kTranslationFolder) + '/' + SuiteLayout::kTranslationPrefix +
           tag.toLatin1() + SuiteLayout::kTranslationSuffix;
}

QString SuiteLanguage::choose(const QStringList &held, const QStringList &uiLanguages)
{
    if (held.isEmpty())
        return QString();
    // The user's order decides, so the order of held does not matter.
    for (const QString &tag : candidates(uiLanguages)) {
        if (held.contains(tag))
            return tag;
    }
    return QString();
}
