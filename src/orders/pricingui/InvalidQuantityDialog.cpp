#include "orders/pricingui/InvalidQuantityDialog.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orders::pricing {

namespace {

constexpr int Width = 600;
constexpr int Height = 210;

QFont boldFont(int points)
{
    QFont f = QApplication::font();
    f.setPointSize(points);
    f.setBold(true);
    return f;
}

} // namespace

InvalidQuantityDialog::InvalidQuantityDialog(const InvalidQuantity& refusal, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(InvalidQuantity::caption());
    setFixedWidth(Width);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* middle = new QHBoxLayout;
    outer->addLayout(middle, 1);

    // The icon in a panel of its own width + 15, stretched proportionally inside an 8-pixel margin.
    const QPixmap icon = style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("iconPanel"));
    iconLabel->setPixmap(icon);
    iconLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    iconLabel->setContentsMargins(8, 8, 8, 8);
    iconLabel->setFixedWidth(icon.width() + 15);
    middle->addWidget(iconLabel);

    auto* centre = new QVBoxLayout;
    centre->setSpacing(0);
    middle->addLayout(centre, 1);
    // The designed shares of 210 pixels (9 % the product, 83 % the message) are the least each
    // gets: a long description wraps onto a second line and the type's own height is kept, so
    // that no line is cut and the message never runs under the button.
    m_product = new QLabel(refusal.productLine(), this);
    m_product->setFont(boldFont(12));
    m_product->setWordWrap(true);
    m_product->setMinimumHeight(int(Height * 0.09));
    m_message = new QLabel(platform::ui::Dialogs::displayText(refusal.message()), this);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_message->setWordWrap(true);
    m_message->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_typed = new QLabel(refusal.typedLine(), this);
    m_typed->setFont(boldFont(10));
    centre->addWidget(m_product);
    centre->addWidget(m_message);
    centre->addWidget(m_typed);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("buttonPanel"));
    bottom->setFixedHeight(m_ok->sizeHint().height() + 10);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(0, 0, 8, 0);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    outer->addWidget(bottom);
    // 210 pixels high, or as high as the lines need at this width.
    setFixedHeight(std::max(Height, outer->totalHeightForWidth(Width)));
}

void InvalidQuantityDialog::present(const InvalidQuantity& refusal, QWidget* mainWindow)
{
    InvalidQuantityDialog dialog(refusal, mainWindow);
    if (mainWindow)
        dialog.move(mainWindow->geometry().center() - dialog.rect().center());
    dialog.exec();
}

} // namespace orders::pricing
