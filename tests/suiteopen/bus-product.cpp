// A product for the opener's session-bus tests, with no window: run as
//   bus-product [--name NAME --path PATH --record FILE [--silent]]
// it owns NAME on the session bus and serves org.freedesktop.Application's
// Activate at PATH, appending "<pid> <key>=<value>...\n" (the platform data,
// keys in order) to FILE for each call; with --silent it never answers.
// It prints "ready" once it has the name (at once without one), then runs
// until killed. Copied into a bundle it is the product; elsewhere, a program
// that poses as one.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QVariantMap>

#include <cstdio>

class Application : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    Application(const QString &record, bool silent) : m_record(record), m_silent(silent) {}

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData)
    {
        QByteArray line = QByteArray::number(QCoreApplication::applicationPid());
        for (auto it = platformData.cbegin(); it != platformData.cend(); ++it)
            line += ' ' + it.key().toUtf8() + '=' + it.value().toString().toUtf8();
        QFile out(m_record);
        if (out.open(QIODevice::WriteOnly | QIODevice::Append))
            out.write(line + '\n');
        out.close();
        if (m_silent) {
            // The call is kept and never answered.
            setDelayedReply(true);
            m_unanswered.append(message());
        }
    }

private:
    QString m_record;
    bool m_silent;
    QList<QDBusMessage> m_unanswered;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption name(QStringLiteral("name"), QString(), QStringLiteral("name"));
    const QCommandLineOption path(QStringLiteral("path"), QString(), QStringLiteral("path"));
    const QCommandLineOption record(QStringLiteral("record"), QString(), QStringLiteral("file"));
    const QCommandLineOption silent(QStringLiteral("silent"));
    parser.addOptions({name, path, record, silent});
    parser.process(app);

    Application application(parser.value(record), parser.isSet(silent));
    if (parser.isSet(name)) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.registerObject(parser.value(path), &application,
                                QDBusConnection::ExportScriptableSlots) ||
            !bus.registerService(parser.value(name))) {
            std::fprintf(stderr, "bus-product: cannot serve %s on the session bus\n",
                         qPrintable(parser.value(name)));
            return 1;
        }
    }
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

#include "bus-product.moc"
