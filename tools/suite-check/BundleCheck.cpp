/*
 * Tests on disk the bundles that the launcher window would open for its DVD and Video buttons, and
 * adds an error for one that is absent or cannot be started. The targets come from the window
 * object, so names that were cut or translated are tested as the window holds them. The run for a
 * language tests only targets that differ from the base window's, so a bundle shared by both is
 * not reported again. Both runs end in the same check, which stops at the first failure.
 */
#include "BundleCheck.h"

#include "AppBundle.h"
#include "Findings.h"
#include "LauncherView.h"
#include "MainWindow.h"
#include "SuiteLanguage.h"
#include "SuiteLayout.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

QString keyName(SuiteLayout::Key key)
{
    return QLatin1String(SuiteLayout::keyName(key));
}

} // namespace

void BundleCheck::run(const QByteArray &folder, const LauncherView &view, Findings &findings)
{
    check(folder, view.window().dvdTarget(), keyName(SuiteLayout::Key::DvdName), "DVD", QString(),
          findings);
    check(folder, view.window().videoTarget(), keyName(SuiteLayout::Key::VideoName), "Video",
          QString(), findings);
}

void BundleCheck::runLanguage(const QByteArray &folder, const LauncherView &view,
                              const LauncherView &base, Findings &findings)
{
    const QString in =
        QStringLiteral(" in ") +
        QString::fromLatin1(SuiteLanguage::configurationFile(view.window().language()));
    // The launcher opens the bundle by the name the customer reads.
    const QString remedy = QStringLiteral("; a vendor who translates a product's name must ship "
                                          "the bundle under that name too");
    if (view.window().dvdTarget() != base.window().dvdTarget())
        check(folder, view.window().dvdTarget(), keyName(SuiteLayout::Key::DvdName) + in, "DVD",
              remedy, findings);
    if (view.window().videoTarget() != base.window().videoTarget())
        check(folder, view.window().videoTarget(), keyName(SuiteLayout::Key::VideoName) + in,
              "Video", remedy, findings);
}

void BundleCheck::check(const QByteArray &folder, const QByteArray &bundle, const QString &named,
                        const char *button, const QString &remedy, Findings &findings)
{
    if (bundle.isEmpty())
        return; // the configuration check reports the empty name
    // The launcher's path starts with its own copy of the folder's path.
    const int slash = int(bundle.lastIndexOf('/'));
    const QString file = QString::fromUtf8(bundle.mid(slash + 1));
    // The slash stays in the second part: folder "/s" and target "/tmp/x/A.app" give "/s/A.app".
    const QByteArray path = folder + bundle.mid(slash);
    const QString intro = QStringLiteral("the %1 button opens this bundle, named by %2: ")
                              .arg(QLatin1String(button), named);
    struct stat st;
    if (::stat(path.constData(), &st) != 0) {
        // Saved at once, because building the strings below may change errno.
        const int err = errno;
        findings.add(Findings::Error, file,
                     intro + (err == ENOENT ? QStringLiteral("it is missing") + remedy
                                            : QString::fromLocal8Bit(std::strerror(err))));
        return;
    }
    // stat follows links, so a link to a bundle directory passes.
    if (!S_ISDIR(st.st_mode)) {
        findings.add(Findings::Error, file, intro + QStringLiteral("it is not a directory"));
        return;
    }
    // What the opener starts in it: the same reading as suite-open's.
    std::string executable;
    std::string message;
    if (AppBundle::executable(path.toStdString(), executable, message))
        return;
    // The finding already names the bundle, so the message's own opening with the path is dropped.
    // It goes only on an exact match; a message worded otherwise is shown whole.
    const std::string prefix = "cannot start " + AppBundle::quoted(path.toStdString()) + ": ";
    if (message.compare(0, prefix.size(), prefix) == 0)
        message.erase(0, prefix.size());
    findings.add(Findings::Error, file,
                 intro + QStringLiteral("it cannot be started: ") +
                     QString::fromStdString(message));
}
