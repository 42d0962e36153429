#include "Startup.h"

#include "AppPath.h"
#include "FontconfigWarmup.h"
#include "LauncherStyle.h"
#include "Log.h"
#include "MainWindow.h"
#include "Opener.h"
#include "SuiteInstance.h"
#include "strconv.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <string>
#include <sys/stat.h>

int Startup::run(int &argc, char **argv, void (*pShown)(MainWindow *))
{
    char szPath[strconv::kBufferSize] = {0};
    wchar_t sz_conv_temp[strconv::kBufferSize] = {0};
    // The path is UTF-8 whatever the locale, so it needs no locale yet. The
    // window, the one-launcher key and the plugins all take this folder.
    AppPath::suiteFolder(argc > 0 ? argv[0] : nullptr, szPath, sizeof szPath);
    strconv::utf8ToWide(szPath, sz_conv_temp, strconv::kBufferSize);
    SetAppPath(sz_conv_temp);

    // One launcher per suite folder: a second one hands over before it has
    // made the application object (see SuiteInstance::tryHandOver). Its key
    // is the folder's whole path, however long.
    std::string wholeFolder;
    if (!AppPath::executableFolder(wholeFolder))
        wholeFolder = szPath;
    const SuiteInstance instance(QByteArray::fromStdString(wholeFolder));
    if (instance.handOver())
        return 0;
#ifndef Q_OS_MACOS
    // Qt looks for the runtime folder too, and warns on standard error where
    // the one it is given will not do: it gets the one decided above.
    const QByteArray kRuntimeDir = QByteArrayLiteral("XDG_RUNTIME_DIR");
    if (!instance.runtimeFolder().isEmpty() && qgetenv(kRuntimeDir) != instance.runtimeFolder()) {
        Opener::keepOriginal(kRuntimeDir);
        qputenv(kRuntimeDir, instance.runtimeFolder());
    }
#endif
    // Fonts get ready while Qt connects to the display.
    FontconfigWarmup fonts;

    // The window paints with the raster engine and never with OpenGL, so on
    // X11 Qt need not load and start a GL driver at start-up: that is most of
    // what a Qt window costs there. The programs it starts are not told.
    const char *const kGlIntegration = "QT_XCB_GL_INTEGRATION";
    if (!qEnvironmentVariableIsSet(kGlIntegration)) {
        Opener::keepOriginal(kGlIntegration);
        qputenv(kGlIntegration, "none");
    }
    // A packed suite folder carries Qt's plugins beside the launcher: only
    // those are loaded, whatever QT_PLUGIN_PATH says of another Qt.
    const std::string platforms = std::string(szPath) + "/plugins/platforms";
    struct stat st;
    if (::stat(platforms.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        QCoreApplication::setLibraryPaths(
            {QFileInfo(QFile::decodeName(szPath) + QStringLiteral("/plugins")).absoluteFilePath()});
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 always scales to the screen's density; Qt 5 only when asked first.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
#endif
    QApplication a(argc, argv);
    QApplication::setStyle(new LauncherStyle);
    fonts.wait();
    MainWindow *mainwindow = new MainWindow(nullptr, QLocale::system().uiLanguages());
    mainwindow->show();
    // A few system calls, before the first frame is painted.
    if (!instance.listen(mainwindow)) {
        delete mainwindow;
        return 0;
    }
    if (pShown)
        pShown(mainwindow);
    const int ret = a.exec();
    delete mainwindow;
    return ret;
}
