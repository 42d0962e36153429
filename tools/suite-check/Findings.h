#ifndef FINDINGS_H
#define FINDINGS_H

#include <QByteArray>
#include <QList>
#include <QString>

// What suite-check found in a suite folder, one entry per problem, each with
// the file it concerns (relative to the folder), where known a place in it,
// and the language whose customers meet it (none: every customer).
class Findings
{
public:
    enum Severity
    {
        Error,   // the customer sees something broken
        Warning, // the customer sees something other than meant
        Note     // worth knowing, nothing wrong to see
    };

    struct Finding
    {
        Severity severity;
        QString file; // relative to the folder; empty for the folder itself
        int line;     // 1-based; 0 when not known
        int column;
        QString message;
        QString language; // a tag such as "ja"; empty for the suite as a whole
    };

    void add(Severity severity, const QString &file, const QString &message, int line = 0,
             int column = 0);
    // The language of the findings added from now on; empty for none.
    void setLanguage(const QString &tag) { m_language = tag; }
    const QString &language() const { return m_language; }

    // Most serious first, otherwise in the order found.
    QList<Finding> sorted() const;
    int count(Severity severity) const;
    bool hasError() const { return count(Error) > 0; }
    bool isEmpty() const { return m_findings.isEmpty(); }

    // "error: FOLDER/FILE:LINE:COLUMN: MESSAGE" lines, "[TAG] " before the
    // message of a language's finding, and a summary line.
    QString text(const QString &folder) const;
    QByteArray json(const QString &folder) const;

    static QString severityName(Severity severity);

private:
    static QString oneLine(const QString &text);

    QList<Finding> m_findings;
    QString m_language;
};

#endif // FINDINGS_H
