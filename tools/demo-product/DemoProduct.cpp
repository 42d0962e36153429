/*
 * Runs a small Qt program whose window shows a product name taken from its program path. run sets
 * the plugin path, creates the application, reads the options, writes the optional start record,
 * then shows the window and enters the event loop. On Linux an ApplicationService joins in once
 * that loop runs, under the identifier read from the bundle's Info.plist, and its activation
 * signal leads back to the window and to an optional log.
 */
#include "DemoProduct.h"

#include "ProductName.h"
#include "ProductWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#ifdef Q_OS_LINUX
#include "ApplicationService.h"
#include "InfoPlist.h"
#endif

bool DemoProduct::parseArguments(const QStringList &arguments, int &quitAfterMs, QString &error)
{
    const QString option = QStringLiteral("--quit-after");
    quitAfterMs = -1;
    for (int i = 1; i < arguments.size(); ++i) {
        QString value;
        if (arguments[i] == option) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("--quit-after needs a number of milliseconds");
                return false;
            }
            value = arguments[++i];
        } else if (arguments[i].startsWith(option + QLatin1Char('='))) {
            value = arguments[i].mid(option.size() + 1);
        } else {
            continue;
        }
        bool ok = false;
        // toInt also fails when the number does not fit an int, so 3000000000 is refused like abc.
        const int ms = value.toInt(&ok);
        if (!ok || ms < 0) {
            error = QStringLiteral("--quit-after needs a number of milliseconds, not \"%1\"")
                        .arg(value);
            return false;
        }
        // The loop goes on: a later --quit-after replaces an earlier one, and a malformed one
        // anywhere fails the whole parse.
        quitAfterMs = ms;
    }
    return true;
}

bool DemoProduct::record(const QString &file, const QString &productName)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray line =
        QByteArray::number(QCoreApplication::applicationPid()) + ' ' + productName.toUtf8() + '\n';
    // The write may only fill QFile's buffer; flush brings out an error such as a full disk while
    // it can still be returned.
    return out.write(line) == line.size() && out.flush();
}

QString DemoProduct::bundleIdentifier(const QString &executablePath)
{
#ifdef Q_OS_LINUX
    // A path outside a bundle stops here, so no unrelated ../Info.plist is read for it.
    if (ProductName::bundleName(executablePath).isEmpty())
        return QString();
    // <bundle>/Contents/MacOS/<program>
    const QString plist =
        QFileInfo(executablePath).absoluteDir().absoluteFilePath(QStringLiteral("../Info.plist"));
    std::string id;
    std::string reason;
    // A missing file, a missing key and an unreadable list all give the empty id, and reason is
    // dropped; run then publishes nothing.
    if (InfoPlist::identifier(QFile::encodeName(plist).toStdString(), id, reason) !=
        InfoPlist::Outcome::Found)
        return QString();
    return QString::fromStdString(id);
#else
    Q_UNUSED(executablePath);
    return QString();
#endif
}

// Appends one activation's token and startup id to file, "-" for either
// that was not given.
static void recordActivation(const QByteArray &file, const QString &token, const QString &startupId)
{
    QFile out(QFile::decodeName(file));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const auto field = [](const QString &value) {
        // The dash keeps each field in its place: "4711 - -" when neither was given.
        return value.isEmpty() ? QByteArray("-") : value.toUtf8();
    };
    out.write(QByteArray::number(QCoreApplication::applicationPid()) + ' ' + field(token) + ' ' +
              field(startupId) + '\n');
}

int DemoProduct::run(int argc, char **argv)
{
    // Before QApplication, which may rewrite argv.
    const QString argv0 = argc > 0 ? QFile::decodeName(argv[0]) : QString();
#ifdef Q_OS_LINUX
    // In a packed suite folder the product shares the suite's Qt
    // (<suite>/<Name>.app/Contents/MacOS/demo-product, <suite>/lib, <suite>/plugins):
    // its plugins come from there too, never from a Qt of the system's.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const QDir suite(QFileInfo(self).absolutePath() + QStringLiteral("/../../.."));
    // This must precede the QApplication constructor, which loads the platform plugin. For a
    // program in /s/A.app/Contents/MacOS the three steps up lead to /s, so /s/plugins is set.
    if (!self.isEmpty() && suite.exists(QStringLiteral("plugins/platforms")))
        QCoreApplication::setLibraryPaths({suite.absoluteFilePath(QStringLiteral("plugins"))});
#endif

    QApplication app(argc, argv);
    int quitAfterMs = -1;
    QString error;
    if (!parseArguments(QCoreApplication::arguments(), quitAfterMs, error)) {
        std::fprintf(stderr, "demo-product: %s\n", qPrintable(error));
        return 2;
    }

    const QString name = ProductName::forProgram(argv0, QCoreApplication::applicationFilePath());
    const QByteArray recordFile = qgetenv("DEMO_PRODUCT_RECORD");
    if (!recordFile.isEmpty() && !record(QFile::decodeName(recordFile), name))
        std::fprintf(stderr, "demo-product: cannot write to %s\n", recordFile.constData());

    ProductWindow window(name);
    window.show();
#ifdef Q_OS_LINUX
    // On the bus once the window is on its way: no start waits for the bus,
    // and one without a bus starts as well.
    ApplicationService service;
    const QByteArray activations = qgetenv("DEMO_PRODUCT_ACTIVATIONS");
    QObject::connect(&service, &ApplicationService::activationRequested, &window,
                     [&window, activations](const QString &token, const QString &startupId) {
                         if (!activations.isEmpty())
                             recordActivation(activations, token, startupId);
                         window.comeForward(token, startupId);
                     });
    // The zero timer fires once exec runs; with service as its context, the call is dropped if
    // service is destroyed first.
    QTimer::singleShot(0, &service, [&service] {
        const QString id = bundleIdentifier(QCoreApplication::applicationFilePath());
        if (!id.isEmpty())
            service.publish(id);
    });
#endif
    // 0 is valid and quits as soon as the loop runs; -1 leaves closing to the user.
    if (quitAfterMs >= 0)
        QTimer::singleShot(quitAfterMs, &app, &QCoreApplication::quit);
    return app.exec();
}
