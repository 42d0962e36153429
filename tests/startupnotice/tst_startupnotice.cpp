// The startup-notification texts as desktops read them: ids that need no
// quoting, values quoted where they must be, and messages from any client on
// the display parsed without being trusted.
#include "StartupNotice.h"

#include <QtTest>

// Checks the StartupNotice functions on plain strings, with no display or launcher involved. Ids
// and messages that StartupNotice builds are given back to its own readers, while parse() and
// isUsableId() also get hand-written input, good and bad. The tables hold QByteArray, turned into
// std::string at each call. The tests share no state, so their order does not matter.
class tst_StartupNotice : public QObject
{
    Q_OBJECT

private slots:
    void idCarriesTime_data();
    void idCarriesTime();
    void newMessageReadsBack_data();
    void newMessageReadsBack();
    void parse_data();
    void parse();
    void usableId_data();
    void usableId();
};

void tst_StartupNotice::idCarriesTime_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<quint32>("time");
    QTest::newRow("plain host") << QByteArray("vm") << quint32(10529116);
    // The host is my "box"\x, with a space, quotes and a backslash, none of which may reach the id
    // as they are.
    QTest::newRow("host with spaces and quotes") << QByteArray("my \"box\"\\x") << quint32(1);
    // The largest quint32 must come back unchanged, neither negative nor clipped.
    QTest::newRow("empty host, largest time") << QByteArray() << quint32(0xffffffffu);
}

void tst_StartupNotice::idCarriesTime()
{
    QFETCH(QByteArray, host);
    QFETCH(quint32, time);
    // 42 and 3 stay fixed, so the ids made in this test for one row can differ only by the number
    // changed at its end.
    const std::string id = StartupNotice::makeId("Launcher", 42, host.toStdString(), 3, time);
    // Safe in an environment and a message as it stands.
    QCOMPARE(StartupNotice::quoted(id), id);
    QCOMPARE(StartupNotice::timeOf(id), time);
    // Two ids with the same host and time must still differ when the fourth argument does.
    QVERIFY(StartupNotice::makeId("Launcher", 42, host.toStdString(), 4, time) != id);
}

void tst_StartupNotice::newMessageReadsBack_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("Kit");
    QTest::newRow("spaces") << QByteArray("Disc Kit");
    // Left unescaped, the inner quote would end the value early and the rest would be read as
    // further keys.
    QTest::newRow("quotes and backslashes") << QByteArray("A \"B\" C\\D");
    QTest::newRow("UTF-8") << QByteArray("D\xc3\xa9mo \xe6\x97\xa5\xe6\x9c\xac");
    QTest::newRow("empty") << QByteArray();
}

void tst_StartupNotice::newMessageReadsBack()
{
    QFETCH(QByteArray, name);
    const std::string id = "suite-open-1-host-0_TIME5";
    const std::string message = StartupNotice::newMessage(id, name.toStdString(), 0);
    std::string type;
    std::string parsed;
    // Going through parse() shows that the name, whatever it holds, does not hide or change the
    // id.
    QVERIFY(StartupNotice::parse(message, type, parsed));
    QCOMPARE(type, std::string("new"));
    QCOMPARE(parsed, id);
    // The id alone is not enough: a "new" message with the same id is no removal.
    QVERIFY(!StartupNotice::isRemoveOf(message, id));
    QVERIFY(StartupNotice::isRemoveOf(StartupNotice::removeMessage(id), id));
    // The longer id begins with the right one, so a comparison of prefixes would wrongly match.
    QVERIFY(!StartupNotice::isRemoveOf(StartupNotice::removeMessage(id + "x"), id));
}

void tst_StartupNotice::parse_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("id");

    QTest::newRow("remove") << QByteArray("remove: ID=abc") << true << QByteArray("remove")
                            << QByteArray("abc");
    // The space inside the quoted name must not split it, and ID need not come first.
    QTest::newRow("id among others") << QByteArray("new: NAME=\"Disc Kit\" ID=x_TIME9 SCREEN=0")
                                     << true << QByteArray("new") << QByteArray("x_TIME9");
    QTest::newRow("quoted id with escapes") << QByteArray("change: ID=\"a \\\"b\\\\\"") << true
                                            << QByteArray("change") << QByteArray("a \"b\\");
    // From here on the rows are refused. Their type and id are left empty because parse() does not
    // compare them.
    QTest::newRow("no id") << QByteArray("remove: NAME=x") << false << QByteArray() << QByteArray();
    QTest::newRow("empty id") << QByteArray("remove: ID=") << false << QByteArray() << QByteArray();
    QTest::newRow("no type") << QByteArray("ID=abc") << false << QByteArray() << QByteArray();
    QTest::newRow("open quote") << QByteArray("remove: ID=\"abc") << false << QByteArray()
                                << QByteArray();
    QTest::newRow("key without value")
        << QByteArray("remove: ID") << false << QByteArray() << QByteArray();
    QTest::newRow("backslash at the end")
        << QByteArray("remove: ID=abc\\") << false << QByteArray() << QByteArray();
}

void tst_StartupNotice::parse()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, valid);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, id);
    std::string parsedType;
    std::string parsedId;
    QCOMPARE(StartupNotice::parse(message.toStdString(), parsedType, parsedId), valid);
    // What parse() leaves in its two outputs after a refusal is not checked, so callers should not
    // count on it.
    if (valid) {
        QCOMPARE(QByteArray::fromStdString(parsedType), type);
        QCOMPARE(QByteArray::fromStdString(parsedId), id);
    }
}

void tst_StartupNotice::usableId_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<bool>("usable");
    QTest::newRow("ours") << QByteArray("Launcher-42-vm-3_TIME10529116") << true;
    // The limit is 200 bytes inclusive: 200 pass, and 201 in the next row do not.
    QTest::newRow("longest") << QByteArray(200, 'x') << true;
    QTest::newRow("too long") << QByteArray(201, 'x') << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("space") << QByteArray("a b") << false;
    QTest::newRow("quote") << QByteArray("a\"b") << false;
    QTest::newRow("backslash") << QByteArray("a\\b") << false;
    QTest::newRow("line feed") << QByteArray("a\nb") << false;
    // The last letter is two bytes in UTF-8, both above the ASCII range.
    QTest::newRow("not ASCII") << QByteArray("caf\xc3\xa9") << false;
}

// Ids taken from the environment or another launcher go into messages and
// environments as they stand.
void tst_StartupNotice::usableId()
{
    QFETCH(QByteArray, id);
    QFETCH(bool, usable);
    QCOMPARE(StartupNotice::isUsableId(id.toStdString()), usable);
}

// Creates no application object; a test added here that needs an event loop needs another main
// macro.
QTEST_APPLESS_MAIN(tst_StartupNotice)
#include "tst_startupnotice.moc"
