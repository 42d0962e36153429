/*
 * Exports an application object on the session bus and turns calls on it into activationRequested.
 * publish puts the object in place before it claims the name; from then on Activate and Open both
 * end in the signal, while ActivateAction answers with a D-Bus error.
 */
#include "ApplicationService.h"

#include <QDBusConnection>
#include <QDBusError>

ApplicationService::ApplicationService(QObject *parent) : QObject(parent)
{
}

QString ApplicationService::objectPath(const QString &id)
{
    QString path = QLatin1Char('/') + id;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

bool ApplicationService::publish(const QString &id)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A leading colon marks the unique names that the bus itself hands out, which a program cannot
    // request.
    if (!bus.isConnected() || id.startsWith(QLatin1Char(':')))
        return false;
    // The object first: whoever sees the name appear can call it at once.
    const QString path = objectPath(id);
    if (!bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots))
        return false;
    if (!bus.registerService(id)) {
        // Undone so that a refused name leaves no object behind on the shared connection.
        bus.unregisterObject(path);
        return false;
    }
    return true;
}

void ApplicationService::Activate(const QVariantMap &platformData)
{
    emit activationRequested(platformData.value(QStringLiteral("activation-token")).toString(),
                             platformData.value(QStringLiteral("desktop-startup-id")).toString());
}

// The demo opens no documents: asked to, it comes forward as for Activate.
void ApplicationService::Open(const QStringList &uris, const QVariantMap &platformData)
{
    Q_UNUSED(uris);
    Activate(platformData);
}

void ApplicationService::ActivateAction(const QString &name, const QVariantList &parameter,
                                        const QVariantMap &platformData)
{
    Q_UNUSED(parameter);
    Q_UNUSED(platformData);
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("there is no action \"%1\"").arg(name));
}
