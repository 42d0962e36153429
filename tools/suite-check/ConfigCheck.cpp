/*
 * Checks one configuration file of the suite, ProductConfig.xml or a language's own, and adds
 * findings on what the launcher would ignore, cut or fail to open. The stages run in a fixed
 * order: the file on disk, its XML, its elements, its values, then the order page and addresses
 * made from them. A failure in the first two ends the run with no places. The element stage
 * records where each key first stands, and the later stages take their line and column from that
 * record. Cuts are found by passing a value through a buffer of the launcher's size and comparing
 * the result with the whole.
 */
#include "ConfigCheck.h"

#include "ConfigFile.h"
#include "Findings.h"
#include "LauncherView.h"
#include "MainWindow.h"
#include "RegularFile.h"
#include "SuiteConfig.h"
#include "SuiteLanguage.h"
#include "SuiteLayout.h"
#include "strconv.h"

#include <QHash>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Built during static initialization, so the initializer of a static object in another source file
// cannot rely on it being ready.
const QString ConfigCheck::kFile = QLatin1String(SuiteLayout::kConfigFile);

namespace {

using Key = SuiteLayout::Key;

// How the launcher keeps a value: the characters its buffer holds, then at
// most 511 bytes of UTF-8 (see MainWindow::initializeInfo).
enum Capacity
{
    Buffer,  // 511 characters, 511 bytes of UTF-8
    Aid,     // 19 characters
    Caption, // 127 characters for the button, 511 bytes for the bundle name
};

// What the customer meets when a key is empty.
enum Need
{
    Optional,
    Shown,       // a text of the window stays empty: a warning
    ButtonWorks, // a button does nothing: an error
};

// whenEmpty completes the sentence "X is missing:" or "X is empty:" in a finding. It is blank
// where an empty value is never reported.
struct KeyUse
{
    Capacity capacity;
    Need need;
    const char *whenEmpty;
};

// RegnowUrl and Order are Optional here although they have a whenEmpty text: which of them the
// Purchase button uses depends on Aid, and needWith() raises that one to ButtonWorks. The switch
// has no default, so a compiler that warns about unhandled enumerators points out a new key; the
// last return serves values outside the enumeration.
KeyUse use(Key key)
{
    switch (key) {
    case Key::HomePage:
        return {Buffer, ButtonWorks, "the Homepage button does nothing"};
    case Key::Aid:
        return {Aid, Optional, ""};
    case Key::RegnowUrl:
        return {Buffer, Optional, "the Purchase button does nothing (AID is set)"};
    case Key::Order:
        return {Buffer, Optional, "the Purchase button does nothing (AID is empty)"};
    case Key::DvdName:
        return {Caption, ButtonWorks, "the DVD button has no caption and does nothing"};
    case Key::VideoName:
        return {Caption, ButtonWorks, "the Video button has no caption and does nothing"};
    case Key::ProductName:
        return {Buffer, Shown, "the window shows no suite name"};
    case Key::Copyright:
        return {Buffer, Shown, "the window shows no copyright line"};
    case Key::DvdFeatureName:
        return {Buffer, Shown, "the DVD product shows no feature title"};
    case Key::DvdDescription:
        return {Buffer, Shown, "the DVD product shows no description"};
    case Key::VideoFeatureName:
        return {Buffer, Shown, "the Video product shows no feature title"};
    case Key::VideoDescription:
        return {Buffer, Shown, "the Video product shows no description"};
    case Key::Title:
        return {Buffer, Shown, "the window has no title (the system shows the program's name)"};
    }
    return {Buffer, Optional, ""};
}

QString nameOf(Key key)
{
    return QLatin1String(SuiteLayout::keyName(key));
}

// The launcher's buffer, terminator included.
std::size_t bufferSize(Capacity capacity)
{
    // Buffer leaves the switch for the last return. There a limit in bytes serves as a count of
    // characters, which is wide enough: a character takes at least one byte of UTF-8, so 511 bytes
    // never hold more than 511 characters.
    switch (capacity) {
    case Aid:
        return SuiteLayout::kAidCharacters + 1;
    case Caption:
        return SuiteLayout::kCaptionCharacters + 1;
    case Buffer:
        break;
    }
    return SuiteLayout::kValueBytes + 1;
}

// The value as the launcher keeps it, through a buffer of `size` characters.
QString kept(const std::wstring &value, std::size_t size)
{
    // Even a short value takes this way, so that whatever the two conversions drop shows up as a
    // difference from whole(). The callers compare the two lengths and need no limit of their own.
    std::vector<wchar_t> buffer(size, 0);
    strconv::copyWide(buffer.data(), size, value.c_str());
    return strconv::toQString(buffer.data());
}

// The yardstick for kept(): the same text without a buffer of fixed size in between.
QString whole(const std::wstring &value)
{
    return QString::fromStdString(strconv::wideToUtf8(value.c_str()));
}

// The text is cut to max before line breaks are escaped, so the result can be longer than max: 40
// line breaks are shown as 80 characters. The dots depend on the length of the original text.
QString quoted(const QString &text, int max = 40)
{
    QString shown = text.left(max);
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + shown +
           (text.size() > max ? QStringLiteral("...\"") : QStringLiteral("\""));
}

// Levenshtein distance, ignoring case, with one row in place of the full table. After i rounds
// row[j] is the distance between the first i characters of a and the first j of b. For "Ad" and
// "Aid" the row goes from 0 1 2 3 to 1 0 1 2 and then to 2 1 1 1, so the distance is 1. An empty a
// gives the length of b, and the other way round.
int editDistance(const QString &a, const QString &b)
{
    std::vector<int> row(std::size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[std::size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        // The previous round's value one column to the left, which the row itself no longer holds
        // once that column is overwritten.
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            // Must be read before the assignment below replaces it; it is the cost base for a
            // deletion now and the diagonal of the next column.
            const int above = row[std::size_t(j)];
            const int cost = a.at(i - 1).toLower() == b.at(j - 1).toLower() ? 0 : 1;
            row[std::size_t(j)] =
                std::min({above + 1, row[std::size_t(j - 1)] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[std::size_t(b.size())];
}

bool isAbsoluteAddress(const QString &address)
{
    // "index.html" has no scheme and counts as relative, so it fails; "C:/shop" parses with the
    // scheme "c" and fails on the length.
    const QUrl url(address, QUrl::StrictMode);
    // One letter before ":" is a drive, not a scheme.
    return url.isValid() && !url.isRelative() && url.scheme().size() > 1;
}

// What the launcher does instead of reading the file.
QString insteadOfReading(const QString &tag)
{
    // An empty tag stands for ProductConfig.xml, which has no other file behind it; a language's
    // file falls back on that one. Callers append this text to the reason why the file is not
    // used.
    return tag.isEmpty() ? QStringLiteral("the launcher reads every key as empty: no texts, and no "
                                          "button does anything")
                         : QStringLiteral("the launcher passes it over and shows customers whose "
                                          "language is %1 the texts of %2")
                               .arg(tag, ConfigCheck::kFile);
}

// The key the order page comes from is needed for its button to work.
Need needWith(Key key, Need need, bool aidSet)
{
    // The order key not in use keeps Optional, so checkValue() says nothing about it, whether it
    // is empty or too long.
    return key == SuiteLayout::orderPageKey(aidSet) ? ButtonWorks : need;
}

// given tells an element that is there but empty from one that is absent. Only the first has a
// place in the file, so p goes into that finding alone.
void reportEmpty(const QString &name, const KeyUse &keyUse, Need need, bool given,
                 const ConfigCheck::Position &p, const QString &file, Findings &findings)
{
    const Findings::Severity severity = need == ButtonWorks ? Findings::Error : Findings::Warning;
    const QString whenEmpty = QLatin1String(keyUse.whenEmpty);
    if (!given)
        findings.add(severity, file, QStringLiteral("%1 is missing: %2").arg(name, whenEmpty));
    else
        findings.add(severity, file, QStringLiteral("%1 is empty: %2").arg(name, whenEmpty), p.line,
                     p.column);
}

// A value longer than the launcher keeps.
void reportCut(const QString &name, const std::wstring &value, Capacity capacity, Need need,
               const ConfigCheck::Position &p, const QString &file, Findings &findings)
{
    // Both lengths are in QString units, so they can be compared and subtracted. An Aid of 25
    // plain letters is kept as 19, and the finding names the last 6, from the 20th on.
    const QString full = whole(value);
    const QString shown = kept(value, bufferSize(capacity));
    if (shown.size() >= full.size())
        return;
    QString limit;
    Findings::Severity severity = Findings::Warning;
    // A shortened Aid is another ID, hence an error whatever the need. A shortened caption is only
    // a warning, because the same value as a bundle name is judged apart in reportBundleNameCut().
    // For the rest it is an error only when a button depends on the value.
    if (capacity == Aid) {
        limit = QStringLiteral("%1 characters").arg(SuiteLayout::kAidCharacters);
        severity = Findings::Error;
    } else if (capacity == Caption) {
        limit = QStringLiteral("%1 characters on its button").arg(SuiteLayout::kCaptionCharacters);
    } else {
        limit = QStringLiteral("%1 bytes of UTF-8").arg(SuiteLayout::kValueBytes);
        if (need == ButtonWorks)
            severity = Findings::Error;
    }
    // The quoted text must be the last argument: it comes from the file, and a "%1" in it would be
    // filled in by any arg() that followed.
    findings.add(severity, file,
                 QStringLiteral("%1 is %2 characters (%3 bytes of UTF-8); the launcher "
                                "keeps %4, so the last %5 characters, from %6 on, are "
                                "cut")
                     .arg(name)
                     .arg(full.size())
                     .arg(full.toUtf8().size())
                     .arg(limit)
                     .arg(full.size() - shown.size())
                     .arg(quoted(full.mid(shown.size()))),
                 p.line, p.column);
}

// A caption is also the bundle's name, kept through the longer buffer.
void reportBundleNameCut(const QString &name, const std::wstring &value,
                         const ConfigCheck::Position &p, const QString &file, Findings &findings)
{
    // A name of 200 plain letters is too long for the button but not for the bundle, so only
    // reportCut() speaks; one of 600 gets a finding from each.
    const QString full = whole(value);
    const QString bundleName = kept(value, bufferSize(Buffer));
    if (bundleName.size() < full.size())
        findings.add(Findings::Error, file,
                     QStringLiteral("%1 is %2 bytes of UTF-8; the launcher keeps %3, so it "
                                    "looks for a bundle named %4.app that cannot match")
                         .arg(name)
                         .arg(full.toUtf8().size())
                         .arg(SuiteLayout::kValueBytes)
                         .arg(quoted(bundleName)),
                     p.line, p.column);
}

} // namespace

QStringList ConfigCheck::keys()
{
    QStringList list;
    for (const Key key : SuiteLayout::keys())
        list << nameOf(key);
    return list;
}

// Returns a null string when no key is close enough. Between keys at the same distance the earlier
// one in keys() wins, since only a smaller distance replaces the best.
QString ConfigCheck::nearestKey(const QString &name)
{
    QString best;
    // One more than the largest distance accepted, as the test below is strict. A name of 4
    // letters may differ in 2 places, one of 12 letters in 4.
    int bestDistance = std::max(2, int(name.size()) / 3) + 1;
    for (const QString &key : keys()) {
        const int d = editDistance(name, key);
        if (d < bestDistance) {
            bestDistance = d;
            best = key;
        }
    }
    return best;
}

// Turns a byte offset into a line and column, both counted from 1. An offset outside bytes gives a
// default Position; one just past the last byte is accepted, as a parser may stop there.
ConfigCheck::Position ConfigCheck::position(const QByteArray &bytes, qint64 offset)
{
    Position p;
    if (offset < 0 || offset > bytes.size())
        return p;
    const int start = int(bytes.lastIndexOf('\n', int(offset) - 1)) + 1;
    p.line = int(bytes.left(int(offset)).count('\n')) + 1;
    // Columns count characters, as editors do.
    p.column = int(QString::fromUtf8(bytes.mid(start, int(offset) - start)).size()) + 1;
    return p;
}

// Returns false after adding exactly one finding, and true without adding any. The tests go from
// the path to its type, size and permission, so the finding names the first obstacle. unused is
// the consequence, put at the end of each message.
bool ConfigCheck::checkFile(const QByteArray &path, const QString &file, const QString &unused,
                            Findings::Severity severity, Findings &findings)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0) {
        // Saved because the lstat below may change errno. stat follows a link and lstat does not:
        // when the first finds nothing and the second succeeds, the link is there and its target
        // is not.
        const int err = errno;
        if (err == ENOENT && ::lstat(path.constData(), &st) == 0)
            findings.add(severity, file, QStringLiteral("a symbolic link to nothing; ") + unused);
        else if (err == ENOENT)
            findings.add(severity, file, QStringLiteral("missing; ") + unused);
        else
            findings.add(severity, file,
                         QStringLiteral("cannot be opened (%1); %2")
                             .arg(QString::fromLocal8Bit(std::strerror(err)), unused));
        return false;
    }
    // The type is settled before anything opens the path, because opening a FIFO for reading can
    // wait for a writer. It also comes before the size, which says nothing about contents for a
    // directory or device.
    if (!S_ISREG(st.st_mode)) {
        const char *what = S_ISDIR(st.st_mode)                          ? "a directory"
                           : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                        : "not a regular file";
        findings.add(severity, file,
                     QStringLiteral("is %1, not a file; %2").arg(QLatin1String(what), unused));
        return false;
    }
    // A file of exactly the limit passes.
    if (std::uint64_t(st.st_size) > ConfigFile::kMaxFileSize) {
        findings.add(severity, file,
                     QStringLiteral("is %1 bytes; the launcher does not read a file over 1 MiB "
                                    "(%2 bytes); %3")
                         .arg(qint64(st.st_size))
                         .arg(qint64(ConfigFile::kMaxFileSize))
                         .arg(unused));
        return false;
    }
    // Asks for the rights of the real user without opening the file.
    if (::access(path.constData(), R_OK) != 0) {
        findings.add(severity, file,
                     QStringLiteral("cannot be read (%1); %2")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)), unused));
        return false;
    }
    return true;
}

ConfigCheck::Places ConfigCheck::run(const QByteArray &folder, const LauncherView &view,
                                     Findings &findings)
{
    // The empty tag selects ProductConfig.xml, and without a base every address the window opens
    // is tested.
    return check(folder, QString(), view, nullptr, findings);
}

ConfigCheck::Places ConfigCheck::runLanguage(const QByteArray &folder, const QString &tag,
                                             const LauncherView &view, const LauncherView &base,
                                             Findings &findings)
{
    return check(folder, tag, view, &base, findings);
}

// A key's value as the launcher reads it for the file: a language's file
// lends each key it gives a value; the others, and those it gives empty, come
// from ProductConfig.xml.
class ConfigCheck::Values
{
public:
    // Each value as the window reads it: the language's file over ProductConfig.xml.
    Values(ConfigFile &config, const QByteArray &folder, const QString &tag)
        : m_config(config), m_suite(std::make_unique<SuiteConfig>(folder, tag))
    {
    }

    // A value here may come from ProductConfig.xml even when a language's file is checked, so one
    // that is not empty does not show that the file sets it. That question is for gives().
    std::wstring value(Key key) const { return m_suite->value(key); }

    // Whether the file itself gives the key a value.
    bool gives(Key key) const { return *m_config.value(nameOf(key).toStdWString().c_str()) != 0; }

private:
    // Held by reference: the ConfigFile must outlive this object, as the local one in check()
    // does.
    ConfigFile &m_config;
    std::unique_ptr<SuiteConfig> m_suite;
};

ConfigCheck::Places ConfigCheck::check(const QByteArray &folder, const QString &tag,
                                       const LauncherView &view, const LauncherView *base,
                                       Findings &findings)
{
    const QString file = QString::fromLatin1(SuiteLanguage::configurationFile(tag));
    const QString unused = insteadOfReading(tag);
    // Without a language's file the window still works, in ProductConfig.xml's words.
    const Findings::Severity passedOver = tag.isEmpty() ? Findings::Error : Findings::Warning;
    const QByteArray path = folder + '/' + file.toUtf8();
    if (!checkFile(path, file, unused, passedOver, findings))
        return Places();
    // Opened only after checkFile(), so that the usual obstacles are reported with their own
    // reason.
    ConfigFile config(path.constData());
    QByteArray bytes;
    if (!checkWellFormed(config, path, file, unused, passedOver, bytes, findings))
        return Places();

    // Holds each key that has an element, even an empty one, while the values below may come from
    // another file.
    const Places first = checkElements(config, bytes, file, findings);
    const Values values(config, folder, tag);
    const std::wstring aid = values.value(Key::Aid);
    const Places given = checkValues(values, aid, tag, first, file, findings);
    // The tag must be tested too, because checkValues() fills given for a language's file only.
    // Such a file without a single value is passed over as a whole, so checks on its order page
    // and addresses would tell nothing more.
    if (!tag.isEmpty() && given.isEmpty()) {
        findings.add(passedOver, file, QStringLiteral("gives no key a value; ") + unused);
        return given;
    }
    checkOrderPageAid(values, aid, tag, first, file, findings);
    checkAddresses(view, base, whole(aid), first, file, findings);
    // For ProductConfig.xml the caller gets every key that is present, even empty; for a language,
    // just the keys that the file gives a value.
    return tag.isEmpty() ? first : given;
}

// On success bytes holds the file's text, which checkElements() needs for its places, so this must
// run before it.
bool ConfigCheck::checkWellFormed(const ConfigFile &config, const QByteArray &path,
                                  const QString &file, const QString &unused,
                                  Findings::Severity passedOver, QByteArray &bytes,
                                  Findings &findings)
{
    if (!config.wasRead()) {
        findings.add(passedOver, file, QStringLiteral("could not be read whole; ") + unused);
        return false;
    }
    // The same bytes again, for line and column numbers.
    RegularFile::read(path.constData(), ConfigFile::kMaxFileSize, bytes);
    const pugi::xml_parse_result &result = config.parseResult();
    // The parse result converts to false on an error, and its offset then tells where parsing
    // stopped.
    if (!result) {
        const Position p = position(bytes, qint64(result.offset));
        findings.add(passedOver, file,
                     QStringLiteral("not well formed: %1; %2")
                         .arg(QString::fromUtf8(result.description()), unused),
                     p.line, p.column);
        return false;
    }
    return true;
}

// ProductConfig.xml answers for every key, so absent ones are checked as well. A language's file
// answers only for the keys it gives: an absent key is normal there and passes in silence, while
// an element left empty earns a note. The Aid passed in is the one in force, whichever file it
// comes from, because it decides which order key matters.
ConfigCheck::Places ConfigCheck::checkValues(const Values &values, const std::wstring &aid,
                                             const QString &tag, const Places &first,
                                             const QString &file, Findings &findings)
{
    Places given;
    for (const Key key : SuiteLayout::keys()) {
        if (tag.isEmpty()) {
            checkValue(key, values.value(key), !aid.empty(), first, file, findings);
        } else if (values.gives(key)) {
            given.insert(nameOf(key), first.value(nameOf(key)));
            checkValue(key, values.value(key), !aid.empty(), first, file, findings);
        } else if (first.contains(nameOf(key))) {
            const Position p = first.value(nameOf(key));
            findings.add(Findings::Note, file,
                         QStringLiteral("%1 is empty: the launcher takes %2's value, as for a "
                                        "missing key; leave the key out")
                             .arg(nameOf(key), kFile),
                         p.line, p.column);
        }
    }
    return given;
}

void ConfigCheck::checkOrderPageAid(const Values &values, const std::wstring &aid,
                                    const QString &tag, const Places &first, const QString &file,
                                    Findings &findings)
{
    const QString regnowKey = nameOf(Key::RegnowUrl);
    // A language's file that gives neither key takes both from ProductConfig.xml, and the check of
    // that file reports them. One of the two is enough to make a new pair: a language's own Aid
    // can meet a RegnowUrl from ProductConfig.xml that has no placeholder.
    if (!aid.empty() && (tag.isEmpty() || values.gives(Key::Aid) || values.gives(Key::RegnowUrl))) {
        const QString regnow = whole(values.value(Key::RegnowUrl));
        if (!regnow.isEmpty() && !regnow.contains(QLatin1String(SuiteLayout::kAidPlaceholder))) {
            // Points at the key this file gives: RegnowUrl if it has one, else the Aid that
            // brought about the mismatch.
            const Position p = first.value(
                values.gives(Key::RegnowUrl) || tag.isEmpty() ? regnowKey : nameOf(Key::Aid));
            // arg() replaces numbered markers only, so both "%s" reach the reader as written.
            findings.add(Findings::Error, file,
                         QStringLiteral("%1 is set but %2 has no %s: the order page does not "
                                        "carry the affiliate ID; put %s where it goes")
                             .arg(nameOf(Key::Aid), regnowKey),
                         p.line, p.column);
        }
    }
}

ConfigCheck::Places ConfigCheck::checkElements(const ConfigFile &config, const QByteArray &bytes,
                                               const QString &file, Findings &findings)
{
    // The elements under the root, by name: the first of each counts. A few
    // of each kind of slip are listed; a file may hold thousands.
    const int kListed = 10;
    // Both counters go on past the limit so that the closing lines can give the rest: 13 unknown
    // elements make 10 findings and one saying 3 more.
    int unknown = 0;
    int repeated = 0;
    const pugi::xml_node root = config.document().document_element();
    const QStringList known = keys();
    Places first;
    // Only direct children of the root are visited; elements nested deeper are not looked at.
    // Comments and text between the elements are skipped by type.
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        const QString name = QString::fromUtf8(node.name());
        // The element's place is that of its "<".
        const auto place = [&]() { return position(bytes, node.offset_debug() - 1); };
        // This comparison respects case and editDistance() does not, so a key written in the wrong
        // case is unknown here but has distance 0 in nearestKey() and is suggested.
        if (!known.contains(name)) {
            if (++unknown > kListed)
                continue;
            // Worked out only for findings that are listed, as each call of position() counts
            // lines from the start of the file.
            const Position p = place();
            const QString nearest = nearestKey(name);
            findings.add(Findings::Warning, file,
                         nearest.isEmpty()
                             ? QStringLiteral("%1: not a key; the launcher ignores it").arg(name)
                             : QStringLiteral("%1: not a key; did you mean %2?").arg(name, nearest),
                         p.line, p.column);
        } else if (first.contains(name)) {
            if (++repeated > kListed)
                continue;
            const Position p = place();
            findings.add(Findings::Warning, file,
                         QStringLiteral("%1 given again; the launcher uses the first, on line "
                                        "%2, and ignores this one")
                             .arg(name)
                             .arg(first.value(name).line),
                         p.line, p.column);
        } else {
            // Reached once for each key: the branch above catches repeats, which would otherwise
            // overwrite the place of the element that counts.
            first.insert(name, place());
        }
    }
    if (unknown > kListed)
        findings.add(Findings::Warning, file,
                     QStringLiteral("%1 more elements that are not keys").arg(unknown - kListed));
    if (repeated > kListed)
        findings.add(Findings::Warning, file,
                     QStringLiteral("%1 more keys given again").arg(repeated - kListed));
    return first;
}

// Takes one key's value in force and reports it as empty or as cut. aidSet matters for the two
// order keys, whose need changes with it.
void ConfigCheck::checkValue(SuiteLayout::Key key, const std::wstring &value, bool aidSet,
                             const Places &places, const QString &file, Findings &findings)
{
    const QString name = nameOf(key);
    const KeyUse keyUse = use(key);
    // A default Position when the file has no such element; reportEmpty() is told of that by the
    // contains() test.
    const Position p = places.value(name);
    const Need need = needWith(key, keyUse.need, aidSet);
    if (value.empty()) {
        if (need == Optional)
            return;
        reportEmpty(name, keyUse, need, places.contains(name), p, file, findings);
        return;
    }
    // Aid is the exception: it may be empty, but once set it is used, so its length still counts.
    if (need == Optional && key != Key::Aid)
        return; // the launcher does not use it

    reportCut(name, value, keyUse.capacity, need, p, file, findings);
    // The two limits are independent, so one caption can get both findings.
    if (keyUse.capacity == Caption)
        reportBundleNameCut(name, value, p, file, findings);
}

// Tests the addresses as the window would open them, after values from two files and the Aid have
// been put together, so a fault in the result shows even when each part looks right.
void ConfigCheck::checkAddresses(const LauncherView &view, const LauncherView *base,
                                 const QString &aid, const QHash<QString, Position> &places,
                                 const QString &file, Findings &findings)
{
    // Must follow the same Aid as the window, or the finding would name the order key that is not
    // in use.
    const QString orderKey = nameOf(SuiteLayout::orderPageKey(!aid.isEmpty()));
    const struct
    {
        // place is a default Position when the key behind the address has no element in this file,
        // as when a language's Aid alone changes the order page.
        QString address;
        QString what;
        Position place;
        QByteArray before; // the address the default window opens
    } addresses[] = {
        {QString::fromUtf8(view.window().homePageTarget()), nameOf(Key::HomePage),
         places.value(nameOf(Key::HomePage)),
         base ? base->window().homePageTarget() : QByteArray()},
        {QString::fromUtf8(view.window().orderPageTarget()),
         aid.isEmpty() ? orderKey : QStringLiteral("The order page made from ") + orderKey,
         places.value(orderKey), base ? base->window().orderPageTarget() : QByteArray()},
    };
    // Empty addresses are passed over because checkValue() reports the empty keys behind them.
    // With a base, an address equal to the default window's is left to the check of
    // ProductConfig.xml.
    for (const auto &a : addresses) {
        if (a.address.isEmpty() || isAbsoluteAddress(a.address) ||
            (base && a.address.toUtf8() == a.before))
            continue;
        findings.add(Findings::Error, file,
                     QStringLiteral("%1 %2 is not an absolute address such as "
                                    "https://www.example.com/: it would be opened as a file")
                         .arg(a.what, quoted(a.address, 60)),
                     a.place.line, a.place.column);
    }
}
