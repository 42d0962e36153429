// suite-check's configuration and text checks fed arbitrary ProductConfig.xml
// contents, with the launcher's real window made for each: they must end,
// and give one line per finding with a place inside the file.

#include "ConfigCheck.h"
#include "Findings.h"
#include "FuzzSupport.h"
#include "LauncherView.h"
#include "TextFitCheck.h"

#include <QApplication>
#include <QByteArray>

#include <cstdint>

namespace {

QByteArray g_suite;
std::string g_file;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_suitecheck";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    // A suite folder without pictures: their checks read no input.
    g_suite = QByteArray::fromStdString(fuzz::makeTempDir("fuzz_suitecheck"));
    g_file = g_suite.toStdString() + "/ProductConfig.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::writeFile(g_file, data, size);
    LauncherView view(g_suite);
    Findings findings;
    const ConfigCheck::Places places = ConfigCheck::run(g_suite, view, findings);
    TextFitCheck::run(view, places, findings);

    const QString text = findings.text(QStringLiteral("suite"));
    FUZZ_CHECK(text.count(QLatin1Char('\n')) == findings.sorted().size() + 1,
               "not one line per finding and a summary");
    // Lines and columns lie inside the file.
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const int lines = int(bytes.count('\n')) + 1;
    for (const Findings::Finding &f : findings.sorted()) {
        FUZZ_CHECK(f.file == ConfigCheck::kFile, "a finding about another file");
        FUZZ_CHECK(!f.message.isEmpty(), "a finding without a message");
        FUZZ_CHECK(f.line >= 0 && f.line <= lines && f.column >= 0 && f.column <= int(size) + 1,
                   "a place outside the file");
    }
    return 0;
}
