#include "MainWindow.h"

#include "DescriptionLines.h"
#include "HighDensityImage.h"
#include "LabelTextKeeper.h"
#include "Log.h"
#include "Opener.h"
#include "SuiteConfig.h"
#include "SuiteLanguage.h"
#include "WindowDesktop.h"
#include "WindowLayout.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWindow>
#include <initializer_list>

using ButtonId = WindowLayout::ButtonId;
using Key = SuiteLayout::Key;
using Picture = SuiteLayout::Picture;

namespace {

// How long the busy pointer shows at most: a product's window, a browser's.
const int kProductStartMs = 10000;
const int kPageOpenMs = 5000;

// An empty address or product name leaves its button without effect. The
// activation token is asked for at the click, whose input event it names;
// the busy pointer shows from the opener's start; a failed start ends it.
void openTarget(Opener *pOpener, const QByteArray &target, const wchar_t *pAppPath,
                WindowDesktop *pDesktop, int mostMs)
{
    if (target.isEmpty())
        return;
    char szPath[strconv::kBufferSize];
    strconv::wideToUtf8(pAppPath, szPath, sizeof szPath);
    const QByteArray directory(szPath);
    pDesktop->requestToken([pOpener, target, directory, pDesktop, mostMs](const QByteArray &token) {
        pOpener->open(
            target, directory, token, [pDesktop, mostMs] { return pDesktop->beginStart(mostMs); },
            [pDesktop] { pDesktop->endStart(); });
    });
}

// What a screen reader says of a product: its feature title and its
// description as one plain text, without the breaks put in for the label.
QString spokenDescription(const QString &title, const QString &description, const QString &shown)
{
    QString text = description;
    if (Qt::mightBeRichText(shown))
        text = QTextDocumentFragment::fromHtml(description).toPlainText();
    text = text.simplified();
    const QString heading = title.simplified();
    if (heading.isEmpty() || text.isEmpty())
        return heading + text;
    const QChar last = heading.at(heading.size() - 1);
    const bool ended = last == QLatin1Char('.') || last == QLatin1Char('!') ||
                       last == QLatin1Char('?') || last == QLatin1Char(':');
    return heading + (ended ? QStringLiteral(" ") : QStringLiteral(". ")) + text;
}

// The picture's name as the window joins it to the suite folder: "/images/button.png".
std::wstring imageName(SuiteLayout::Picture picture)
{
    const std::string name = '/' + SuiteLayout::picturePath(picture);
    return std::wstring(name.begin(), name.end());
}

// The window's own two pictures, named once: they are asked for at every paint.
const std::wstring &backgroundName()
{
    static const std::wstring name = imageName(SuiteLayout::Picture::Background);
    return name;
}

const std::wstring &suiteIconName()
{
    static const std::wstring name = imageName(SuiteLayout::Picture::SuiteIcon);
    return name;
}

// What a screen reader says of a small button: the address it opens, in the
// user's language. A translation that lost the address gives way to English.
QString opensInBrowser(const QString &address)
{
    if (address.isEmpty())
        return QString();
    //: What a screen reader says of the Homepage and Purchase buttons. %1 is
    //: the web address the button opens: keep %1 in the sentence
    QString sentence = MainWindow::tr("opens %1 in the browser");
    if (!sentence.contains(QLatin1String("%1")))
        sentence = QStringLiteral("opens %1 in the browser");
    return sentence.arg(address);
}

} // namespace

MainWindow::MainWindow(QWidget *parent, const QStringList &languages)
    : QMainWindow(parent), m_languages(languages)
{
    m_szAppPath[0] = 0;
    GetAppPath(m_szAppPath, strconv::kBufferSize - 1);
    // The background takes longest to decode: it decodes on another thread
    // while the form and the texts are set up, ready for the first paint.
    const QString background = imagePath(backgroundName().c_str());
    if (HighDensityImage::wanted(devicePixelRatioF()))
        m_denseBackground.prefetch(HighDensityImage::densePath(background));
    else
        m_background.prefetch(background);
    setupUi(this);
    m_pTitleText = new LabelTextKeeper(label_title, *rightToLeftEdge(label_title));
    m_pDescriptionText = new LabelTextKeeper(label_des, *rightToLeftEdge(label_des));
    initializeInfo();
    initializeKeyboard();
    connect(pbtnDVD, SIGNAL(clicked()), this, SLOT(OnDVD()));
    connect(pbtnVideo, SIGNAL(clicked()), this, SLOT(OnVideo()));
    connect(pbtnHome, SIGNAL(clicked()), this, SLOT(OnHomePage()));
    connect(pbtnOrder, SIGNAL(clicked()), this, SLOT(OnOrderPage()));
}

MainWindow::~MainWindow()
{
}

QString MainWindow::imagePath(const wchar_t *pImageName) const
{
    wchar_t szPath[strconv::kBufferSize];
    strconv::copyWide(szPath, strconv::kBufferSize, m_szAppPath);
    strconv::appendWide(szPath, strconv::kBufferSize, pImageName);
    return strconv::toQString(szPath);
}

QImage MainWindow::GetImage(const wchar_t *pImageName, QRectF &rect)
{
    const QString path = imagePath(pImageName);
    const bool bBackground = backgroundName() == pImageName;
    ImageFile &file = bBackground ? m_background : m_icon;
    QImage image;
    if (HighDensityImage::wanted(devicePixelRatioF())) {
        // The @2x picture fills the same place with the screen's finer pixels.
        ImageFile &dense = bBackground ? m_denseBackground : m_denseIcon;
        image = dense.load(HighDensityImage::densePath(path));
        if (!image.isNull() && !HighDensityImage::suits(image.size(), ImageFile::read(path))) {
            QImage normal = file.load(path);
            if (!normal.isNull())
                image = normal;
        }
    }
    if (image.isNull())
        image = file.load(path);
    rect = QRectF(0, 0, image.width(), image.height());
    return image;
}

void MainWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRectF source;
    const QImage background = GetImage(backgroundName().c_str(), source);
    const QRectF targetMainWindow(QPointF(0, 0), WindowLayout::windowSize());
    painter.drawImage(targetMainWindow, background, source);

    QRectF sourceDvd;
    const QImage icon = GetImage(suiteIconName().c_str(), sourceDvd);
    const QRectF targetDvd(WindowLayout::suiteIcon());
    painter.drawImage(targetDvd, icon, sourceDvd);
}

std::optional<int> MainWindow::rightToLeftEdge(const QLabel *label) const
{
    // Right-to-left texts end at the description's right edge, the title's too.
    if (label == label_des)
        return label_des->width();
    if (label == label_title)
        return label_des->geometry().right() + 1 - label_title->x();
    return std::nullopt;
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_bTextsDrawnAhead && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The window paints its first frame as it handles its first exposure:
    // what is posted now runs once that frame is out.
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed() && !m_bTextsDrawnAhead) {
        m_bTextsDrawnAhead = true;
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, &MainWindow::drawTextsAhead);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::drawTextsAhead()
{
    // The DVD product's texts were drawn by the first frame; the Video
    // product's are drawn now, so that even the first hover onto it is quick.
    if (!m_pVideoHandle)
        return;
    m_pTitleText->prepare(m_pVideoHandle->getTitle());
    m_pDescriptionText->prepare(m_pVideoHandle->getInformation());
}

void MainWindow::bringForward(const QByteArray &startupId, const QByteArray &token)
{
    windowDesktop()->bringForward(startupId, token);
}

void MainWindow::initializeKeyboard()
{
    // Tab reaches the buttons; a click still leaves the focus where it was.
    for (QImageButton *pButton : {pbtnDVD, pbtnVideo, pbtnHome, pbtnOrder})
        pButton->setFocusPolicy(Qt::TabFocus);
    // Screen readers list the children in this order: raising each in turn
    // reorders them, and nothing overlaps, so nothing looks different.
    for (QWidget *pWidget :
         std::initializer_list<QWidget *>{label_productName, pbtnDVD, pbtnVideo, label_title,
                                          label_des, pbtnHome, pbtnOrder, label_copyRight})
        pWidget->raise();
    // The window keeps the focus itself: activating it would otherwise give
    // the focus, and its ring, to the first button before any key is used.
    setFocus();
}

// Tab, Shift+Tab and the arrows go round the buttons in reading order.
bool MainWindow::focusNextPrevChild(bool next)
{
    QImageButton *const order[] = {pbtnDVD, pbtnVideo, pbtnHome, pbtnOrder};
    const int count = int(sizeof order / sizeof order[0]);
    int at = next ? -1 : count;
    for (int i = 0; i < count; ++i) {
        if (order[i]->hasFocus())
            at = i;
    }
    for (int step = 1; step <= count; ++step) {
        QImageButton *pButton = order[((at + (next ? step : -step)) % count + count) % count];
        if ((pButton->focusPolicy() & Qt::TabFocus) && pButton->isEnabled() &&
            pButton->isVisible()) {
            pButton->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            focusNextPrevChild(false);
            return;
        case Qt::Key_Right:
        case Qt::Key_Down:
            focusNextPrevChild(true);
            return;
        default:
            break;
        }
    }
    QMainWindow::keyPressEvent(event);
}

QByteArray MainWindow::bundlePath(const QString &strProductName) const
{
    char szPath[strconv::kBufferSize];
    strconv::wideToUtf8(m_szAppPath, szPath, sizeof szPath);
    QByteArray path(szPath);
    path += '/';
    path += strProductName.toUtf8();
    path += ".app";
    return path;
}

QByteArray MainWindow::homePageTarget() const
{
    return m_strHomePage.toUtf8();
}

QByteArray MainWindow::orderPageTarget() const
{
    return m_strOrderPage.toUtf8();
}

QByteArray MainWindow::dvdTarget() const
{
    return m_strDVDProductName.isEmpty() ? QByteArray() : bundlePath(m_strDVDProductName);
}

QByteArray MainWindow::videoTarget() const
{
    return m_strVideoProductName.isEmpty() ? QByteArray() : bundlePath(m_strVideoProductName);
}

void MainWindow::waitForBackground() const
{
    m_background.waitForPrefetch();
    m_denseBackground.waitForPrefetch();
}

void MainWindow::reloadInfo()
{
    initializeInfo();
}

WindowDesktop *MainWindow::windowDesktop()
{
    if (!m_pDesktop)
        m_pDesktop = new WindowDesktop(this);
    return m_pDesktop;
}

Opener *MainWindow::opener()
{
    if (!m_pOpener)
        m_pOpener = new Opener(this);
    return m_pOpener;
}

void MainWindow::OnDVD()
{
    openTarget(opener(), dvdTarget(), m_szAppPath, windowDesktop(), kProductStartMs);
}

void MainWindow::OnVideo()
{
    openTarget(opener(), videoTarget(), m_szAppPath, windowDesktop(), kProductStartMs);
}

void MainWindow::OnHomePage()
{
    openTarget(opener(), homePageTarget(), m_szAppPath, windowDesktop(), kPageOpenMs);
}

void MainWindow::OnOrderPage()
{
    openTarget(opener(), orderPageTarget(), m_szAppPath, windowDesktop(), kPageOpenMs);
}

void MainWindow::initializeInfo()
{
    SuiteConfig configure(m_szAppPath, m_languages);
    m_language = configure.language();
    // The window's own texts speak the configuration's language, so that the
    // two never mix where the suite has the user's; else the user's own.
    m_textLanguage.clear();
    if (!m_languages.isEmpty())
        m_textLanguage = m_translator.install(configure.folder(),
                                              SuiteLanguage::candidatesIn(m_languages, m_language));

    readAddresses(configure);
    m_strDVDProductName = readValue(configure, Key::DvdName);
    m_strVideoProductName = readValue(configure, Key::VideoName);
    m_strSuiteProductName = readValue(configure, Key::ProductName);
    m_strCopyright = readValue(configure, Key::Copyright);

    label_productName->setText(m_strSuiteProductName);
    m_strCopyright.replace(QLatin1Char('%'), QLatin1Char('\n'));
    label_copyRight->setText(m_strCopyright);

    initializePageButtons();

    // The DVD product's texts stand in the labels before the mouse touches a button.
    initializeProduct(configure, ButtonId::Dvd, Key::DvdName, Key::DvdFeatureName,
                      Key::DvdDescription)
        ->enterEvent();
    m_pVideoHandle = initializeProduct(configure, ButtonId::Video, Key::VideoName,
                                       Key::VideoFeatureName, Key::VideoDescription);

    setWindowTitle(readValue(configure, Key::Title));
}

QString MainWindow::readValue(SuiteConfig &configure, Key key)
{
    wchar_t szTempBuffer[strconv::kBufferSize] = {0};
    strconv::copyWide(szTempBuffer, strconv::kBufferSize, configure.value(key));
    return strconv::toQString(szTempBuffer);
}

void MainWindow::readAddresses(SuiteConfig &configure)
{
    m_strHomePage = readValue(configure, Key::HomePage);
    // The order page: the template with the affiliate ID put in, where there
    // is an ID; else the address as given.
    wchar_t szwAID[SuiteLayout::kAidCharacters + 1] = {0};
    strconv::copyWide(szwAID, sizeof szwAID / sizeof szwAID[0], configure.value(Key::Aid));
    const Key orderKey = SuiteLayout::orderPageKey(szwAID[0] != 0);
    m_strOrderPage = readValue(configure, orderKey);
    if (orderKey == Key::RegnowUrl)
        m_strOrderPage.replace(QLatin1String(SuiteLayout::kAidPlaceholder),
                               strconv::toQString(szwAID), Qt::CaseSensitive);
}

void MainWindow::initializePageButtons()
{
    setButtonPictures(pbtnHome, ButtonId::HomePage);
    //: Caption on the small home page button's picture, which leaves it about
    //: 75 pixels: keep it short
    pbtnHome->setText(tr("Homepage"));
    pbtnHome->setAccessibleDescription(opensInBrowser(m_strHomePage));

    setButtonPictures(pbtnOrder, ButtonId::Purchase);
    //: Caption on the small purchase button's picture, which leaves it about
    //: 75 pixels: keep it short
    pbtnOrder->setText(tr("Purchase"));
    pbtnOrder->setAccessibleDescription(opensInBrowser(m_strOrderPage));
}

void MainWindow::setButtonPictures(QImageButton *pButton, ButtonId id)
{
    const WindowLayout::Button &button = WindowLayout::button(id);
    // A button without a disabled picture of its own is given none.
    const std::wstring disabled =
        button.disabled == button.normal ? std::wstring() : imageName(button.disabled);
    SetButtonImages(m_szAppPath, pButton, imageName(button.normal).c_str(),
                    imageName(button.pressed).c_str(), imageName(button.hover).c_str(),
                    disabled.c_str(), true, false);
    pButton->setTextAlignment(Qt::AlignLeft);
    pButton->setTextOffset(button.captionOffset.x(), button.captionOffset.y());
}

stateHandle *MainWindow::initializeProduct(SuiteConfig &configure, ButtonId id, Key nameKey,
                                           Key featureKey, Key descriptionKey)
{
    wchar_t szName[SuiteLayout::kCaptionCharacters + 1] = {0};
    using strconv::toQString;

    QImageButton *pButton = findChild<QImageButton *>(WindowLayout::button(id).objectName);
    setButtonPictures(pButton, id);
    stateHandle *pHandle = new stateHandle;
    strconv::copyWide(szName, sizeof szName / sizeof szName[0], configure.value(nameKey));
    const QString strFeature = readValue(configure, featureKey);
    const QString strDescription = readValue(configure, descriptionKey);
    QString strInfo = strDescription;
    insertNLine(strInfo, label_des->font(), label_des->width());
    pHandle->setTitle(strFeature);
    pHandle->setInformation(strInfo);
    pHandle->setLabelTitle(label_title);
    pHandle->setLabelDes(label_des);
    pButton->setEventHandle(pHandle);
    pButton->setText(toQString(szName));
    // The caption as drawn: an "&" in it is no mnemonic to a screen reader.
    pButton->setAccessibleName(pButton->text());
    pButton->setAccessibleDescription(spokenDescription(strFeature, strDescription, strInfo));
    return pHandle;
}

void MainWindow::insertNLine(QString &str, QFont font, int w)
{
    breakDescriptionLines(str, font, w);
}
