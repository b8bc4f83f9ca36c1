/*
 * A modal progress dialog that runs page layout or printing inside its own event loop and shows
 * which page has been reached. run() queues the work on a zero-delay timer, so the work starts
 * only once exec() is running. The work's per-page callback goes to ReportPage, which updates the
 * label, pumps events so that a click on "Cancelar" can set m_abort, and hands that flag back to
 * the worker. run() answers true when the work did not finish, and m_failed tells a failure apart
 * from a user cancel.
 */
#include "core/preview/TPrnStatusForm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace core {

TPrnStatusForm::TPrnStatusForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrnStatusForm"));
    setWindowTitle(QStringLiteral("Gerando Preview"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("StatusLabel"));
    m_statusLabel->setMinimumWidth(220);
    m_cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_cancelButton, 0, Qt::AlignHCenter);
    // The click only sets the flag; the work sees it at its next ReportPage call, so the page in
    // progress is completed first.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_abort = true; });
}

bool TPrnStatusForm::ReportPage(int page)
{
    // Once cancelled, later calls skip the label update and event pumping and only tell the worker
    // to stop.
    if (m_abort)
        return true;
    m_statusLabel->setText(page == 0 ? QStringLiteral("Formatando...") : QStringLiteral("Página %1").arg(page));
    // The work blocks the dialog's loop, so the label is painted immediately instead of waiting
    // for a queued paint event.
    m_statusLabel->repaint();
    // Keeps "Cancelar" answering while the pages are made.
    QApplication::processEvents();
    if (m_observer)
        m_observer(page);
    // The flag is read again because processEvents may just have delivered the cancel click.
    return m_abort;
}

bool TPrnStatusForm::run(const std::function<bool()>& work)
{
    // Both flags are cleared so that an earlier run's cancel or failure does not carry into this
    // one.
    m_abort = false;
    m_failed = false;
    // The work starts once the dialog is up, inside its own loop.
    QTimer::singleShot(0, this, [this, work] {
        const bool finished = work();
        // A failure is counted only when the work returned false without a cancel; a cancelled run
        // gives finished false and m_abort true, so m_failed stays false.
        m_failed = !finished && !m_abort;
        if (!finished || m_abort)
            reject();
        else
            accept();
    });
    // exec() blocks until the timer's lambda calls accept or reject, so a rejected dialog answers
    // true.
    return exec() != QDialog::Accepted;
}

bool TPrnStatusForm::RunPreview(const QTextDocument& document, platform::html::HtmlPages& pages)
{
    // The document and pages are captured by reference, which holds because run() does not return
    // until the work has ended.
    return run([&] { return pages.render(document, [this](int page) { return ReportPage(page); }); });
}

bool TPrnStatusForm::RunPrint(const platform::html::HtmlPages& pages, QPagedPaintDevice& device, int first, int last)
{
    return run([&] { return pages.print(device, first, last, [this](int page) { return ReportPage(page); }); });
}

} // namespace core
