// The launcher's application style draws what the style it stands for draws:
// its standard icons, the menu bar's extension icon fetched late included,
// give the same pixels at every size and in both directions.

#include "LauncherStyle.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

class tst_LauncherStyle : public QObject
{
    Q_OBJECT

private slots:
    void standardIconsAsBaseStyle_data();
    void standardIconsAsBaseStyle();
};

void tst_LauncherStyle::standardIconsAsBaseStyle_data()
{
    QTest::addColumn<int>("standardPixmap");
    QTest::addColumn<bool>("onMenuBar"); // else on a push button
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("size");

    // Held as an int because QTest matches each value streamed into a row against the type its
    // column was declared with, and the column is an int.
    const int extension = QStyle::SP_ToolBarHorizontalExtensionButton;
    QTest::newRow("menu bar extension, 8 px") << extension << true << false << 8;
    QTest::newRow("menu bar extension, 16 px") << extension << true << false << 16;
    QTest::newRow("menu bar extension, 32 px") << extension << true << false << 32;
    QTest::newRow("menu bar extension, right to left") << extension << true << true << 16;
    QTest::newRow("extension icon elsewhere") << extension << false << false << 16;
    QTest::newRow("another icon on the menu bar")
        << int(QStyle::SP_ArrowRight) << true << false << 16;
}

void tst_LauncherStyle::standardIconsAsBaseStyle()
{
    QFETCH(int, standardPixmap);
    QFETCH(bool, onMenuBar);
    QFETCH(bool, rightToLeft);
    QFETCH(int, size);

    const auto pixmap = QStyle::StandardPixmap(standardPixmap);
    std::unique_ptr<QWidget> widget;
    if (onMenuBar)
        widget.reset(new QMenuBar);
    else
        widget.reset(new QPushButton);
    // The style takes the direction from the application, when it is fetched.
    const Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    QApplication::setLayoutDirection(direction);
    widget->setLayoutDirection(direction);

    LauncherStyle style;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QString baseName = style.baseStyle()->name();
#else
    // Before Qt 6 a style has no name(); the factory leaves the key it built the style from in
    // objectName.
    const QString baseName = style.baseStyle()->objectName();
#endif
    // A second, separate instance of the base style gives the expected icon, so that nothing
    // LauncherStyle does to its own base can reach it.
    const std::unique_ptr<QStyle> base(QStyleFactory::create(baseName));
    QVERIFY(base);
    const QIcon expected = base->standardIcon(pixmap, nullptr, widget.get());
    const QIcon icon = style.standardIcon(pixmap, nullptr, widget.get());
    // Two null icons would agree in the comparisons below, so the expected one must hold
    // something.
    QVERIFY(!expected.isNull());
    // The direction belongs to the whole application. Both icons are fetched by now, and a failing
    // comparison returns at once, so it is put back before the comparisons.
    QApplication::setLayoutDirection(Qt::LeftToRight);

    QCOMPARE(icon.isNull(), expected.isNull());
    QCOMPARE(icon.availableSizes(), expected.availableSizes());
    QCOMPARE(icon.actualSize(QSize(size, size)), expected.actualSize(QSize(size, size)));
    const QImage got = icon.pixmap(size, size).toImage();
    const QImage want = expected.pixmap(size, size).toImage();
    // An icon that cannot draw at this size gives a null image, and two of those would compare
    // equal.
    QVERIFY(!want.isNull());
    QCOMPARE(got, want);
    // The normal mode was compared above; these are the modes left, which a style may draw
    // differently.
    for (const QIcon::Mode mode : {QIcon::Disabled, QIcon::Active, QIcon::Selected})
        QCOMPARE(icon.pixmap(size, size, mode).toImage(),
                 expected.pixmap(size, size, mode).toImage());
}

QTEST_MAIN(tst_LauncherStyle)
#include "tst_launcherstyle.moc"
