#include "updater/TForm6.h"

#include <QFont>
#include <QLabel>
#include <QMetaObject>
#include <QVBoxLayout>

namespace updater {

TForm6::TForm6(std::function<void()> update, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), Label1(new QLabel(this)), m_update(std::move(update))
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Atualizacao"));
    setFixedSize(434, 43);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont font(QStringLiteral("Tahoma"), 24);
    font.setBold(true);
    Label1->setFont(font);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setText(QStringLiteral("Verificando versão..."));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label1);
}

void TForm6::showStatus(const QString& text)
{
    Label1->setText(text);
    Label1->repaint();
}

// Showing can happen again (a window manager may hide and show the window), activation can
// come and go; the update must run once, and only once the window is on screen.
void TForm6::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    QMetaObject::invokeMethod(this, &TForm6::FormActivate, Qt::QueuedConnection);
}

void TForm6::FormActivate()
{
    m_update();
    close();
}

} // namespace updater
