#ifndef PRODUCTWINDOW_H
#define PRODUCTWINDOW_H

#include <QWidget>

class QLabel;

// The product's only window: titled with the product name, saying it runs.
class ProductWindow : public QWidget
{
public:
    explicit ProductWindow(const QString &productName, QWidget *parent = nullptr);

    // Restored if minimised, raised and activated, asked by the desktop: on
    // Wayland with the desktop's activation token, on X11 at the time of the
    // start of startupId (either may be empty).
    void comeForward(const QString &token, const QString &startupId);

private:
    QLabel *m_status;
};

#endif // PRODUCTWINDOW_H
