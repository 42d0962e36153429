/*
 * Checks the exact calls MainWindow makes to the configuration library, and where each value it
 * reads ends up. The logdouble namespace plays the library: a test sets its path and values,
 * builds the window and then compares the recorded calls or the texts shown. No files are
 * involved.
 */
#include "MainWindow.h"
#include "logdouble.h"

#include <QEnterEvent>
#include <QEvent>
#include <QtTest>

class tst_InitializeInfo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void callSequence_data();
    void callSequence();
    void eachReadGoesToItsPlace();
};

// The recorded calls and the read counts are global; without this, the second data row would also
// find the lines of the first.
void tst_InitializeInfo::init()
{
    logdouble::reset();
}

void tst_InitializeInfo::callSequence_data()
{
    QTest::addColumn<QString>("aid");
    QTest::addColumn<QString>("orderKey");

    // An empty AID leads to the Order key, a set one to RegnowURL; the other key must not be read
    // at all.
    QTest::newRow("AID empty") << ""
                               << "Order";
    QTest::newRow("AID set") << "A-17"
                             << "RegnowURL";
}

void tst_InitializeInfo::callSequence()
{
    QFETCH(QString, aid);
    QFETCH(QString, orderKey);

    logdouble::appPath = L"/opt/My Suite/Ω\u00e9";
    // Other keys are unlisted and read as "", which must not shorten the sequence.
    logdouble::values[L"AID"] = {aid.toStdWString()};
    {
        // The inner scope destroys the window before the log is compared, so calls from its
        // destructor would count too.
        MainWindow window(nullptr);
    }

    const QString get = QStringLiteral("ConfigGetStrPtr ") + logdouble::handleText() + ' ';
    QStringList expected{
        QStringLiteral("GetAppPath 511"),
        QStringLiteral("ConfigFileInit /opt/My Suite/Ω\u00e9/ProductConfig.xml"),
    };
    // "<order>" stands for the key that depends on the row. The order is part of the check, and
    // the two names that are used twice must be read twice.
    for (const char *key : {"HomePage", "AID", "<order>", "DVDName", "VideoName", "ProductName",
                            "copyRight", "DVDName", "DVDFeatureName", "DVDDescription", "VideoName",
                            "VideoFeatureName", "VideoDescription", "Title"})
        expected << get + (qstrcmp(key, "<order>") == 0 ? orderKey : QString::fromLatin1(key));
    expected << QStringLiteral("ConfigFileDestroy ") + logdouble::handleText();

    QCOMPARE(logdouble::calls, expected);
}

// DVDName and VideoName are read twice: the first read names the bundle, the
// second gives the button text. Each value must be copied before the next call.
void tst_InitializeInfo::eachReadGoesToItsPlace()
{
    logdouble::appPath = L"/nowhere";
    // Different texts for the first and second read show which read went where. RegnowURL has a
    // value of its own so that using it despite the empty AID would be noticed.
    logdouble::values = {
        {L"HomePage", {L"home"}},
        {L"AID", {L""}},
        {L"Order", {L"order %s"}},
        {L"RegnowURL", {L"regnow"}},
        {L"DVDName", {L"DVD bundle", L"DVD caption"}},
        {L"VideoName", {L"Video bundle", L"Video caption"}},
        {L"ProductName", {L"product"}},
        {L"copyRight", {L"(c) 1%2"}},
        {L"DVDFeatureName", {L"DVD feature"}},
        {L"DVDDescription", {L"DVD text"}},
        {L"VideoFeatureName", {L"Video feature"}},
        {L"VideoDescription", {L"Video text"}},
        {L"Title", {L"title"}},
    };
    MainWindow window(nullptr);

    QCOMPARE(window.homePageTarget(), QByteArray("home"));
    QCOMPARE(window.orderPageTarget(), QByteArray("order %s"));
    QCOMPARE(window.dvdTarget(), QByteArray("/nowhere/DVD bundle.app"));
    QCOMPARE(window.videoTarget(), QByteArray("/nowhere/Video bundle.app"));
    QCOMPARE(window.pbtnDVD->text(), QStringLiteral("DVD caption"));
    QCOMPARE(window.pbtnVideo->text(), QStringLiteral("Video caption"));
    QCOMPARE(window.label_productName->text(), QStringLiteral("product"));
    QCOMPARE(window.label_copyRight->text(), QStringLiteral("(c) 1\n2"));
    QCOMPARE(window.windowTitle(), QStringLiteral("title"));
    QCOMPARE(window.label_title->text(), QStringLiteral("DVD feature"));
    QCOMPARE(window.label_des->text(), QStringLiteral("DVD text"));

    // The event goes straight to the button, so the test needs no real pointer and no visible
    // window.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(window.pbtnVideo, &enter);
    QCOMPARE(window.label_title->text(), QStringLiteral("Video feature"));
    QCOMPARE(window.label_des->text(), QStringLiteral("Video text"));
}

QTEST_MAIN(tst_InitializeInfo)
#include "tst_initializeinfo_calls.moc"
