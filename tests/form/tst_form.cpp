/*
 * Checks the window's form for sizes, fonts, colours, focus, texts and the absence of any
 * behaviour, first as bare generated form code and then inside the real MainWindow. Most tests
 * build a fresh Form, look widgets up by object name and compare them with WindowLayout, the
 * shared description of the design. Where a property alone would not prove what the user sees, the
 * widget is painted into a transparent image and its pixels are measured. The last two tests set
 * the application path to an empty folder before building MainWindow, and check that the form's
 * positions survive there.
 */
#include "Log.h"
#include "MainWindow.h"
#include "TestImage.h"
#include "WindowLayout.h"
#include "ui_MainWindow.h"

#include <QDesktopServices>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>

// Stands in for the desktop's browser: counts the addresses handed to it.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Read after the click on the link; it must still be 0 then, since the label only reports the
    // link and opens nothing.
    int opened = 0;

public slots:
    // QDesktopServices calls this by the name given to setUrlHandler, so it has to stay a slot
    // with this name and a single QUrl parameter; renaming it breaks the test at run time, not at
    // compile time.
    void openUrl(const QUrl &) { ++opened; }
};

namespace {

// A window built from the form alone, as MainWindow's constructor starts.
struct Form
{
    // Owns the widgets: setupUi makes them descendants of the window, which deletes them, while ui
    // only holds plain pointers to them.
    QMainWindow window;
    Ui_MainWindow ui;
    Form() { ui.setupUi(&window); }
};

// Only what the widget itself draws: no background, transparent elsewhere.
QImage inkOf(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so without this fill leftover bytes would count as ink.
    image.fill(Qt::transparent);
    // Empty flags replace the default ones, which would draw the window background and the
    // children too; the empty region means the whole widget.
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Adds up the opacity of all pixels, so an opaque one counts 255 and a half-covered edge about
// 128. Heavier strokes give a larger sum even when the outline box is the same. The sum is 64 bits
// wide because some 8.4 million opaque pixels would overflow an int.
qint64 coverage(const QImage &image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

// What a user could notice of the window: whether it shows, its title, size
// and every text.
QStringList snapshot(QMainWindow &window)
{
    // The number of top-level widgets is part of the state so that a dialog or a second window
    // opened by an action shows up, even if this window stays as it was.
    QStringList state{window.isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                      window.windowTitle(), QString::number(window.width()),
                      QString::number(window.height()),
                      QString::number(QApplication::topLevelWidgets().size())};
    // Texts are listed in the order of the object tree, so two snapshots of an unchanged window
    // are equal element by element.
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
        state << button->text();
    for (QLabel *label : window.findChildren<QLabel *>())
        state << label->text();
    return state;
}

// Every button and label the window's design names, where it names them.
void addGeometryRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("imageButton");
    // Relative to the central widget, as the tests that use these rows check it.
    QTest::addColumn<QRect>("geometry");

    for (const WindowLayout::Button &b : WindowLayout::buttons())
        QTest::newRow(b.objectName) << b.objectName << true << b.geometry;
    for (const WindowLayout::Label &l : WindowLayout::labels())
        QTest::newRow(l.objectName) << l.objectName << false << l.geometry;
}

} // namespace

class tst_Form : public QObject
{
    Q_OBJECT

private slots:
    void windowHasFixedSize();
    // QtTest pairs a test with the slot of the same name plus _data and runs the test once for
    // each row that slot adds; the two names must change together.
    void widgetGeometry_data();
    void widgetGeometry();
    void widgetFont_data();
    void widgetFont();
    void labelColours_data();
    void labelColours();
    void noKeyboardFocus_data();
    void noKeyboardFocus();
    void descriptionLabelSettings();
    void descriptionLinesBreakOnlyAtNewlines_data();
    void descriptionLinesBreakOnlyAtNewlines();
    void descriptionShowsRichText();
    void descriptionLinksAreNotOpened();
    void textsAreEmpty();
    void aboutIsShownNowhere();
    void aboutActionDoesNothing();
    void formConnectsNothing_data();
    void formConnectsNothing();
    void windowPlacesWidgetsAtFormPositions_data();
    void windowPlacesWidgetsAtFormPositions();
    void layoutNamesEveryWidget();
};

void tst_Form::windowHasFixedSize()
{
    Form form;
    const QSize size = WindowLayout::windowSize();
    QCOMPARE(form.window.size(), size);
    QCOMPARE(form.window.minimumSize(), size);
    QCOMPARE(form.window.maximumSize(), size);
    QVERIFY(form.window.hasMouseTracking());

    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    // Equal minimum and maximum sizes make resize() clamp any request, so asking for 800 by 600
    // must leave the size as it was.
    form.window.resize(800, 600);
    QCOMPARE(form.window.size(), size);
}

void tst_Form::widgetGeometry_data()
{
    addGeometryRows();
}

void tst_Form::widgetGeometry()
{
    QFETCH(QString, name);
    QFETCH(bool, imageButton);
    QFETCH(QRect, geometry);

    Form form;
    auto *widget = form.window.findChild<QWidget *>(name);
    QVERIFY(widget);
    // geometry() is relative to the parent, so the comparison below means something only if the
    // parent is the central widget.
    QCOMPARE(widget->parentWidget(), form.ui.centralwidget);
    QCOMPARE(widget->geometry(), geometry);
    // The flag is checked both ways: a button row must be a QImageButton and no QLabel, a label
    // row the reverse.
    QCOMPARE(dynamic_cast<QImageButton *>(widget) != nullptr, imageButton);
    QCOMPARE(qobject_cast<QLabel *>(widget) != nullptr, !imageButton);
}

void tst_Form::widgetFont_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family"); // empty: the window's
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("bold"); // -1: the window's

    // With -1 the form leaves bold unset, so the button takes it from the window; 0 in the next
    // row means the form itself turns bold off.
    QTest::newRow("pbtnVideo") << "pbtnVideo"
                               << "Verdana" << 17 << -1;
    QTest::newRow("pbtnDVD") << "pbtnDVD"
                             << "Verdana" << 17 << 0;
    QTest::newRow("label_copyRight") << "label_copyRight"
                                     << "" << 14 << -1;
    QTest::newRow("label_title") << "label_title"
                                 << "Arial" << 18 << 0;
    QTest::newRow("label_des") << "label_des"
                               << "Verdana" << 12 << 0;
    QTest::newRow("label_productName") << "label_productName"
                                       << "" << 23 << 1;
}

void tst_Form::widgetFont()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(int, bold);

    // A distinctive window font shows which attributes are inherited.
    Form form;
    // The size 9 is in none of the rows, so a widget that lost its own size would inherit 9 and
    // fail. Bold and italic are switched on for the same reason: inheriting them is then visible.
    QFont windowFont(QStringLiteral("Window Family"), 9);
    windowFont.setBold(true);
    windowFont.setItalic(true);
    form.window.setFont(windowFont);

    // The font after inheritance. For label_copyRight that is the window's family, bold and italic
    // with its own 14 points. family() gives the requested name, so the fonts need not be
    // installed.
    const QFont font = form.window.findChild<QWidget *>(name)->font();
    QCOMPARE(font.family(), family.isEmpty() ? windowFont.family() : family);
    QCOMPARE(font.pointSize(), pointSize);
    QCOMPARE(font.bold(), bold < 0 ? true : bool(bold));
    // Italic is set only on pbtnDVD.
    QCOMPARE(font.italic(), name != QLatin1String("pbtnDVD"));
}

void tst_Form::labelColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("white");

    QTest::newRow("label_copyRight") << "label_copyRight" << true;
    QTest::newRow("label_productName") << "label_productName" << true;
    QTest::newRow("label_title") << "label_title" << false;
    QTest::newRow("label_des") << "label_des" << false;
}

void tst_Form::labelColours()
{
    QFETCH(QString, name);
    QFETCH(bool, white);

    Form form;
    auto *label = form.window.findChild<QLabel *>(name);
    const QPalette palette = label->palette();
    // A label without a colour of its own must show the window's text colour, whatever the
    // platform's palette makes it.
    const QColor windowText = form.window.palette().color(QPalette::Active, QPalette::WindowText);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        QCOMPARE(palette.color(group, QPalette::WindowText),
                 white ? QColor(255, 255, 255) : windowText);
    if (white)
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::WindowText), QColor(127, 127, 127));

    // Drawn: the brightest text pixel is white, and grey 127 when disabled.
    label->setText(QStringLiteral("MW"));
    const auto brightest = [label] {
        const QImage ink = inkOf(label);
        int most = 0;
        for (int y = 0; y < ink.height(); ++y)
            for (int x = 0; x < ink.width(); ++x) {
                // Only opaque pixels count: there the colour is the pen's own, while blended edge
                // pixels can be off through rounding. If nothing opaque was drawn the result stays
                // 0.
                const QRgb p = ink.pixel(x, y);
                if (qAlpha(p) == 255)
                    most = qMax(most, qGray(p));
            }
        return most;
    };
    // Works in both directions: a white label must reach 255 and any other must not.
    QCOMPARE(brightest() == 255, white);
    if (white) {
        // Disabling the label makes it paint with the Disabled colour group, checked above as 127.
        label->setEnabled(false);
        QCOMPARE(brightest(), 127);
    }
}

void tst_Form::noKeyboardFocus_data()
{
    QTest::addColumn<QString>("name");
    for (const WindowLayout::Button &b : WindowLayout::buttons())
        QTest::newRow(b.objectName) << b.objectName;
    QTest::newRow("label_des") << "label_des";
}

void tst_Form::noKeyboardFocus()
{
    QFETCH(QString, name);

    Form form;
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    auto *widget = form.window.findChild<QWidget *>(name);
    QCOMPARE(widget->focusPolicy(), Qt::NoFocus);

    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    // focusWidget() names the child that would have the focus even when the window is not active,
    // so this check does not depend on the window manager activating the window.
    QVERIFY(form.window.focusWidget() != widget);
    // Checking after each Tab catches a stop at the widget anywhere along the chain, not just
    // where the last Tab ends.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(&form.window, Qt::Key_Tab);
        QVERIFY(form.window.focusWidget() != widget);
    }
    QVERIFY(!widget->hasFocus());
}

void tst_Form::descriptionLabelSettings()
{
    Form form;
    QLabel *des = form.ui.label_des;
    QVERIFY(!des->wordWrap());
    QCOMPARE(des->alignment(), Qt::AlignLeft | Qt::AlignTop);
    // AutoText lets the label decide from the text whether it is rich, which
    // descriptionShowsRichText relies on.
    QCOMPARE(des->textFormat(), Qt::AutoText);
    QVERIFY(!des->openExternalLinks());
    QCOMPARE(des->textInteractionFlags(), Qt::LinksAccessibleByMouse);
    QCOMPARE(des->frameShape(), QFrame::NoFrame);
    QCOMPARE(des->maximumSize(), QSize(400, 171));
    QCOMPARE(form.ui.label_copyRight->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(form.ui.label_copyRight->margin(), 0);
}

void tst_Form::descriptionLinesBreakOnlyAtNewlines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");

    QString longLine;
    // Thirty times five characters, 149 after trimming: too long for a label at most 400 pixels
    // wide, so it would take several lines if the label wrapped.
    for (int i = 0; i < 30; ++i)
        longLine += QStringLiteral("word ");
    QTest::newRow("a line far wider than the label") << longLine.trimmed() << 1;
    QTest::newRow("two lines") << "First line\nSecond line" << 2;
    QTest::newRow("an empty line between") << "Item\n\n1. More" << 3;
}

void tst_Form::descriptionLinesBreakOnlyAtNewlines()
{
    QFETCH(QString, text);
    QFETCH(int, lines);

    Form form;
    QLabel *des = form.ui.label_des;
    des->setText(text);
    const QFontMetrics metrics(des->font());
    const QRect ink = TestImage::inkBox(inkOf(des));
    QVERIFY(!ink.isEmpty());
    // Top left: the first line starts at the label's corner.
    QVERIFY2(ink.top() < metrics.ascent(), qPrintable(QString::number(ink.top())));
    QVERIFY2(ink.left() < metrics.averageCharWidth(), qPrintable(QString::number(ink.left())));
    // The last line's ink ends within its own line.
    QVERIFY(ink.bottom() < lines * metrics.lineSpacing() + metrics.descent());
    // Together with the check above this brackets the last line. With a line spacing of 20 and a
    // descent of 4, two lines must end between 20 and 44; a wrapped line would end lower, a
    // missing one higher.
    QVERIFY(ink.bottom() > (lines - 1) * metrics.lineSpacing());
}

void tst_Form::descriptionShowsRichText()
{
    Form form;
    QLabel *des = form.ui.label_des;
    des->setText(QStringLiteral("<b>MMMM</b>"));
    const QImage rich = inkOf(des);
    des->setText(QStringLiteral("MMMM"));
    const QImage plain = inkOf(des);

    // No tags on show, and heavier strokes than the plain text.
    QFont bold = des->font();
    // The rich text is drawn bold, so its width is held against the bold font; if the tags were
    // shown as text, the ink would be wider than four letters.
    bold.setBold(true);
    QVERIFY(TestImage::inkBox(rich).width() <=
            QFontMetrics(bold).horizontalAdvance(QStringLiteral("MMMM")));
    QVERIFY(coverage(rich) > coverage(plain));
}

void tst_Form::descriptionLinksAreNotOpened()
{
    UrlCatcher browser;
    // The handler applies to the whole process, so it must be removed before browser is destroyed.
    // The guard below does that even when a check returns early, as it is declared after browser
    // and so runs first.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "openUrl");
    const auto unset =
        qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); });

    Form form;
    QLabel *des = form.ui.label_des;
    des->setText(QStringLiteral("<a href=\"http://example.invalid/more\">More information</a>"));
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QSignalSpy activated(des, &QLabel::linkActivated);

    // The link is the label's entire text, so the centre of its ink lies on the link.
    const QRect link = TestImage::inkBox(inkOf(des));
    QVERIFY(!link.isEmpty());
    QTest::mouseClick(des, Qt::LeftButton, Qt::NoModifier, link.center());
    // Proves that the click hit the link; without it, the zero count of opened addresses would
    // also pass for a click that missed.
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), QStringLiteral("http://example.invalid/more"));
    QCOMPARE(browser.opened, 0);
}

void tst_Form::textsAreEmpty()
{
    Form form;
    QVERIFY(form.window.windowTitle().isEmpty());
    for (const WindowLayout::Button &b : WindowLayout::buttons())
        QVERIFY2(form.window.findChild<QAbstractButton *>(b.objectName)->text().isEmpty(),
                 b.objectName);
    for (const WindowLayout::Label &l : WindowLayout::labels())
        QVERIFY2(form.window.findChild<QLabel *>(l.objectName)->text().isEmpty(), l.objectName);
    QCOMPARE(form.ui.actionAbout->text(), QStringLiteral("About"));
}

void tst_Form::aboutIsShownNowhere()
{
    Form form;
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));

    QVERIFY(form.ui.menubar->actions().isEmpty());
    QVERIFY(form.ui.menubar->findChildren<QMenu *>().isEmpty());
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 replaced associatedWidgets() with associatedObjects(); either way an empty list means
    // the action was added to nothing.
    QVERIFY(form.ui.actionAbout->associatedObjects().isEmpty());
#else
    QVERIFY(form.ui.actionAbout->associatedWidgets().isEmpty());
#endif
    QList<QWidget *> widgets = form.window.findChildren<QWidget *>();
    // findChildren() leaves out the window itself, which could carry the action as well.
    widgets << &form.window;
    for (QWidget *widget : widgets) {
        QVERIFY(!widget->actions().contains(form.ui.actionAbout));
        for (QAction *action : widget->actions())
            QVERIFY(!action->text().contains(QLatin1String("About")));
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            QVERIFY(!button->text().contains(QLatin1String("About")));
        if (auto *label = qobject_cast<QLabel *>(widget))
            QVERIFY(!label->text().contains(QLatin1String("About")));
    }
    QVERIFY(!form.window.windowTitle().contains(QLatin1String("About")));
}

void tst_Form::aboutActionDoesNothing()
{
    Form form;
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    const QStringList before = snapshot(form.window);

    form.ui.actionAbout->trigger();
    // Lets queued slots and posted events run, so that a delayed effect is in the second snapshot
    // too.
    QCoreApplication::processEvents();
    QCOMPARE(snapshot(form.window), before);
    QVERIFY(form.window.isVisible());
    // Null for receiver and method matches every connection of the signal, so false means that
    // there was none.
    QVERIFY(!QObject::disconnect(form.ui.actionAbout, &QAction::triggered, nullptr, nullptr));
}

void tst_Form::formConnectsNothing_data()
{
    QTest::addColumn<QString>("name");
    for (const WindowLayout::Button &b : WindowLayout::buttons())
        QTest::newRow(b.objectName) << b.objectName;
}

void tst_Form::formConnectsNothing()
{
    QFETCH(QString, name);

    Form form;
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    auto *button = form.window.findChild<QAbstractButton *>(name);
    const QStringList before = snapshot(form.window);

    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QCoreApplication::processEvents();
    QCOMPARE(snapshot(form.window), before);

    // disconnect() reports whether there was anything to cut.
    QVERIFY(!QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr));
    QVERIFY(!QObject::disconnect(button, &QAbstractButton::pressed, nullptr, nullptr));
    QVERIFY(!QObject::disconnect(button, &QAbstractButton::released, nullptr, nullptr));
    QVERIFY(!QObject::disconnect(button, &QAbstractButton::toggled, nullptr, nullptr));
    // The counter-check: with one connection made, the same call must return true, which shows
    // that the false results above mean something.
    QObject::connect(button, &QAbstractButton::clicked, &form.window, [] {});
    QVERIFY(QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr));
}

void tst_Form::windowPlacesWidgetsAtFormPositions_data()
{
    addGeometryRows();
}

void tst_Form::windowPlacesWidgetsAtFormPositions()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);

    // An empty application directory: no configuration and no pictures, so
    // the buttons keep the form's sizes.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared before the window, so the characters passed to SetAppPath stay valid until the
    // window is gone; the folder outlives both.
    const std::wstring path = dir.path().toStdWString();
    SetAppPath(path.c_str());
    MainWindow window(nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.size(), WindowLayout::windowSize());
    // The form's positions are relative to the central widget. They equal positions in the window
    // only if that widget starts at the window's corner, with no menu bar pushing it down.
    QCOMPARE(window.centralWidget()->geometry().topLeft(), QPoint(0, 0));
    auto *widget = window.findChild<QWidget *>(name);
    QCOMPARE(widget->mapTo(&window, QPoint(0, 0)), geometry.topLeft());
    QCOMPARE(widget->size(), geometry.size());
}

// The design names every button and label the window has, and its spot over
// the bare background is covered by none of them, nor by the icon.
void tst_Form::layoutNamesEveryWidget()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::wstring path = dir.path().toStdWString();
    SetAppPath(path.c_str());
    MainWindow window(nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList named;
    for (const WindowLayout::Button &b : WindowLayout::buttons())
        named << QLatin1String(b.objectName);
    for (const WindowLayout::Label &l : WindowLayout::labels())
        named << QLatin1String(l.objectName);
    QStringList found;
    // Searches all levels below the central widget. Only buttons and labels must be named, but a
    // widget of any kind must keep clear of the bare spot.
    for (QWidget *widget : window.centralWidget()->findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLabel *>(widget))
            found << widget->objectName();
        const QRect place(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        QVERIFY2(!place.contains(WindowLayout::bareSpot()), qPrintable(widget->objectName()));
    }
    // The design and the object tree may list widgets in different orders. Sorting keeps
    // duplicates, so a missing, extra or repeated name still makes the lists differ.
    named.sort();
    found.sort();
    QCOMPARE(found, named);
    QVERIFY(!WindowLayout::suiteIcon().contains(WindowLayout::bareSpot()));
}

// Creates the QApplication that widgets need before any test runs. The moc file is included below
// because the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(tst_Form)
#include "tst_form.moc"
