#ifndef APPLICATIONSERVICE_H
#define APPLICATIONSERVICE_H

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The product on the session bus as desktops expect of an application
// (org.freedesktop.Application, as GTK and KDE programs serve it): owns its
// application id as a bus name and serves the interface at the path made
// from it, so that a desktop or suite-open can ask it to come forward where
// no other program may raise its window (Wayland).
class ApplicationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationService(QObject *parent = nullptr);

    // Serves the interface under id on the session bus; false, doing
    // nothing, without a bus or when the name is taken or malformed.
    bool publish(const QString &id);

    // "org.example.Disc-Kit" serves at "/org/example/Disc_Kit".
    static QString objectPath(const QString &id);

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData);
    Q_SCRIPTABLE void Open(const QStringList &uris, const QVariantMap &platformData);
    Q_SCRIPTABLE void ActivateAction(const QString &name, const QVariantList &parameter,
                                     const QVariantMap &platformData);

signals:
    // Asked to come forward, with the desktop's activation token and startup
    // id from the platform data (each empty when not given).
    void activationRequested(const QString &token, const QString &startupId);
};

#endif // APPLICATIONSERVICE_H
