/*
 * Collects the findings of a check run and turns them into a text or JSON report. An entry is
 * escaped and stamped with the current language as it is added, so a caller sets the language
 * before adding. Both reports take their entries from the sorted copy and their totals from the
 * same counting, so they agree on order and numbers while the stored list keeps the order found.
 */
#include "Findings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

QString location(const QString &folder, const Findings::Finding &f)
{
    // A finding without a file is about the folder itself, so no slash is added.
    QString where = f.file.isEmpty() ? folder : folder + QLatin1Char('/') + f.file;
    if (f.line > 0) {
        where += QLatin1Char(':') + QString::number(f.line);
        if (f.column > 0)
            where += QLatin1Char(':') + QString::number(f.column);
    }
    return where;
}

QString counted(int n, const char *what)
{
    // Only exactly one is singular: 0 gives "0 errors", 1 gives "1 error".
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(what) +
           (n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

// One line per finding whatever the folder holds: control characters in
// quoted values and names are shown escaped.
QString Findings::oneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Besides the ASCII controls, this takes in the Unicode line and paragraph separators and
        // NEL, which can also break a line. A tab comes out as \x{9}.
        if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029 || u == 0x85)
            out += QStringLiteral("\\x{%1}").arg(u, 0, 16);
        else
            out += c;
    }
    return out;
}

void Findings::add(Severity severity, const QString &file, const QString &message, int line,
                   int column)
{
    // The language is copied in now, so a later setLanguage() leaves this entry as it is.
    m_findings.append(Finding{severity, oneLine(file), line, column, oneLine(message), m_language});
}

QList<Findings::Finding> Findings::sorted() const
{
    QList<Finding> list = m_findings;
    // Relies on the enum's order, Error before Warning before Note. The sort must be stable to
    // keep entries of equal severity in the order found.
    std::stable_sort(list.begin(), list.end(),
                     [](const Finding &a, const Finding &b) { return a.severity < b.severity; });
    return list;
}

int Findings::count(Severity severity) const
{
    return int(std::count_if(m_findings.begin(), m_findings.end(),
                             [severity](const Finding &f) { return f.severity == severity; }));
}

QString Findings::severityName(Severity severity)
{
    switch (severity) {
    case Error:
        return QStringLiteral("error");
    case Warning:
        return QStringLiteral("warning");
    case Note:
        break;
    }
    return QStringLiteral("note");
}

QString Findings::text(const QString &folder) const
{
    QString out;
    for (const Finding &f : sorted())
        out += severityName(f.severity) + QStringLiteral(": ") + location(folder, f) +
               QStringLiteral(": ") +
               (f.language.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(f.language)) +
               f.message + QLatin1Char('\n');
    // A single note is enough to get the line of counts instead.
    if (m_findings.isEmpty())
        out += folder + QStringLiteral(": checks clean\n");
    else
        out += folder + QStringLiteral(": ") + counted(count(Error), "error") +
               QStringLiteral(", ") + counted(count(Warning), "warning") + QStringLiteral(", ") +
               counted(count(Note), "note") + QLatin1Char('\n');
    return out;
}

QByteArray Findings::json(const QString &folder) const
{
    QJsonArray list;
    for (const Finding &f : sorted()) {
        QJsonObject o;
        o.insert(QStringLiteral("severity"), severityName(f.severity));
        o.insert(QStringLiteral("file"), f.file);
        // An unknown place is left out rather than written as 0, so a reader of the JSON must
        // expect both keys to be absent.
        if (f.line > 0)
            o.insert(QStringLiteral("line"), f.line);
        if (f.column > 0)
            o.insert(QStringLiteral("column"), f.column);
        o.insert(QStringLiteral("message"), f.message);
        o.insert(QStringLiteral("language"), f.language);
        list.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("folder"), folder);
    root.insert(QStringLiteral("findings"), list);
    root.insert(QStringLiteral("errors"), count(Error));
    root.insert(QStringLiteral("warnings"), count(Warning));
    root.insert(QStringLiteral("notes"), count(Note));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
