#ifndef LOGDOUBLE_H
#define LOGDOUBLE_H

#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

// A stand-in for the configuration library that records every call.
namespace logdouble {

// One line per call, e.g. "ConfigGetStrPtr <handle> DVDName".
extern QStringList calls;
// What GetAppPath hands out.
extern std::wstring appPath;
// Values per key, one per read; reads past the list give the last one, a key
// not listed gives "".
extern std::map<std::wstring, std::vector<std::wstring>> values;
// The handle ConfigFileInit gives, as recorded in the call lines.
QString handleText();

void reset();

} // namespace logdouble

#endif // LOGDOUBLE_H
