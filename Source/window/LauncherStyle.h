#ifndef LAUNCHERSTYLE_H
#define LAUNCHERSTYLE_H

#include <QProxyStyle>

// The application's style, drawing exactly as the style it stands for, but
// fetching the menu bar's extension icon, which the launcher's empty menu bar
// never shows, only when it is first used: fetching it at start-up loads
// every image format plugin.
class LauncherStyle : public QProxyStyle
{
public:
    LauncherStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

#endif // LAUNCHERSTYLE_H
