#include "ConfigCheck.h"

#include "ConfigFile.h"
#include "Findings.h"
#include "LauncherView.h"
#include "MainWindow.h"
#include "RegularFile.h"
#include "strconv.h"

#include <QHash>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const QString ConfigCheck::kFile = QStringLiteral("ProductConfig.xml");

namespace {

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

struct Key
{
    const char *name;
    Capacity capacity;
    Need need;
    const char *whenEmpty;
};

const Key kKeys[] = {
    {"HomePage", Buffer, ButtonWorks, "the Homepage button does nothing"},
    {"AID", Aid, Optional, ""},
    {"RegnowURL", Buffer, Optional, "the Purchase button does nothing (AID is set)"},
    {"Order", Buffer, Optional, "the Purchase button does nothing (AID is empty)"},
    {"DVDName", Caption, ButtonWorks, "the DVD button has no caption and does nothing"},
    {"VideoName", Caption, ButtonWorks, "the Video button has no caption and does nothing"},
    {"ProductName", Buffer, Shown, "the window shows no suite name"},
    {"copyRight", Buffer, Shown, "the window shows no copyright line"},
    {"DVDFeatureName", Buffer, Shown, "the DVD product shows no feature title"},
    {"DVDDescription", Buffer, Shown, "the DVD product shows no description"},
    {"VideoFeatureName", Buffer, Shown, "the Video product shows no feature title"},
    {"VideoDescription", Buffer, Shown, "the Video product shows no description"},
    {"Title", Buffer, Shown, "the window has no title (the system shows the program's name)"},
};

std::size_t bufferSize(Capacity capacity)
{
    switch (capacity) {
    case Aid:
        return 20;
    case Caption:
        return 128;
    case Buffer:
        break;
    }
    return strconv::kBufferSize;
}

// The value as the launcher keeps it, through a buffer of `size` characters.
QString kept(const std::wstring &value, std::size_t size)
{
    std::vector<wchar_t> buffer(size, 0);
    strconv::copyWide(buffer.data(), size, value.c_str());
    return strconv::toQString(buffer.data());
}

QString whole(const std::wstring &value)
{
    return QString::fromStdString(strconv::wideToUtf8(value.c_str()));
}

QString quoted(const QString &text, int max = 40)
{
    QString shown = text.left(max);
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + shown +
           (text.size() > max ? QStringLiteral("...\"") : QStringLiteral("\""));
}

int editDistance(const QString &a, const QString &b)
{
    std::vector<int> row(std::size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[std::size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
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
    const QUrl url(address, QUrl::StrictMode);
    // One letter before ":" is a drive, not a scheme.
    return url.isValid() && !url.isRelative() && url.scheme().size() > 1;
}

} // namespace

QStringList ConfigCheck::keys()
{
    QStringList list;
    for (const Key &key : kKeys)
        list << QLatin1String(key.name);
    return list;
}

QString ConfigCheck::nearestKey(const QString &name)
{
    QString best;
    int bestDistance = std::max(2, int(name.size()) / 3) + 1;
    for (const Key &key : kKeys) {
        const int d = editDistance(name, QLatin1String(key.name));
        if (d < bestDistance) {
            bestDistance = d;
            best = QLatin1String(key.name);
        }
    }
    return best;
}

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

bool ConfigCheck::checkFile(const QByteArray &path, Findings &findings)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT && ::lstat(path.constData(), &st) == 0)
            findings.add(Findings::Error, kFile,
                         QStringLiteral("a symbolic link to nothing; the launcher reads every "
                                        "key as empty"));
        else if (err == ENOENT)
            findings.add(Findings::Error, kFile,
                         QStringLiteral("missing; the launcher reads every key as empty: no "
                                        "texts, and no button does anything"));
        else
            findings.add(Findings::Error, kFile,
                         QStringLiteral("cannot be opened (%1); the launcher reads every key as "
                                        "empty")
                             .arg(QString::fromLocal8Bit(std::strerror(err))));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        const char *what = S_ISDIR(st.st_mode)                          ? "a directory"
                           : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                        : "not a regular file";
        findings.add(Findings::Error, kFile,
                     QStringLiteral("is %1, not a file; the launcher reads every key as empty")
                         .arg(QLatin1String(what)));
        return false;
    }
    if (std::uint64_t(st.st_size) > ConfigFile::kMaxFileSize) {
        findings.add(Findings::Error, kFile,
                     QStringLiteral("is %1 bytes; the launcher does not read a file over 1 MiB "
                                    "(%2 bytes) and reads every key as empty")
                         .arg(qint64(st.st_size))
                         .arg(qint64(ConfigFile::kMaxFileSize)));
        return false;
    }
    if (::access(path.constData(), R_OK) != 0) {
        findings.add(Findings::Error, kFile,
                     QStringLiteral("cannot be read (%1); the launcher reads every key as empty")
                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    return true;
}

ConfigCheck::Places ConfigCheck::run(const QByteArray &folder, const LauncherView &view,
                                     Findings &findings)
{
    const QByteArray path = folder + '/' + kFile.toUtf8();
    if (!checkFile(path, findings))
        return Places();
    ConfigFile config(path.constData());
    if (!config.wasRead()) {
        findings.add(Findings::Error, kFile,
                     QStringLiteral("could not be read whole; the launcher reads every key as "
                                    "empty"));
        return Places();
    }
    // The same bytes again, for line and column numbers.
    QByteArray bytes;
    RegularFile::read(path.constData(), ConfigFile::kMaxFileSize, bytes);
    const pugi::xml_parse_result &result = config.parseResult();
    if (!result) {
        const Position p = position(bytes, qint64(result.offset));
        findings.add(Findings::Error, kFile,
                     QStringLiteral("not well formed: %1; the launcher reads every key as empty")
                         .arg(QString::fromUtf8(result.description())),
                     p.line, p.column);
        return Places();
    }

    // The elements under the root, by name: the first of each counts. A few
    // of each kind of slip are listed; a file may hold thousands.
    const int kListed = 10;
    int unknown = 0;
    int repeated = 0;
    const pugi::xml_node root = config.document().document_element();
    const QStringList known = keys();
    Places first;
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        const QString name = QString::fromUtf8(node.name());
        // The element's place is that of its "<".
        const auto place = [&]() { return position(bytes, node.offset_debug() - 1); };
        if (!known.contains(name)) {
            if (++unknown > kListed)
                continue;
            const Position p = place();
            const QString nearest = nearestKey(name);
            findings.add(Findings::Warning, kFile,
                         nearest.isEmpty()
                             ? QStringLiteral("%1: not a key; the launcher ignores it").arg(name)
                             : QStringLiteral("%1: not a key; did you mean %2?").arg(name, nearest),
                         p.line, p.column);
        } else if (first.contains(name)) {
            if (++repeated > kListed)
                continue;
            const Position p = place();
            findings.add(Findings::Warning, kFile,
                         QStringLiteral("%1 given again; the launcher uses the first, on line "
                                        "%2, and ignores this one")
                             .arg(name)
                             .arg(first.value(name).line),
                         p.line, p.column);
        } else {
            first.insert(name, place());
        }
    }
    if (unknown > kListed)
        findings.add(Findings::Warning, kFile,
                     QStringLiteral("%1 more elements that are not keys").arg(unknown - kListed));
    if (repeated > kListed)
        findings.add(Findings::Warning, kFile,
                     QStringLiteral("%1 more keys given again").arg(repeated - kListed));

    std::wstring aid;
    for (const Key &key : kKeys) {
        const QString name = QLatin1String(key.name);
        const std::wstring value = config.value(name.toStdWString().c_str());
        if (name == QLatin1String("AID"))
            aid = value;
        const Position p = first.value(name);
        const bool aidSet = !aid.empty();
        Need need = key.need;
        if ((name == QLatin1String("RegnowURL") && aidSet) ||
            (name == QLatin1String("Order") && !aidSet))
            need = ButtonWorks;
        if (value.empty()) {
            if (need == Optional)
                continue;
            const Findings::Severity severity =
                need == ButtonWorks ? Findings::Error : Findings::Warning;
            if (!first.contains(name))
                findings.add(
                    severity, kFile,
                    QStringLiteral("%1 is missing: %2").arg(name, QLatin1String(key.whenEmpty)));
            else
                findings.add(
                    severity, kFile,
                    QStringLiteral("%1 is empty: %2").arg(name, QLatin1String(key.whenEmpty)),
                    p.line, p.column);
            continue;
        }
        if (need == Optional && name != QLatin1String("AID"))
            continue; // the launcher does not use it

        const QString full = whole(value);
        const QString shown = kept(value, bufferSize(key.capacity));
        if (shown.size() < full.size()) {
            QString limit;
            Findings::Severity severity = Findings::Warning;
            if (key.capacity == Aid) {
                limit = QStringLiteral("19 characters");
                severity = Findings::Error;
            } else if (key.capacity == Caption) {
                limit = QStringLiteral("127 characters on its button");
            } else {
                limit = QStringLiteral("511 bytes of UTF-8");
                if (need == ButtonWorks)
                    severity = Findings::Error;
            }
            findings.add(severity, kFile,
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
        if (key.capacity == Caption) {
            const QString bundleName = kept(value, strconv::kBufferSize);
            if (bundleName.size() < full.size())
                findings.add(Findings::Error, kFile,
                             QStringLiteral("%1 is %2 bytes of UTF-8; the launcher keeps 511, "
                                            "so it looks for a bundle named %3.app that cannot "
                                            "match")
                                 .arg(name)
                                 .arg(full.toUtf8().size())
                                 .arg(quoted(bundleName)),
                             p.line, p.column);
        }
    }

    if (!aid.empty()) {
        const QString regnow = whole(config.value(L"RegnowURL"));
        if (!regnow.isEmpty() && !regnow.contains(QStringLiteral("%s")))
            findings.add(Findings::Error, kFile,
                         QStringLiteral("AID is set but RegnowURL has no %s: the order page "
                                        "does not carry the affiliate ID; put %s where it goes"),
                         first.value(QStringLiteral("RegnowURL")).line,
                         first.value(QStringLiteral("RegnowURL")).column);
    }
    checkAddresses(view, whole(aid), first, findings);
    return first;
}

void ConfigCheck::checkAddresses(const LauncherView &view, const QString &aid,
                                 const QHash<QString, Position> &places, Findings &findings)
{
    const struct
    {
        QString address;
        QString what;
        Position place;
    } addresses[] = {
        {QString::fromUtf8(view.window().homePageTarget()), QStringLiteral("HomePage"),
         places.value(QStringLiteral("HomePage"))},
        {QString::fromUtf8(view.window().orderPageTarget()),
         aid.isEmpty() ? QStringLiteral("Order")
                       : QStringLiteral("The order page made from RegnowURL"),
         places.value(aid.isEmpty() ? QStringLiteral("Order") : QStringLiteral("RegnowURL"))},
    };
    for (const auto &a : addresses) {
        if (a.address.isEmpty() || isAbsoluteAddress(a.address))
            continue;
        findings.add(Findings::Error, kFile,
                     QStringLiteral("%1 %2 is not an absolute address such as "
                                    "https://www.example.com/: it would be opened as a file")
                         .arg(a.what, quoted(a.address, 60)),
                     a.place.line, a.place.column);
    }
}
