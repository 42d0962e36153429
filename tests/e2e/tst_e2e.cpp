#include "LauncherRun.h"
#include "SuiteFolder.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "TestWait.h"
#include "WindowLayout.h"
#include "XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Where the form puts the buttons; each takes the size of its picture.
struct ButtonPlace
{
    const char *name;
    const char *picture;
    QPoint pos;
    QPoint textOffset;
};
ButtonPlace place(const char *name, WindowLayout::ButtonId id)
{
    const WindowLayout::Button &b = WindowLayout::button(id);
    return {name, SuiteLayout::pictureName(b.normal), b.geometry.topLeft(), b.captionOffset};
}
const ButtonPlace kButtons[] = {
    place("Purchase", WindowLayout::ButtonId::Purchase),
    place("Homepage", WindowLayout::ButtonId::HomePage),
    place("DVD", WindowLayout::ButtonId::Dvd),
    place("Video", WindowLayout::ButtonId::Video),
};

// The feature title and description area.
const QRect kLabelArea =
    WindowLayout::label(WindowLayout::LabelId::Title)
        .geometry.united(WindowLayout::label(WindowLayout::LabelId::Description).geometry);

bool sameRgb(QRgb a, QRgb b)
{
    return (a & 0xFFFFFF) == (b & 0xFFFFFF);
}

} // namespace

class tst_E2E : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void window();
    void pictures_data();
    void pictures();
    void hoverShowsProductTexts();
    void clickHandsOpenerOneArgument_data();
    void clickHandsOpenerOneArgument();
    void closeEndsWithZero();

private:
    QImage picture(const char *name) const;
    QRect buttonRect(const ButtonPlace &b) const;

    SuiteFolder m_folder{QStringLiteral("Suite \u03a9\u00e9")};
    QString m_suite;
    QString m_record;
    QByteArray m_config;
    XvfbServer m_xvfb;
    std::unique_ptr<LauncherRun> m_run;
    QPoint m_hoverProbe{-1, -1};
};

QImage tst_E2E::picture(const char *name) const
{
    return QImage(m_suite + "/images/" + name + ".png").convertToFormat(QImage::Format_ARGB32);
}

QRect tst_E2E::buttonRect(const ButtonPlace &b) const
{
    return QRect(b.pos, picture(b.picture).size());
}

void tst_E2E::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_suite = m_folder.path();
    // E2E_SUITE: another suite folder's configuration and pictures instead of the demo's.
    const QString source = qEnvironmentVariable("E2E_SUITE", QStringLiteral(DEMO_SUITE_DIR));
    m_config = TestFiles::readFile(source + "/ProductConfig.xml");
    QVERIFY2(!m_config.isEmpty(), qPrintable(source + "/ProductConfig.xml"));

    // The suite folder: launcher, library, the configuration and pictures.
    QString why;
    QVERIFY2(m_folder.copySuite(source, &why,
                                [](const QString &relative) {
                                    return relative == "ProductConfig.xml" ||
                                           (relative.startsWith("images/") &&
                                            relative.endsWith(".png"));
                                }),
             qPrintable(why));
    QVERIFY(QDir(m_suite + "/images").entryList({"*.png"}, QDir::Files).size() >= 12);

    // A recording opener, first on the search path: the argument count, then
    // each argument, each ended by a NUL; and, in a file of its own, whether it
    // was given a GL setting the launcher's own environment does not have.
    const QString bin = m_folder.scratchPath(QStringLiteral("bin"));
    QVERIFY(TestFiles::writeProgram(
        bin + "/suite-open",
        "#!/bin/sh\n"
        "{ printf '%s\\0' \"$#\"; printf '%s\\0' \"$@\"; } >> \"$E2E_OPEN_RECORD\"\n"
        "printf '%s' \"${QT_XCB_GL_INTEGRATION-unset}\" > \"$E2E_OPEN_RECORD.gl\"\n"
        "printf '%s' \"${XDG_RUNTIME_DIR-unset}\" > \"$E2E_OPEN_RECORD.runtime\"\n"));
    m_record = m_folder.scratchPath(QStringLiteral("opened"));

    // A point where button.png and button_on.png differ, to see which one a
    // product button shows.
    const QImage normal = picture("button");
    const QImage hover = picture("button_on");
    for (int y = 0; y < normal.height() && m_hoverProbe.x() < 0; ++y)
        for (int x = 0; x < qMin(normal.width(), kButtons[3].textOffset.x() - 4); ++x)
            if (qAlpha(normal.pixel(x, y)) == 255 && qAlpha(hover.pixel(x, y)) == 255 &&
                !sameRgb(normal.pixel(x, y), hover.pixel(x, y))) {
                m_hoverProbe = QPoint(x, y);
                break;
            }
    QVERIFY2(m_hoverProbe.x() >= 0, "button.png and button_on.png look the same");

    // The launcher withholds from the programs it starts only the GL setting
    // it made itself: the test makes sure it is the one to make it.
    qunsetenv("QT_XCB_GL_INTEGRATION");

    QVERIFY2(m_xvfb.start(&why), qPrintable(why));
    m_run = std::make_unique<LauncherRun>(m_xvfb.display());
    QProcessEnvironment env = m_run->environment(bin);
    env.insert(QStringLiteral("E2E_OPEN_RECORD"), m_record);
    // A runtime folder the launcher cannot use: it takes one of its own in
    // the temporary folder, and the programs it starts get the one given.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("run"));
    env.insert(QStringLiteral("TMPDIR"), m_folder.root());
    QVERIFY2(m_run->start(m_suite + "/Launcher", env, &why), qPrintable(why));
    QVERIFY2(m_run->waitForWindows(&why), qPrintable(why));
}

// Each test starts with the pointer away from the window, whatever the one
// before did with it.
void tst_E2E::init()
{
    QVERIFY(m_run->parkPointer());
}

void tst_E2E::cleanupTestCase()
{
    m_run.reset();
    m_xvfb.stop();
}

void tst_E2E::window()
{
    QCOMPARE(m_run->title(), TestFiles::configValue(m_config, QStringLiteral("Title")));
    QCOMPARE(m_run->size(), WindowLayout::windowSize());
}

void tst_E2E::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("where");
    QTest::addColumn<QRect>("textArea"); // not compared: the caption is drawn there

    QTest::newRow("icon") << "suite_icon" << WindowLayout::suiteIcon() << QRect();
    for (const ButtonPlace &b : kButtons) {
        const QRect r = buttonRect(b);
        QTest::newRow(b.name) << b.picture << r
                              << QRect(r.topLeft() + b.textOffset - QPoint(4, 4), r.bottomRight());
    }
    QTest::newRow("background") << "background" << QRect(QPoint(0, 0), WindowLayout::windowSize())
                                << QRect();
}

// Each picture shows where it belongs, at its own size or, for the icon,
// scaled to fit its 32 x 32 place. The background is compared
// where nothing lies over it, the others where they are opaque.
void tst_E2E::pictures()
{
    QFETCH(QString, name);
    QFETCH(QRect, where);
    QFETCH(QRect, textArea);

    QImage expected = picture(name.toLatin1());
    QVERIFY(!expected.isNull());
    if (expected.size() != where.size()) {
        // Scaled to fit exactly, as a plain QPainter scales.
        QImage scaled(where.size(), QImage::Format_ARGB32);
        scaled.fill(Qt::transparent);
        QPainter painter(&scaled);
        painter.drawImage(QRectF(QPointF(0, 0), where.size()), expected, QRectF(expected.rect()));
        painter.end();
        expected = scaled;
    }

    QVector<QRect> covered;
    if (name == "background") {
        covered << WindowLayout::suiteIcon();
        for (const WindowLayout::Label &l : WindowLayout::labels())
            covered << l.geometry;
        for (const ButtonPlace &b : kButtons)
            covered << buttonRect(b);
    }
    if (!textArea.isNull())
        covered << textArea;

    int compared = 0;
    const auto mismatch = [&](const QImage &shot, QString *detail) {
        compared = 0;
        for (int y = where.top(); y <= where.bottom(); y += 3) {
            for (int x = where.left(); x <= where.right(); x += 3) {
                const QPoint p(x, y);
                const QRgb want = expected.pixel(p - where.topLeft());
                if (qAlpha(want) != 255 ||
                    std::any_of(covered.begin(), covered.end(),
                                [&](const QRect &r) { return r.contains(p); }))
                    continue;
                ++compared;
                if (!sameRgb(shot.pixel(p), want)) {
                    if (detail)
                        *detail = QStringLiteral("(%1, %2): %3 instead of %4")
                                      .arg(x)
                                      .arg(y)
                                      .arg(shot.pixel(p) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                      .arg(want & 0xFFFFFF, 6, 16, QLatin1Char('0'));
                    return true;
                }
            }
        }
        return false;
    };
    // The window paints shortly after it is mapped.
    m_run->grabWhen([&](const QImage &shot) { return !mismatch(shot, nullptr); });
    QString first;
    const QImage shot = m_run->grab();
    QVERIFY2(!mismatch(shot, &first), qPrintable(first));
    QVERIFY2(compared >= 40, "too little of the picture is visible to compare");
    // E2E_GRAB: where to keep the window as first painted, to compare builds.
    const QString keep = qEnvironmentVariable("E2E_GRAB");
    if (!keep.isEmpty() && name == QLatin1String("background"))
        QVERIFY(shot.save(keep, "PNG"));
}

void tst_E2E::hoverShowsProductTexts()
{
    const ButtonPlace &dvd = kButtons[2];
    const ButtonPlace &video = kButtons[3];
    const QImage normal = picture("button");
    const QImage hover = picture("button_on");
    const QPoint probe = m_hoverProbe;
    const auto shows = [&](const QImage &shot, const ButtonPlace &b, const QImage &pic) {
        return sameRgb(shot.pixel(b.pos + probe), pic.pixel(probe));
    };

    const QPoint away = WindowLayout::bareSpot();
    QVERIFY(m_run->moveTo(away));
    const QImage start =
        m_run->grabWhen([&](const QImage &shot) { return shows(shot, video, normal); });
    QVERIFY(!start.isNull());

    QVERIFY(m_run->moveTo(buttonRect(video).center()));
    const QImage onVideo = m_run->grabWhen([&](const QImage &shot) {
        return shows(shot, video, hover) && shot.copy(kLabelArea) != start.copy(kLabelArea);
    });
    QVERIFY2(!onVideo.isNull(), "entering the Video button changed neither it nor the texts");

    QVERIFY(m_run->moveTo(away));
    const QImage left =
        m_run->grabWhen([&](const QImage &shot) { return shows(shot, video, normal); });
    QVERIFY2(!left.isNull(), "the Video button kept its hover picture");
    QVERIFY(left.copy(kLabelArea) == onVideo.copy(kLabelArea));

    QVERIFY(m_run->moveTo(buttonRect(dvd).center()));
    const QImage onDvd = m_run->grabWhen([&](const QImage &shot) {
        return shows(shot, dvd, hover) && shot.copy(kLabelArea) == start.copy(kLabelArea);
    });
    QVERIFY2(!onDvd.isNull(), "entering the DVD button did not bring back the DVD texts");
    QVERIFY(m_run->moveTo(away));
}

void tst_E2E::clickHandsOpenerOneArgument_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("argument");

    // The demo's order template with its AID put in for "%s".
    QTest::newRow("Purchase") << 0
                              << QByteArray("https://shop.example.com/buy?item=1042&aid=demo-7731");
    QTest::newRow("Homepage") << 1 << QByteArray("https://www.example.com/lumen-studio/");
    QTest::newRow("DVD") << 2 << (m_suite + "/Disc Kit.app").toUtf8();
    QTest::newRow("Video") << 3 << (m_suite + "/Film Kit.app").toUtf8();
}

void tst_E2E::clickHandsOpenerOneArgument()
{
    QFETCH(int, button);
    QFETCH(QByteArray, argument);
    QVERIFY(!argument.isEmpty());

    QFile::remove(m_record);
    QVERIFY(m_run->moveTo(buttonRect(kButtons[button]).center()));
    QVERIFY(m_run->click());

    const QByteArray expected = "1" + QByteArray(1, '\0') + argument + QByteArray(1, '\0');
    TestWait::until([&] { return TestFiles::readFile(m_record).count('\0') >= 2; },
                    LauncherRun::kWaitMs);
    // The launcher has handled the click once it shows a product button's
    // hover picture for the pointer moved after the click: the one opener it
    // started for it is all there is.
    const ButtonPlace &other = kButtons[button == 3 ? 2 : 3];
    const QImage hover = picture("button_on");
    QVERIFY(m_run->moveTo(buttonRect(other).center()));
    QVERIFY2(!m_run
                  ->grabWhen([&](const QImage &shot) {
                      return sameRgb(shot.pixel(other.pos + m_hoverProbe),
                                     hover.pixel(m_hoverProbe));
                  })
                  .isNull(),
             "the launcher did not come back to its event loop");
    QCOMPARE(TestFiles::readFile(m_record), expected);

    QFile gl(m_record + ".gl");
    QVERIFY(gl.open(QIODevice::ReadOnly));
    QCOMPARE(gl.readAll(), QByteArray("unset"));
    QFile runtime(m_record + ".runtime");
    QVERIFY(runtime.open(QIODevice::ReadOnly));
    QCOMPARE(runtime.readAll(), QByteArray("run"));
}

void tst_E2E::closeEndsWithZero()
{
    QString why;
    QVERIFY2(m_run->closeAndWait(&why), qPrintable(why));
    QCOMPARE(m_run->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_run->exitCode(), 0);
}

QTEST_MAIN(tst_E2E)
#include "tst_e2e.moc"
