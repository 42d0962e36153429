#ifndef SUITEINSTANCE_H
#define SUITEINSTANCE_H

#include <QByteArray>
#include <QString>

class MainWindow;

// One launcher per suite folder, as desktop programs have it: a launcher
// started while another of the same folder runs hands over to that one,
// which brings its window forward, and ends. They meet on a local socket in
// the user's runtime folder, named after the folder's canonical path. Plain
// Unix-domain sockets, not QtNetwork's: that module and the libraries it
// brings would cost every start more than the whole check does.
class SuiteInstance
{
public:
    // suiteDir: the suite folder's whole path, as its bytes on disk. Takes the
    // desktop's startup-notification id and activation token from the
    // environment, so it must be made before the application object: Qt's
    // platform plugins remove them there.
    explicit SuiteInstance(const QByteArray &suiteDir);

    // The user's runtime folder, where launchers meet; empty for none.
    const QByteArray &runtimeFolder() const { return m_runtime; }

    // One connect attempt: true when a launcher of the same folder runs and
    // has been asked to bring its window forward; this one then ends.
    bool handOver() const;

    // Takes the requests of later launchers for window, for as long as the
    // window exists. False when a launcher of the same folder that started
    // at the same time already takes them; this one has then handed over to
    // it and ends.
    bool listen(MainWindow *window) const;

private:
    enum class Attempt
    {
        HandedOver,
        NobodyThere,
        NoAnswer
    };
    Attempt tryHandOver() const;

    static void takeRequest(const QByteArray &line, MainWindow *window);

    QByteArray m_runtime;
    QByteArray m_path;
    QByteArray m_startupId;
    QByteArray m_token;
};

#endif // SUITEINSTANCE_H
