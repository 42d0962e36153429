#ifndef TRANSLATIONFILE_H
#define TRANSLATIONFILE_H

#include <QByteArray>
#include <QString>

// A vendor's compiled translation (.qm), checked before Qt reads it: Qt
// trusts every length and offset in the file when it looks a text up, and
// loads any other translation files it names along with it.
class TranslationFile
{
public:
    // True when Qt can look any text up in data without reading outside it,
    // and has nothing else to load for it; else false, and why (if given)
    // says what is wrong, as a phrase such as "its hash table points past
    // its messages".
    static bool check(const QByteArray &data, QString *why = nullptr);
};

#endif // TRANSLATIONFILE_H
