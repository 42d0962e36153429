#ifndef LAUNCHER_MAINWINDOW_H
#define LAUNCHER_MAINWINDOW_H

#include "ImageFile.h"
#include "LauncherTranslator.h"
#include "SuiteLayout.h"
#include "WindowLayout.h"
#include "strconv.h"
#include "ui_MainWindow.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class LabelTextKeeper;
class Opener;
class WindowDesktop;
class SuiteConfig;

// The launcher's only window: background and icon painted from disk, the
// product information from ProductConfig.xml, and four buttons that open the
// home page, the order page and the two product applications. The buttons
// are also reached from the keyboard, in reading order, and tell a screen
// reader what they do; the mouse never gives them the focus.
class MainWindow : public QMainWindow, public Ui_MainWindow
{
    Q_OBJECT

public:
    // languages: the user's languages, best first, as QLocale::uiLanguages()
    // gives them; the suite's texts and the window's own follow the best one
    // the suite or the launcher has. None: ProductConfig.xml, texts as written.
    MainWindow(QWidget *parent, const QStringList &languages = QStringList());
    ~MainWindow() override;

    // What each button hands the opener when clicked: the two web addresses
    // in UTF-8 and the two bundle paths; empty when the button does nothing.
    QByteArray homePageTarget() const;
    QByteArray orderPageTarget() const;
    QByteArray dvdTarget() const;
    QByteArray videoTarget() const;

    // Blocks until the background, which the window starts decoding on
    // another thread when it is made, is decoded; lets a test change the
    // file only after that.
    void waitForBackground() const;
    // Loads ProductConfig.xml and the button pictures into the window again,
    // as its constructor did; lets a benchmark measure that step alone.
    void reloadInfo();

    // Where label's right-to-left paragraphs end, in pixels right of its
    // contents' left edge; none for a label that draws its text as any label.
    std::optional<int> rightToLeftEdge(const QLabel *label) const;

    // The tag of the configuration's language; empty for ProductConfig.xml.
    const QString &language() const { return m_language; }
    // The tag of the translation of the window's own texts; empty for none.
    const QString &textLanguage() const { return m_textLanguage; }

    // Draws the Video product's texts ahead, as its hover will show them.
    void drawTextsAhead();

    // Shows the window, restored if it was minimised, raised and active, for
    // a launcher of the same suite folder that handed over; startupId is the
    // startup-notification id and activation token the desktop gave that
    // launcher, if any.
    void bringForward(const QByteArray &startupId, const QByteArray &token);

private slots:
    void OnDVD();
    void OnVideo();
    void OnHomePage();
    void OnOrderPage();

private:
    void initializeInfo();
    // A product button: its pictures, its caption, and a hover handler with
    // the product's feature title and description; the button owns the handler.
    stateHandle *initializeProduct(SuiteConfig &configure, WindowLayout::ButtonId id,
                                   SuiteLayout::Key nameKey, SuiteLayout::Key featureKey,
                                   SuiteLayout::Key descriptionKey);
    // The home page and the order page, as their buttons open them.
    void readAddresses(SuiteConfig &configure);
    void initializePageButtons();
    // The button's pictures and where its caption starts, as the design gives them.
    void setButtonPictures(QImageButton *pButton, WindowLayout::ButtonId id);
    // The key's value, cut as the window keeps values.
    static QString readValue(SuiteConfig &configure, SuiteLayout::Key key);
    void insertNLine(QString &str, QFont font, int w);
    QString imagePath(const wchar_t *pImageName) const;
    QImage GetImage(const wchar_t *pImageName, QRectF &rect);
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void initializeKeyboard();

    QByteArray bundlePath(const QString &strProductName) const;

    wchar_t m_szAppPath[strconv::kBufferSize];
    QStringList m_languages;
    QString m_language;
    QString m_textLanguage;
    LauncherTranslator m_translator;
    QString m_strHomePage;
    QString m_strOrderPage;
    QString m_strDVDProductName;
    QString m_strVideoProductName;
    QString m_strSuiteProductName;
    QString m_strCopyright;

    // The last decoded background and icon, reused while their files are unchanged.
    ImageFile m_background;
    ImageFile m_icon;
    // Their @2x pictures, on a screen of high density.
    ImageFile m_denseBackground;
    ImageFile m_denseIcon;

    // The Video button's hover handler, which the button owns.
    stateHandle *m_pVideoHandle = nullptr;
    // The title's and the description's text, kept drawn; the labels own them.
    LabelTextKeeper *m_pTitleText = nullptr;
    LabelTextKeeper *m_pDescriptionText = nullptr;
    // The window's dealings with the desktop; made when first needed.
    WindowDesktop *windowDesktop();
    WindowDesktop *m_pDesktop = nullptr;
    // Runs the opener for a click, never waiting for it; made at the first.
    Opener *opener();
    Opener *m_pOpener = nullptr;
    bool m_bTextsDrawnAhead = false;
};

#endif // LAUNCHER_MAINWINDOW_H
