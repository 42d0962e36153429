#include "WindowGrabber.h"
#include "XDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const int kWaitMs = 60000; // generous: the sanitizer build starts slowly

// Where the form puts the buttons; each takes the size of its picture.
struct ButtonPlace
{
    const char *name;
    const char *picture;
    QPoint pos;
    QPoint textOffset;
};
const ButtonPlace kButtons[] = {
    {"Purchase", "purchase", {425, 7}, {43, 14}},
    {"Homepage", "homepage", {549, 7}, {40, 14}},
    {"DVD", "button", {0, 110}, {45, 27}},
    {"Video", "button", {0, 210}, {45, 27}},
};

// The feature title and description area.
const QRect kLabelArea(QPoint(330, 90), QPoint(655, 301));

QString readValue(const QByteArray &xml, const QString &key)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return QString();
    while (reader.readNextStartElement()) {
        if (reader.name() == key)
            return reader.readElementText();
        reader.skipCurrentElement();
    }
    return QString();
}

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
    bool xdotool(const QStringList &arguments);
    bool movePointer(const QPoint &p);
    QImage grabWhen(const std::function<bool(const QImage &)> &ready);

    QTemporaryDir m_tmp;
    QString m_suite;
    QString m_record;
    QByteArray m_config;
    XvfbServer m_xvfb;
    QProcess m_launcher;
    std::unique_ptr<WindowGrabber> m_grabber;
    XWindowCloser::WindowId m_window = 0;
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

bool tst_E2E::xdotool(const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_xvfb.display());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(kWaitMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool tst_E2E::movePointer(const QPoint &p)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                    QStringLiteral("--window"), QString::number(m_window), QString::number(p.x()),
                    QString::number(p.y())});
}

// Screenshots until one satisfies `ready`, or the wait runs out (null image).
QImage tst_E2E::grabWhen(const std::function<bool(const QImage &)> &ready)
{
    const QDeadlineTimer deadline(kWaitMs);
    do {
        const QImage shot = m_grabber->grab(m_window);
        if (!shot.isNull() && ready(shot))
            return shot;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return QImage();
}

void tst_E2E::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // E2E_SUITE: another suite folder's configuration and pictures instead of the demo's.
    const QString demo = qEnvironmentVariable("E2E_SUITE", QStringLiteral(DEMO_SUITE_DIR));
    QFile config(demo + "/ProductConfig.xml");
    QVERIFY2(config.open(QIODevice::ReadOnly), qPrintable(config.fileName()));
    m_config = config.readAll();

    // The suite folder: launcher, library, the demo's configuration and pictures.
    m_suite = m_tmp.filePath(QStringLiteral("Suite \u03a9\u00e9"));
    QVERIFY(QDir().mkpath(m_suite + "/images"));
    QVERIFY(QFile::copy(QStringLiteral(LAUNCHER_PATH), m_suite + "/Launcher"));
    QVERIFY(QFile::copy(QStringLiteral(LOG_PATH), m_suite + "/" + QFileInfo(LOG_PATH).fileName()));
    QVERIFY(QFile::copy(config.fileName(), m_suite + "/ProductConfig.xml"));
    const QStringList images = QDir(demo + "/images").entryList({"*.png"}, QDir::Files);
    QVERIFY(images.size() >= 12);
    for (const QString &name : images)
        QVERIFY(QFile::copy(demo + "/images/" + name, m_suite + "/images/" + name));

    // A recording opener, first on the search path: the argument count, then
    // each argument, each ended by a NUL; and, in a file of its own, whether it
    // was given a GL setting the launcher's own environment does not have.
    const QString bin = m_tmp.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QFile opener(bin + "/suite-open");
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\n"
                 "{ printf '%s\\0' \"$#\"; printf '%s\\0' \"$@\"; } >> \"$E2E_OPEN_RECORD\"\n"
                 "printf '%s' \"${QT_XCB_GL_INTEGRATION-unset}\" > \"$E2E_OPEN_RECORD.gl\"\n");
    opener.close();
    QVERIFY(opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner));
    m_record = m_tmp.filePath(QStringLiteral("opened"));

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

    QString error;
    QVERIFY2(m_xvfb.start(&error), qPrintable(error));
    m_grabber.reset(new WindowGrabber(m_xvfb.display()));
    QVERIFY(m_grabber->isConnected());

    QProcessEnvironment extra;
    extra.insert(QStringLiteral("E2E_OPEN_RECORD"), m_record);
    m_window =
        startOnDisplay(m_launcher, m_xvfb, m_suite + "/Launcher", bin, extra, kWaitMs, &error);
    QVERIFY2(m_window, qPrintable(error));
}

void tst_E2E::cleanupTestCase()
{
    if (m_launcher.state() != QProcess::NotRunning) {
        m_launcher.kill();
        m_launcher.waitForFinished(kWaitMs);
    }
    m_grabber.reset();
    m_xvfb.stop();
}

void tst_E2E::window()
{
    XWindowCloser x(m_xvfb.display());
    QCOMPARE(x.title(m_window), readValue(m_config, QStringLiteral("Title")));
    QCOMPARE(m_grabber->size(m_window), QSize(688, 419));
}

void tst_E2E::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("where");
    QTest::addColumn<QRect>("textArea"); // not compared: the caption is drawn there

    QTest::newRow("icon") << "suite_icon" << QRect(11, 12, 32, 32) << QRect();
    for (const ButtonPlace &b : kButtons) {
        const QRect r = buttonRect(b);
        QTest::newRow(b.name) << b.picture << r
                              << QRect(r.topLeft() + b.textOffset - QPoint(4, 4), r.bottomRight());
    }
    QTest::newRow("background") << "background" << QRect(0, 0, 688, 419) << QRect();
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
        covered << QRect(11, 12, 32, 32) << QRect(50, 13, 341, 32)      // icon, product name
                << QRect(330, 90, 351, 31) << QRect(330, 130, 325, 171) // title, description
                << QRect(210, 374, 451, 41);                            // copyright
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
    grabWhen([&](const QImage &shot) { return !mismatch(shot, nullptr); });
    QString first;
    const QImage shot = m_grabber->grab(m_window);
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

    const QPoint away(250, 330); // over nothing but the background
    QVERIFY(movePointer(away));
    const QImage start = grabWhen([&](const QImage &shot) { return shows(shot, video, normal); });
    QVERIFY(!start.isNull());

    QVERIFY(movePointer(buttonRect(video).center()));
    const QImage onVideo = grabWhen([&](const QImage &shot) {
        return shows(shot, video, hover) && shot.copy(kLabelArea) != start.copy(kLabelArea);
    });
    QVERIFY2(!onVideo.isNull(), "entering the Video button changed neither it nor the texts");

    QVERIFY(movePointer(away));
    const QImage left = grabWhen([&](const QImage &shot) { return shows(shot, video, normal); });
    QVERIFY2(!left.isNull(), "the Video button kept its hover picture");
    QVERIFY(left.copy(kLabelArea) == onVideo.copy(kLabelArea));

    QVERIFY(movePointer(buttonRect(dvd).center()));
    const QImage onDvd = grabWhen([&](const QImage &shot) {
        return shows(shot, dvd, hover) && shot.copy(kLabelArea) == start.copy(kLabelArea);
    });
    QVERIFY2(!onDvd.isNull(), "entering the DVD button did not bring back the DVD texts");
    QVERIFY(movePointer(away));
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
    QVERIFY(movePointer(buttonRect(kButtons[button]).center()));
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));

    const QByteArray expected = "1" + QByteArray(1, '\0') + argument + QByteArray(1, '\0');
    QByteArray recorded;
    const QDeadlineTimer deadline(kWaitMs);
    while (recorded.count('\0') < 2 && !deadline.hasExpired()) {
        QThread::msleep(50);
        QFile file(m_record);
        if (file.open(QIODevice::ReadOnly))
            recorded = file.readAll();
    }
    // The launcher is back in its event loop once it shows a product
    // button's hover picture: a second start from this click would have
    // happened by then. A short quiet period more for anything later.
    const ButtonPlace &other = kButtons[button == 3 ? 2 : 3];
    const QImage hover = picture("button_on");
    QVERIFY(movePointer(buttonRect(other).center()));
    QVERIFY2(!grabWhen([&](const QImage &shot) {
                  return sameRgb(shot.pixel(other.pos + m_hoverProbe), hover.pixel(m_hoverProbe));
              }).isNull(),
             "the launcher did not come back to its event loop");
    QThread::msleep(200);
    QFile file(m_record);
    if (file.open(QIODevice::ReadOnly))
        recorded = file.readAll();
    QCOMPARE(recorded, expected);

    QFile gl(m_record + ".gl");
    QVERIFY(gl.open(QIODevice::ReadOnly));
    QCOMPARE(gl.readAll(), QByteArray("unset"));
}

void tst_E2E::closeEndsWithZero()
{
    XWindowCloser x(m_xvfb.display());
    QVERIFY(x.close(m_window));
    QVERIFY2(m_launcher.waitForFinished(kWaitMs), "the launcher did not end");
    QCOMPARE(m_launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_launcher.exitCode(), 0);
}

QTEST_MAIN(tst_E2E)
#include "tst_e2e.moc"
