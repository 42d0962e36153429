/*
 * Defers one menu bar icon and passes other standard icon requests to the proxied style.
 */
#include "LauncherStyle.h"

#include "DeferredStyleIcon.h"

#include <QMenuBar>

LauncherStyle::LauncherStyle() = default;

QIcon LauncherStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                  const QWidget *widget) const
{
    // A request with an option goes straight on, since the deferred icon keeps no option.
    if (standardIcon == SP_ToolBarHorizontalExtensionButton && !option &&
        qobject_cast<const QMenuBar *>(widget))
        return QIcon(new DeferredStyleIcon(baseStyle(), standardIcon, widget));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
