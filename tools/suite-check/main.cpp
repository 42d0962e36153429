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

} // namespace

int main(int argc, char **argv)
{
    bool json = false;
    QByteArray renderDir;
    QByteArray language;
    QByteArray folder;
    int scale = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--json") {
            json = true;
        } else if (arg == "--render" || arg == "--scale" || arg == "--language") {
            if (i + 1 >= argc)
                return usage((arg + " needs a value").constData());
            const QByteArray value(argv[++i]);
            if (arg == "--render") {
                renderDir = value;
            } else if (arg == "--language") {
                if (!SuiteLanguage::isTag(QString::fromLatin1(value)))
                    return usage("--language takes a tag as Qt names a language: de, pt_BR, "
                                 "sr_Latn");
                language = value;
            } else if (value == "1" || value == "2") {
                scale = value.toInt();
            } else {
                return usage("--scale takes 1 or 2");
            }
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg.startsWith('-') && arg.size() > 1) {
            return usage(("unknown option " + arg).constData());
        } else if (!folder.isNull()) {
            return usage("give one folder");
        } else {
            folder = arg;
        }
    }
    if (folder.isEmpty())
        return usage("no folder given");
    if (renderDir.isEmpty() && scale != 1)
        return usage("--scale goes with --render");
    if (renderDir.isEmpty() && !language.isEmpty())
        return usage("--language goes with --render");
    if (json && !renderDir.isEmpty())
        return usage("--json does not go with --render");
    const QByteArray path = absolute(folder);
    std::string why;
    if (!readable(path, why)) {
        std::fprintf(stderr, "suite-check: %s: %s\n", folder.constData(), why.c_str());
        return 2;
    }

    // No display needed, and the same fonts and pictures wherever it runs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool scalePass = qgetenv(kScalePass) == "2";
    if (!scalePass)
        qunsetenv("QT_SCALE_FACTOR");
    qInstallMessageHandler(quietQt);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // As the launcher asks Qt 5: scale to the screen's density (QT_SCALE_FACTOR here).
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
#endif
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 5's offscreen platform has no theme: without this, widgets that name
    // no font of their own would be drawn in another font than on a desktop
    // whose theme is Qt's generic one (as Qt 6's offscreen platform does).
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
#endif
    QString shown = QString::fromUtf8(folder);
    while (shown.size() > 1 && shown.endsWith(QLatin1Char('/')))
        shown.chop(1);

    if (renderDir.isEmpty())
        return check(path, shown, json);
    const QString dir = QString::fromLocal8Bit(renderDir);
    const QString tag = QString::fromLatin1(language);
    if (scalePass)
        return render(path, dir, tag);
    int status = render(path, dir, tag);
    std::fflush(stdout);
    if (status == 0 && scale == 2)
        status = renderScaleTwo(argc, argv);
    return status;
}
