#ifndef PRODUCTWINDOW_H
#define PRODUCTWINDOW_H

#include <QWidget>

class QLabel;

// The product's only window: titled with the product name, saying it runs.
class ProductWindow : public QWidget
{
public:
    explicit ProductWindow(const QString &productName, QWidget *parent = nullptr);

private:
    QLabel *m_status;
};

#endif // PRODUCTWINDOW_H
