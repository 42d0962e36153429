// The window without a mouse: real key events through the window system, what
// the pixels and labels show, what the opener receives; and what Qt's
// accessibility interfaces hand a screen reader.

#include "Log.h"
#include "MainWindow.h"
#include "Opener.h"
#include "SuiteFolder.h"
#include "TestFiles.h"
#include "TestHover.h"
#include "WindowLayout.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QtTest>

#include <memory>

namespace {

// A key as a user types it.
struct Key
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
// Shift+Tab is sent as Key_Backtab with the Shift modifier, as Qt reports that stroke, and the
// keypad's Enter is a key of its own, apart from Return.
const Key kKeys[] = {
    {"Tab", Qt::Key_Tab, Qt::NoModifier},         {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
    {"Left", Qt::Key_Left, Qt::NoModifier},       {"Right", Qt::Key_Right, Qt::NoModifier},
    {"Up", Qt::Key_Up, Qt::NoModifier},           {"Down", Qt::Key_Down, Qt::NoModifier},
    {"Space", Qt::Key_Space, Qt::NoModifier},     {"Return", Qt::Key_Return, Qt::NoModifier},
    {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
};

const Key &key(const QString &name)
{
    for (const Key &k : kKeys)
        if (name == QLatin1String(k.name))
            return k;
    qFatal("no key %s", qPrintable(name));
    return kKeys[0];
}

// focusWidget() is null when nothing in the application has the focus, and qobject_cast passes
// null on, so no focus at all and focus on some other kind of widget both give "(no button)".
QString focusedCaption()
{
    auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    return button ? button->text() : QStringLiteral("(no button)");
}

QStringList repeated(const char *key, int times)
{
    QStringList keys;
    for (int i = 0; i < times; ++i)
        keys << QLatin1String(key);
    return keys;
}

// The mouse entering and leaving a button, as the window system reports it.
void hover(QAbstractButton *button)
{
    TestHover::enter(button);
    TestHover::leave(button);
}

// grab() has the widget paint itself and its children into a pixmap, so windows lying on top do
// not matter. The fixed format without alpha makes the pixels of two pictures directly comparable.
QImage image(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels that differ between two pictures of the same size, and the largest
// distance of one of them from the nearest edge.
int differing(const QImage &a, const QImage &b, int *pDeepest = nullptr)
{
    int n = 0;
    int deepest = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++n;
                // In a 141 x 51 picture, a change at (3, 20) is min(3, 137) = 3 from a side and
                // min(20, 30) = 20 from top or bottom, so its distance is 3.
                deepest =
                    qMax(deepest, qMin(qMin(x, a.width() - 1 - x), qMin(y, a.height() - 1 - y)));
            }
    if (pDeepest)
        *pDeepest = deepest;
    return n;
}

// The demo's four captions in reading order.
const char *const kCaptions[] = {"Disc Kit", "Film Kit", "Homepage", "Purchase"};

} // namespace

// Qt Test uses one object for the whole run, calling initTestCase() once and init() before each
// row. A test opens a MainWindow on one of the two suite copies, acts on it, and compares focus,
// labels, pixels or accessible texts. What a button opens is seen through a script on the PATH
// that appends to the file m_record, which calls() reads back.
class tst_Access : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void keysMoveFocusInReadingOrder_data();
    void keysMoveFocusInReadingOrder();
    void keysPressLikeAClick_data();
    void keysPressLikeAClick();
    void focusShowsProductTexts_data();
    void focusShowsProductTexts();
    void focusRingOnlyWhileFocused_data();
    void focusRingOnlyWhileFocused();
    void clickGivesNoFocus_data();
    void clickGivesNoFocus();
    void activatedWindowLooksAsDesigned();

    void windowIsNamedByTitle();
    void buttonsTellWhatTheyAre_data();
    void buttonsTellWhatTheyAre();
    void childrenInReadingOrder();
    void pressActionRunsButton_data();
    void pressActionRunsButton();

private:
    std::unique_ptr<MainWindow> openWindow(const QString &suite, bool activate = true);
    QAbstractButton *button(MainWindow &w, const QString &caption);
    void type(MainWindow &w, const QStringList &keys);
    QList<QByteArray> calls();
    // Waits until the openers the window's clicks started have ended: the
    // window does not wait for them. Whether they did in time.
    static bool openersEnded(const QWidget &window);

    // Keeps the demo's own configuration, for the tests that press buttons or compare pictures;
    // m_custom serves those that read accessible texts.
    SuiteFolder m_demo{QStringLiteral("demo suite")};
    SuiteFolder m_custom{QStringLiteral("custom suite")};
    QString m_record;
};

void tst_Access::initTestCase()
{
    QString why;
    QVERIFY2(m_demo.copyDemo(&why), qPrintable(why));
    // A suite whose texts tell a caption from a mnemonic and rich text from plain.
    QVERIFY2(m_custom.copyDemo(&why), qPrintable(why));
    // DVDFeatureName ends without punctuation and VideoFeatureName with a colon, so the rows below
    // see both ways of joining it to the description. The title and the product name differ, so a
    // test can tell which one names the window.
    QVERIFY(TestFiles::writeConfig(m_custom.path(), {"Title",
                                                     "Window Title",
                                                     "ProductName",
                                                     "Suite Name",
                                                     "HomePage",
                                                     "https://home.example/",
                                                     "AID",
                                                     "A7",
                                                     "RegnowURL",
                                                     "https://shop.example/?aid=%s",
                                                     "DVDName",
                                                     "R&D Disc",
                                                     "DVDFeatureName",
                                                     "Burn discs",
                                                     "DVDDescription",
                                                     "1. Author menus. 2. Burn and verify.",
                                                     "VideoName",
                                                     "Film",
                                                     "VideoFeatureName",
                                                     "Convert:",
                                                     "VideoDescription",
                                                     "<b>Fast</b> conversion &amp; more"}));

    // The opener records each argument, ended by a NUL.
    const QString bin = m_demo.scratchPath(QStringLiteral("bin"));
    m_record = m_demo.scratchPath(QStringLiteral("opened"));
    // printf repeats its format for each argument, so a call with two arguments would add two
    // fields, and >> keeps what earlier calls wrote: a button that opens twice shows up as an
    // extra field.
    QVERIFY(TestFiles::writeProgram(bin + "/suite-open", "#!/bin/sh\nprintf '%s\\0' \"$@\" >> '" +
                                                             QFile::encodeName(m_record) + "'\n"));
    qputenv("PATH", QFile::encodeName(bin) + ":" + qgetenv("PATH"));
}

// Runs before each data row, so calls() reports only what the current row opened. The result of
// remove() does not matter: after a row that opened nothing there is no file.
void tst_Access::init()
{
    QFile::remove(m_record);
}

// The suite folder reaches MainWindow through SetAppPath(), not through the constructor, so it has
// to be set first. With activate false, the window is built but not shown, which is enough for the
// accessibility texts, and the result is never null. With activate true, null means that the
// window did not become active in time, so callers check it before typing.
std::unique_ptr<MainWindow> tst_Access::openWindow(const QString &suite, bool activate)
{
    SetAppPath(suite.toStdWString().c_str());
    auto w = std::make_unique<MainWindow>(nullptr);
    if (activate) {
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            return nullptr;
    }
    return w;
}

QAbstractButton *tst_Access::button(MainWindow &w, const QString &caption)
{
    for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Each key pressed and released through the window system, as a keyboard does.
void tst_Access::type(MainWindow &w, const QStringList &keys)
{
    for (const QString &name : keys) {
        const Key &k = key(name);
        // windowHandle() is null until the native window has been created, so the window must have
        // been shown first. The key goes to the window, not to a chosen button: Qt passes it to
        // whichever widget has the focus, which is what the focus tests depend on.
        QTest::keyClick(w.windowHandle(), k.key, k.modifiers);
    }
}

bool tst_Access::openersEnded(const QWidget &window)
{
    // qWaitFor keeps the event loop running between checks, so the window can learn that a process
    // has ended. A window without an Opener counts as done at once; after 10 seconds the result is
    // false.
    return QTest::qWaitFor(
        [&] {
            const Opener *opener = window.findChild<Opener *>();
            return !opener || !opener->isBusy();
        },
        10000);
}

// Each field ends in a NUL, so splitting two of them gives the two and an empty tail, which is
// dropped. An empty record splits into just that tail and gives an empty list, so removeLast() has
// an item to remove in either case.
QList<QByteArray> tst_Access::calls()
{
    QList<QByteArray> fields = TestFiles::readFile(m_record).split('\0');
    fields.removeLast();
    return fields;
}

void tst_Access::keysMoveFocusInReadingOrder_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("focused"); // after each press, starting with none

    // Four buttons, five presses: the fifth shows that the focus wraps round. With nothing focused
    // at first, a forward key starts at Disc Kit and a backward key at Purchase.
    const QStringList forward{"Disc Kit", "Film Kit", "Homepage", "Purchase", "Disc Kit"};
    const QStringList backward{"Purchase", "Homepage", "Film Kit", "Disc Kit", "Purchase"};
    QTest::newRow("Tab") << "Tab" << forward;
    QTest::newRow("Shift+Tab") << "Shift+Tab" << backward;
    QTest::newRow("Down") << "Down" << forward;
    QTest::newRow("Right") << "Right" << forward;
    QTest::newRow("Up") << "Up" << backward;
    QTest::newRow("Left") << "Left" << backward;
}

void tst_Access::keysMoveFocusInReadingOrder()
{
    QFETCH(QString, key);
    QFETCH(QStringList, focused);

    auto w = openWindow(m_demo.path());
    QVERIFY(w);
    QCOMPARE(focusedCaption(), QStringLiteral("(no button)"));
    QStringList seen;
    for (int i = 0; i < focused.size(); ++i) {
        type(*w, {key});
        seen << focusedCaption();
    }
    QCOMPARE(seen, focused);
    QVERIFY(calls().isEmpty());
}

void tst_Access::keysPressLikeAClick_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("opened"); // "@" stands for the suite folder

    const QByteArray disc = "@/Disc Kit.app";
    const QByteArray film = "@/Film Kit.app";
    const QByteArray home = "https://www.example.com/lumen-studio/";
    const QByteArray order = "https://shop.example.com/buy?item=1042&aid=demo-7731";
    QTest::newRow("Space on Disc Kit") << 1 << "Space" << disc;
    QTest::newRow("Space on Film Kit") << 2 << "Space" << film;
    QTest::newRow("Space on Homepage") << 3 << "Space" << home;
    QTest::newRow("Space on Purchase") << 4 << "Space" << order;
    QTest::newRow("Return on Film Kit") << 2 << "Return" << film;
    QTest::newRow("Return on Purchase") << 4 << "Return" << order;
    QTest::newRow("Enter on Disc Kit") << 1 << "Enter" << disc;
    QTest::newRow("Enter on Homepage") << 3 << "Enter" << home;
}

// Down while the key is held, with the pressed picture a mouse shows; the
// button's action when it is let go.
void tst_Access::keysPressLikeAClick()
{
    QFETCH(int, tabs);
    QFETCH(QString, key);
    QFETCH(QByteArray, opened);

    auto w = openWindow(m_demo.path());
    QVERIFY(w);
    type(*w, repeated("Tab", tabs));
    auto *target = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    QVERIFY(target);
    const QRect inside = target->rect().adjusted(6, 6, -6, -6); // within the focus ring
    const QImage up = image(target).copy(inside);

    // The fetched variable key hides the function of the same name, hence the leading colons.
    const Key &k = ::key(key);
    QTest::keyPress(w->windowHandle(), k.key, k.modifiers);
    const QImage held = image(target).copy(inside);
    QVERIFY(calls().isEmpty());
    QTest::keyRelease(w->windowHandle(), k.key, k.modifiers);
    // The opener is a separate process, so its record is complete only after it has ended.
    // Comparing the whole list also shows that one stroke opens one thing, not two.
    QVERIFY(openersEnded(*w));
    QCOMPARE(calls(), QList<QByteArray>{opened.replace('@', m_demo.path().toUtf8())});
    QCOMPARE(image(target).copy(inside), up);

    // The mouse holding the same button down, released off it.
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    const QImage mouseHeld = image(target).copy(inside);
    // Letting go outside the button cancels the click, so the count of calls below stays at 1 from
    // the key alone.
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    // Without this, the next comparison would also hold for a button that has no pressed picture.
    QVERIFY(mouseHeld != up);
    QCOMPARE(held, mouseHeld);
    QCOMPARE(calls().size(), 1);
}

void tst_Access::focusShowsProductTexts_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("Disc Kit by Tab") << "Disc Kit"
                                     << "Film Kit" << QStringList{"Tab"};
    QTest::newRow("Film Kit by Tab") << "Film Kit"
                                     << "Disc Kit" << QStringList{"Tab", "Tab"};
    QTest::newRow("Film Kit by Shift+Tab")
        << "Film Kit"
        << "Disc Kit" << QStringList{"Shift+Tab", "Shift+Tab", "Shift+Tab"};
    QTest::newRow("Disc Kit by Up") << "Disc Kit"
                                    << "Film Kit" << repeated("Up", 4);
}

// The labels show what the mouse entering the product's button shows.
void tst_Access::focusShowsProductTexts()
{
    QFETCH(QString, product);
    QFETCH(QString, other);
    QFETCH(QStringList, keys);

    auto w = openWindow(m_demo.path());
    QVERIFY(w);
    QStringList hovered[2];
    const QString products[] = {product, other};
    for (int i = 0; i < 2; ++i) {
        QAbstractButton *b = button(*w, products[i]);
        QVERIFY(b);
        // The texts are read after the mouse has left again, so they have to stay. The other
        // product comes last, which leaves its texts in the labels before the keys are typed; the
        // match at the end must then come from the focus.
        hover(b);
        hovered[i] = QStringList{w->label_title->text(), w->label_des->text()};
    }
    QVERIFY(hovered[0] != hovered[1]);

    type(*w, keys);
    QCOMPARE(focusedCaption(), product);
    QCOMPARE(QStringList({w->label_title->text(), w->label_des->text()}), hovered[0]);
}

void tst_Access::focusRingOnlyWhileFocused_data()
{
    QTest::addColumn<int>("tabs");
    for (int i = 0; i < 4; ++i)
        QTest::newRow(kCaptions[i]) << i + 1;
}

// A ring along the picture's edge while the button has the focus; the
// picture and caption inside stay as they were.
void tst_Access::focusRingOnlyWhileFocused()
{
    QFETCH(int, tabs);

    auto w = openWindow(m_demo.path());
    QVERIFY(w);
    QAbstractButton *target = button(*w, QLatin1String(kCaptions[tabs - 1]));
    QVERIFY(target);
    const QImage before = image(target);
    type(*w, repeated("Tab", tabs));
    QVERIFY(target->hasFocus());
    const QImage focused = image(target);
    int deepest = 0;
    // For a 141 x 51 picture the limit below is 2 * (141 + 51) = 384 changed pixels. A closed ring
    // one pixel wide has 380, as the four corners are shared, so the ring has to be wider than
    // that.
    const int changed = differing(before, focused, &deepest);
    // All the way round: at least once along each edge's length.
    QVERIFY2(changed >= 2 * (before.width() + before.height()),
             qPrintable(QString::number(changed)));
    QVERIFY2(deepest <= 4, qPrintable(QString::number(deepest)));
    // One more Tab takes the focus to the next button, from Purchase round to Disc Kit, and the
    // ring has to go without a trace.
    type(*w, {"Tab"});
    QCOMPARE(image(target), before);
}

void tst_Access::clickGivesNoFocus_data()
{
    QTest::addColumn<QString>("caption");
    for (const char *caption : kCaptions)
        QTest::newRow(caption) << caption;
}

void tst_Access::clickGivesNoFocus()
{
    QFETCH(QString, caption);

    auto w = openWindow(m_demo.path());
    QVERIFY(w);
    QAbstractButton *target = button(*w, caption);
    QVERIFY(target);
    const QImage before = image(target);
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      target->mapTo(w.get(), target->rect().center()));
    QVERIFY(openersEnded(*w));
    QCOMPARE(calls().size(), 1); // the click did reach the button
    QCOMPARE(focusedCaption(), QStringLiteral("(no button)"));
    // Moving the pointer off the button ends any hover picture; the comparison is retried because
    // the change may need a turn of the event loop.
    QTest::mouseMove(w->windowHandle(), WindowLayout::bareSpot());
    QTRY_COMPARE(image(target), before);
    // The keyboard still starts at the first button.
    type(*w, {"Tab"});
    QCOMPARE(focusedCaption(), QStringLiteral("Disc Kit"));
}

// Activated, the window is the one the buttons without focus made.
void tst_Access::activatedWindowLooksAsDesigned()
{
    // Opened without showing, because the focus policy has to change before the window is
    // activated; otherwise activation could already have acted on focusable buttons.
    auto designed = openWindow(m_demo.path(), false);
    for (QAbstractButton *b : designed->findChildren<QAbstractButton *>())
        b->setFocusPolicy(Qt::NoFocus);
    designed->show();
    designed->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(designed.get()));
    const QImage expected = image(designed.get());
    // The picture is kept, and the first window goes before the second opens, so the two never
    // compete for activation.
    designed.reset();

    auto w = openWindow(m_demo.path());
    QVERIFY(w);
    QVERIFY(w->isActiveWindow());
    QCOMPARE(focusedCaption(), QStringLiteral("(no button)"));
    const QImage shown = image(w.get());
    QCOMPARE(differing(shown, expected), 0);
}

void tst_Access::windowIsNamedByTitle()
{
    auto w = openWindow(m_custom.path(), false);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(w.get());
    QVERIFY(window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Window Title"));
}

void tst_Access::buttonsTellWhatTheyAre_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    // The feature name and the description are joined into one text: "Burn discs" gets a full stop
    // and a space, while "Convert:" in the next row gets only a space.
    QTest::newRow("DVD") << "pbtnDVD"
                         << "R&D Disc"
                         << "Burn discs. 1. Author menus. 2. Burn and verify.";
    QTest::newRow("Video, rich text") << "pbtnVideo"
                                      << "Film"
                                      << "Convert: Fast conversion & more";
    QTest::newRow("Homepage") << "pbtnHome"
                              << "Homepage"
                              << "opens https://home.example/ in the browser";
    QTest::newRow("Purchase") << "pbtnOrder"
                              << "Purchase"
                              << "opens https://shop.example/?aid=A7 in the browser";
}

void tst_Access::buttonsTellWhatTheyAre()
{
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(QString, description);

    auto w = openWindow(m_custom.path(), false);
    QAccessibleInterface *b =
        QAccessible::queryAccessibleInterface(w->findChild<QAbstractButton *>(object));
    QVERIFY(b);
    QCOMPARE(b->role(), QAccessible::PushButton);
    QCOMPARE(b->text(QAccessible::Name), name);
    QCOMPARE(b->text(QAccessible::Description), description);
    QVERIFY(!b->state().focused);
}

void tst_Access::childrenInReadingOrder()
{
    auto w = openWindow(m_custom.path(), false);
    QAccessibleInterface *central = QAccessible::queryAccessibleInterface(w->centralwidget);
    QVERIFY(central);
    QStringList names;
    for (int i = 0; i < central->childCount(); ++i)
        names << central->child(i)->text(QAccessible::Name);
    // Not shown, and without hover or focus, the window already carries the first product's texts.
    // The long description is taken from the label itself and its beginning checked separately;
    // the last child has an empty name.
    QCOMPARE(names, QStringList({"Suite Name", "R&D Disc", "Film", "Burn discs",
                                 w->label_des->text(), "Homepage", "Purchase", ""}));
    QVERIFY(w->label_des->text().startsWith(QLatin1String("1. Author")));
}

void tst_Access::pressActionRunsButton_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("opened");

    QTest::newRow("DVD") << "pbtnDVD" << QByteArray("@/Disc Kit.app");
    QTest::newRow("Video") << "pbtnVideo" << QByteArray("@/Film Kit.app");
    QTest::newRow("Homepage") << "pbtnHome" << QByteArray("https://www.example.com/lumen-studio/");
    QTest::newRow("Purchase") << "pbtnOrder"
                              << QByteArray("https://shop.example.com/buy?item=1042&aid=demo-7731");
}

// A screen reader's press runs the button's action; its focus action gives
// the button the keyboard focus, with the product's texts.
void tst_Access::pressActionRunsButton()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, opened);

    auto w = openWindow(m_demo.path());
    QVERIFY(w);
    auto *target = w->findChild<QAbstractButton *>(object);
    QAccessibleActionInterface *actions =
        QAccessible::queryAccessibleInterface(target)->actionInterface();
    QVERIFY(actions);
    // Qt offers the focus action only for widgets that can take the focus, so this checks the
    // button's focus policy as well.
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The press may be carried out after doAction() returns, and the opener then runs as its own
    // process, so the record is polled until it matches.
    QTRY_COMPARE(calls(), QList<QByteArray>{opened.replace('@', m_demo.path().toUtf8())});

    actions->doAction(QAccessibleActionInterface::setFocusAction());
    QCOMPARE(focusedCaption(), target->text());
}

QTEST_MAIN(tst_Access)
#include "tst_access.moc"
