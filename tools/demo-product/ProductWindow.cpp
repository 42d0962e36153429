#include "ProductWindow.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

ProductWindow::ProductWindow(const QString &productName, QWidget *parent)
    : QWidget(parent), m_status(new QLabel(this))
{
    setWindowTitle(productName);
    setFixedSize(400, 200);

    // Plain text: a product name is never markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setText(tr("%1 is running").arg(productName));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    QFont font = m_status->font();
    font.setPointSize(20);
    font.setBold(true);
    m_status->setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
}
