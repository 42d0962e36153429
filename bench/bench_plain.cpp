// The launcher's window as any Qt developer would first build it from plain
// Qt parts: a QLabel holding the background, four QPushButtons dressed by
// style sheets, and the texts in word-wrapped QLabels, read from the suite's
// ProductConfig.xml. Shown and taken down as the launcher is, ending right
// after its first paint. Run from the suite folder.

#include "QuitAfterFirstPaint.h"
#include "WindowLayout.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <QXmlStreamReader>

namespace {

// Flattens the XML file into a hash of element name to text. A file that can't be opened gives an
// empty hash, so config.value() later returns empty strings and the window still comes up, with
// blank texts.
QHash<QString, QString> readConfig(const QString &path)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QXmlStreamReader xml(&file);
    // The root is entered rather than read: continue leaves the reader just inside ProductConfig,
    // so the next call finds its first child. Each child is then consumed up to its end tag, which
    // puts the reader in front of the next sibling. The loop ends at the root's end tag or at a
    // parse error.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("ProductConfig"))
            continue;
        const QString key = xml.name().toString();
        // Text inside nested tags is joined into the value instead of raising an error. If a name
        // occurs twice, the later element replaces the earlier one.
        values.insert(key, xml.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    return values;
}

// Placement is absolute, with no layout, so the rectangle must be large enough for the wrapped
// text. The parent owns the label and deletes it, which is why callers may ignore the result.
QLabel *label(QWidget *parent, const QString &text, const QRect &place, const QString &family,
              int pointSize, bool bold, const char *colour)
{
    QLabel *pLabel = new QLabel(text, parent);
    pLabel->setGeometry(place);
    QFont font(family, pointSize);
    font.setBold(bold);
    pLabel->setFont(font);
    pLabel->setWordWrap(true);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pLabel->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
    return pLabel;
}

QPushButton *button(QWidget *parent, const QString &text, const QRect &place, const QString &image,
                    const QString &hover, const QString &down)
{
    QPushButton *pButton = new QPushButton(text, parent);
    pButton->setGeometry(place);
    // A pressed button is normally hovered too, and both rules weigh the same, so the pressed rule
    // must stay last to win. The three-argument arg() fills all the places in one pass, so a "%2"
    // inside a path is not replaced again.
    pButton->setStyleSheet(QStringLiteral("QPushButton { border-image: url(%1); }"
                                          "QPushButton:hover { border-image: url(%2); }"
                                          "QPushButton:pressed { border-image: url(%3); }")
                               .arg(image, hover, down));
    return pButton;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication a(argc, argv);
    // Paths start from the executable's own folder, not from the working directory. The call needs
    // the application object to exist already.
    const QString dir = QCoreApplication::applicationDirPath();
    const QHash<QString, QString> config = readConfig(dir + QStringLiteral("/ProductConfig.xml"));
    const QString images = dir + QStringLiteral("/images/");

    QWidget *pWindow = new QWidget(nullptr);
    pWindow->setFixedSize(WindowLayout::windowSize());
    pWindow->setWindowTitle(config.value(QStringLiteral("Title")));
    // Siblings stack in order of creation, so the background has to be made before the icon, texts
    // and buttons or it would cover them.
    QLabel *pBackground = new QLabel(pWindow);
    pBackground->setGeometry(0, 0, 688, 419);
    pBackground->setPixmap(QPixmap(images + QStringLiteral("background.png")));
    QLabel *pIcon = new QLabel(pWindow);
    pIcon->setGeometry(11, 12, 32, 32);
    // Shrinks or stretches the picture to the label: a 64 x 64 icon is shown at 32 x 32 instead of
    // being cropped.
    pIcon->setScaledContents(true);
    pIcon->setPixmap(QPixmap(images + QStringLiteral("suite_icon.png")));

    label(pWindow, config.value(QStringLiteral("ProductName")), QRect(50, 13, 341, 32),
          QStringLiteral("Verdana"), 23, true, "white");
    label(pWindow, config.value(QStringLiteral("CopyRight")), QRect(210, 374, 451, 41),
          QStringLiteral("Verdana"), 14, false, "white");
    label(pWindow, config.value(QStringLiteral("DVDFeatureName")), QRect(330, 90, 351, 31),
          QStringLiteral("Arial"), 18, false, "black");
    label(pWindow, config.value(QStringLiteral("DVDDescription")), QRect(330, 130, 325, 171),
          QStringLiteral("Verdana"), 12, false, "black");

    const auto picture = [&](const char *name) { return images + QLatin1String(name); };
    QPushButton *pDvd =
        button(pWindow, config.value(QStringLiteral("DVDName")), QRect(0, 110, 141, 51),
               picture("button.png"), picture("button_on.png"), picture("button_down.png"));
    QPushButton *pVideo =
        button(pWindow, config.value(QStringLiteral("VideoName")), QRect(0, 210, 141, 51),
               picture("button.png"), picture("button_on.png"), picture("button_down.png"));
    for (QPushButton *pProduct : {pDvd, pVideo})
        pProduct->setFont(QFont(QStringLiteral("Verdana"), 17));
    button(pWindow, QStringLiteral("Purchase"), QRect(425, 7, 119, 40), picture("purchase.png"),
           picture("purchase_on.png"), picture("purchase_down.png"));
    button(pWindow, QStringLiteral("Homepage"), QRect(549, 7, 119, 40), picture("homepage.png"),
           picture("homepage_on.png"), picture("homepage_down.png"));

    pWindow->show();
    new QuitAfterFirstPaint(pWindow);
    const int ret = a.exec();
    // Takes the child labels and buttons with it. It has to happen before main returns, because
    // widgets must not outlive the QApplication.
    delete pWindow;
    return ret;
}
