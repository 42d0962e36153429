// suite-check: what is wrong with a suite folder, and what a customer sees.

#include "BundleCheck.h"
#include "ConfigCheck.h"
#include "Findings.h"
#include "LanguageCheck.h"
#include "LauncherView.h"
#ifdef SUITE_CHECK_LIBRARIES
#include "LibraryCheck.h"
#endif
#include "MainWindow.h"
#include "PictureCheck.h"
#include "Renderer.h"
#include "SuiteLanguage.h"
#include "SuiteLayout.h"
#include "TextFitCheck.h"

#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kUsage[] =
    "usage: suite-check [--json] FOLDER\n"
    "       suite-check --render DIR [--scale 2] [--language TAG] FOLDER\n"
    "Checks the folder, each language it carries too. --render paints the window\n"
    "into DIR and each language's into DIR/<tag>/; with --language, only TAG's,\n"
    "as a user of that language sees it, into DIR/TAG/.\n";

// Set for the second pass of --scale 2, which renders at scale 2 only.
const char kScalePass[] = "SUITE_CHECK_SCALE_PASS";

// Qt's own remarks (no runtime directory and the like) are not findings.
void quietQt(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "suite-check: %s\n", message.toLocal8Bit().constData());
}

int usage(const char *problem)
{
    if (problem)
        std::fprintf(stderr, "suite-check: %s\n", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

// The folder as an absolute path, as the launcher finds its own: the working
// directory joined with a relative path, nothing resolved.
QByteArray absolute(const QByteArray &folder)
{
    QByteArray path = folder;
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    if (path.startsWith('/'))
        return path;
    std::string cwd(4096, '\0');
    while (!::getcwd(&cwd[0], cwd.size())) {
        if (errno != ERANGE || cwd.size() > (1u << 20))
            return path;
        cwd.resize(cwd.size() * 2);
    }
    return QByteArray(cwd.c_str()) + '/' + path;
}

// Whether the folder can be looked into at all; if not, says why.
bool readable(const QByteArray &folder, std::string &why)
{
    struct stat st;
    if (::stat(folder.constData(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = "not a directory";
        return false;
    }
    DIR *dir = ::opendir(folder.constData());
    if (!dir) {
        why = std::strerror(errno);
        return false;
    }
    ::closedir(dir);
    return true;
}

void checkPath(const QByteArray &path, Findings &findings)
{
    if (QString::fromUtf8(path).toUtf8() != path)
        findings.add(Findings::Error, QString(),
                     QStringLiteral("the folder's path is not UTF-8; the launcher cannot find "
                                    "its files: rename it"));
    // The longest path the launcher makes inside the folder.
    std::size_t longestName = 0;
    for (const SuiteLayout::Picture picture : SuiteLayout::pictures())
        longestName = std::max(longestName, SuiteLayout::picturePath(picture).size());
    const int longest = int(path.size()) + 1 + int(longestName);
    if (longest > SuiteLayout::kValueBytes)
        findings.add(Findings::Error, QString(),
                     QStringLiteral("the folder's path is %1 bytes long; the launcher finds its "
                                    "files only through paths of at most %2 bytes (its "
                                    "pictures need %3): move the folder higher up")
                         .arg(path.size())
                         .arg(SuiteLayout::kValueBytes)
                         .arg(longest));
}

int check(const QByteArray &folder, const QString &shown, bool json)
{
    Findings findings;
    checkPath(folder, findings);
    LauncherView view(folder);
    const ConfigCheck::Places places = ConfigCheck::run(folder, view, findings);
    TextFitCheck::run(view, places, findings);
    PictureCheck::run(folder, view.window().size(), findings);
    BundleCheck::run(folder, view, findings);
    LanguageCheck::run(folder, view, findings);
#ifdef SUITE_CHECK_LIBRARIES
    LibraryCheck::run(folder, findings);
#endif
    const QByteArray out = json ? findings.json(shown) : findings.text(shown).toUtf8();
    std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
    return findings.hasError() ? 1 : 0;
}

// The window for no language into dir and each language's into dir/<tag>/;
// with a language, only that one's.
int render(const QByteArray &folder, const QString &dir, const QString &language)
{
    QList<QStringList> passes;
    if (language.isEmpty()) {
        passes << QStringList();
        for (const QString &tag : LanguageCheck::languages(folder))
            passes << QStringList{tag};
    } else {
        passes << QStringList{language};
    }
    for (const QStringList &languages : passes) {
        QString why;
        const QString into = languages.isEmpty() ? dir : dir + QLatin1Char('/') + languages.first();
        const QStringList files = Renderer::renderAll(folder, into, &why, languages);
        for (const QString &file : files)
            std::printf("%s\n", file.toUtf8().constData());
        if (!why.isEmpty()) {
            std::fprintf(stderr, "suite-check: %s\n", why.toUtf8().constData());
            return 2;
        }
    }
    return 0;
}

// Renders again at scale 2 in a process of its own: Qt takes the scale when
// it starts.
int renderScaleTwo(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QProcess pass;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kScalePass), QStringLiteral("2"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    pass.setProcessEnvironment(env);
    pass.setProcessChannelMode(QProcess::ForwardedChannels);
    pass.start(QCoreApplication::applicationFilePath(), arguments);
    if (!pass.waitForFinished(-1) || pass.exitStatus() != QProcess::NormalExit)
        return 2;
    return pass.exitCode();
}

struct Options
{
    bool json = false;
    QByteArray renderDir;
    QByteArray language;
    QByteArray folder;
    int scale = 1;
};

// An option's value; the problem with it, or null.
const char *takeValue(const QByteArray &option, const QByteArray &value, Options &options)
{
    if (option == "--render") {
        options.renderDir = value;
    } else if (option == "--language") {
        if (!SuiteLanguage::isTag(QString::fromLatin1(value)))
            return "--language takes a tag as Qt names a language: de, pt_BR, sr_Latn";
        options.language = value;
    } else if (value == "1" || value == "2") {
        options.scale = value.toInt();
    } else {
        return "--scale takes 1 or 2";
    }
    return nullptr;
}

// False when the program ends here, with status: a wrong argument, or --help.
bool parseArguments(int argc, char **argv, Options &options, int &status)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const char *problem = nullptr;
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--render" || arg == "--scale" || arg == "--language") {
            if (i + 1 >= argc) {
                status = usage((arg + " needs a value").constData());
                return false;
            }
            problem = takeValue(arg, QByteArray(argv[++i]), options);
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            status = 0;
            return false;
        } else if (arg.startsWith('-') && arg.size() > 1) {
            status = usage(("unknown option " + arg).constData());
            return false;
        } else if (!options.folder.isNull()) {
            problem = "give one folder";
        } else {
            options.folder = arg;
        }
        if (problem) {
            status = usage(problem);
            return false;
        }
    }
    return true;
}

// Options that do not go together; null when they do.
const char *conflictingOptions(const Options &options)
{
    if (options.folder.isEmpty())
        return "no folder given";
    if (options.renderDir.isEmpty() && options.scale != 1)
        return "--scale goes with --render";
    if (options.renderDir.isEmpty() && !options.language.isEmpty())
        return "--language goes with --render";
    if (options.json && !options.renderDir.isEmpty())
        return "--json does not go with --render";
    return nullptr;
}

// Before the application starts: no display needed, and the same fonts and
// pictures wherever it runs.
void prepareQt(bool scalePass)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!scalePass)
        qunsetenv("QT_SCALE_FACTOR");
    qInstallMessageHandler(quietQt);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // As the launcher asks Qt 5: scale to the screen's density (QT_SCALE_FACTOR here).
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
#endif
}

// The folder as findings name it: as given, without trailing slashes.
QString shownFolder(const QByteArray &folder)
{
    QString shown = QString::fromUtf8(folder);
    while (shown.size() > 1 && shown.endsWith(QLatin1Char('/')))
        shown.chop(1);
    return shown;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    int status = 0;
    if (!parseArguments(argc, argv, options, status))
        return status;
    if (const char *problem = conflictingOptions(options))
        return usage(problem);
    const QByteArray path = absolute(options.folder);
    std::string why;
    if (!readable(path, why)) {
        std::fprintf(stderr, "suite-check: %s: %s\n", options.folder.constData(), why.c_str());
        return 2;
    }

    const bool scalePass = qgetenv(kScalePass) == "2";
    prepareQt(scalePass);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 5's offscreen platform has no theme: without this, widgets that name
    // no font of their own would be drawn in another font than on a desktop
    // whose theme is Qt's generic one (as Qt 6's offscreen platform does).
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
#endif
    const QString shown = shownFolder(options.folder);
    if (options.renderDir.isEmpty())
        return check(path, shown, options.json);
    const QString dir = QString::fromLocal8Bit(options.renderDir);
    const QString tag = QString::fromLatin1(options.language);
    if (scalePass)
        return render(path, dir, tag);
    int result = render(path, dir, tag);
    std::fflush(stdout);
    if (result == 0 && options.scale == 2)
        result = renderScaleTwo(argc, argv);
    return result;
}
