#ifndef QIMAGEBUTTON_H
#define QIMAGEBUTTON_H

#include "HighDensityImage.h"
#include "strconv.h"

#include <QByteArray>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QString>

#include <cstdint>

typedef std::uint32_t DWORD;

// Qt 6 hands enter events over as QEnterEvent.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using ButtonEnterEvent = QEnterEvent;
#else
using ButtonEnterEvent = QEvent;
#endif

// Hover handler: writes a product's title and description into two labels of
// the window whenever the mouse enters the button that owns it.
class stateHandle
{
public:
    stateHandle() : m_pLableTitle(nullptr), m_pLableDes(nullptr) {}
    ~stateHandle() {}

    void enterEvent()
    {
        if (m_pLableTitle)
            m_pLableTitle->setText(m_strTitle);
        if (m_pLableDes)
            m_pLableDes->setText(m_strInformation);
    }

    void setTitle(QString str) { m_strTitle = str; }
    QString getTitle() { return m_strTitle; }
    void setInformation(QString str) { m_strInformation = str; }
    QString getInformation() { return m_strInformation; }
    void setLabelTitle(QLabel *pLabel) { m_pLableTitle = pLabel; }
    QLabel *getLabelTitle() { return m_pLableTitle; }
    void setLabelDes(QLabel *pLabel) { m_pLableDes = pLabel; }
    QLabel *getLabelDes() { return m_pLableDes; }

private:
    QString m_strTitle;
    QString m_strInformation;
    QLabel *m_pLableTitle;
    QLabel *m_pLableDes;
};

// A push button painted from one picture per state (normal, pressed, mouse
// over, disabled), with its text in a colour of that state. Without a normal
// picture it paints as a plain QPushButton. From the keyboard, Space and
// Enter press it as a click does, and it draws a focus ring while it has the
// focus; the arrow keys are left to the window.
class QImageButton : public QPushButton
{
public:
    explicit QImageButton(QWidget *parent);
    ~QImageButton() override;

    bool setImages(const wchar_t *pNormalFile, const wchar_t *pDownFile, const wchar_t *pOverFile,
                   const wchar_t *pDisableFile, bool bButtonResize, bool bStretchDraw);
    void setTextAlignment(Qt::AlignmentFlag AlignFlag);
    void setImageTop(bool bTop);
    // Also resets the alignment to Qt::AlignLeft alone.
    void setTextOffset(int x, int y);
    // Where the caption starts, from the button's top-left corner: raised when
    // a taller fallback font's glyphs would reach below the button.
    QPoint textOffset() const;
    void setTextColor(DWORD Normal, DWORD Down, DWORD Over, DWORD Disable);
    // The button takes ownership of the handler.
    void setEventHandle(stateHandle *pHandle);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(ButtonEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    QImage img_normal;
    QImage img_down;
    QImage img_on;
    QImage img_disable;
    Qt::AlignmentFlag txtAlignFlag;
    bool bMouseOn;
    bool bImageOver;
    DWORD crNormal;
    DWORD crDown;
    DWORD crOver;
    DWORD crDisable;
    int xOffset;
    int yOffset;
    bool bStretchDrawMode;

private:
    stateHandle *m_pEnterEvent;
    // The state pictures' files as read, until first painted.
    HighDensityImage::Bytes m_downBytes;
    HighDensityImage::Bytes m_onBytes;
    HighDensityImage::Bytes m_disableBytes;
};

// Joins the application directory with four picture names ("/images/..." or
// empty) and hands the paths to the button.
inline void SetButtonImages(const wchar_t *pAppPath, QImageButton *pBtn, const wchar_t *pNormalFile,
                            const wchar_t *pDownFile, const wchar_t *pOverFile,
                            const wchar_t *pDisableFile, bool bButtonResize, bool bStretchDraw)
{
    wchar_t szImage[strconv::kBufferSize] = {0};
    wchar_t szImageDown[strconv::kBufferSize] = {0};
    wchar_t szImageOn[strconv::kBufferSize] = {0};
    wchar_t szImageDis[strconv::kBufferSize] = {0};
    strconv::copyWide(szImage, strconv::kBufferSize, pAppPath);
    strconv::copyWide(szImageDown, strconv::kBufferSize, pAppPath);
    strconv::copyWide(szImageOn, strconv::kBufferSize, pAppPath);
    strconv::copyWide(szImageDis, strconv::kBufferSize, pAppPath);
    strconv::appendWide(szImage, strconv::kBufferSize, pNormalFile);
    strconv::appendWide(szImageDown, strconv::kBufferSize, pDownFile);
    strconv::appendWide(szImageOn, strconv::kBufferSize, pOverFile);
    strconv::appendWide(szImageDis, strconv::kBufferSize, pDisableFile);
    pBtn->setImages(szImage, szImageDown, szImageOn, szImageDis, bButtonResize, bStretchDraw);
}

#endif // QIMAGEBUTTON_H
