#include "platform/ui/qt/ReturnFromDialog.h"

#include <QApplication>
#include <QEvent>

namespace platform::ui {

ReturnFromDialog::ReturnFromDialog(QWidget* window, std::function<void()> returned)
    : QObject(window), m_window(window), m_returned(std::move(returned))
{
    qApp->installEventFilter(this);
}

ReturnFromDialog::~ReturnFromDialog()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ReturnFromDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Hide || !m_window || !m_window->isVisible() || watched == m_window)
        return false;
    auto* closing = qobject_cast<QWidget*>(watched);
    if (!closing || !closing->isWindow() || closing->windowModality() == Qt::NonModal)
        return false;
    // By now the closing window has left the list of modal windows: the one on top of what is
    // left is where the user returns (the window itself when it runs modally, or none).
    QWidget* next = QApplication::activeModalWidget();
    if (next && next != m_window)
        return false;
    m_returned();
    return false;
}

} // namespace platform::ui
