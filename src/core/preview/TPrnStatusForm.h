#pragma once

#include "platform/html/HtmlPages.h"

#include <QDialog>

class QLabel;
class QPagedPaintDevice;
class QPushButton;
class QTextDocument;

namespace core {

// The progress dialog of the print preview ("Gerando Preview"): it lays the pages out or prints
// them while showing which page it is on, and "Cancelar" stops the work after the current page.
class TPrnStatusForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPrnStatusForm(QWidget* parent = nullptr);

    // Each runs modally and answers true when the work did not finish: the user cancelled, or
    // (failed()) the pages could not be made or sent.
    bool RunPreview(const QTextDocument& document, platform::html::HtmlPages& pages);
    bool RunPrint(const platform::html::HtmlPages& pages, QPagedPaintDevice& device, int first, int last);

    // The last run stopped without the user's cancel: the device refused to be painted on.
    bool failed() const { return m_failed; }

    QLabel* StatusLabel() const { return m_statusLabel; }
    QPushButton* CancelButton() const { return m_cancelButton; }

    // A test's hook: called after each page is reported (the dialog is up by then).
    void setPageObserver(std::function<void(int page)> observer) { m_observer = std::move(observer); }

private:
    bool ReportPage(int page);
    bool run(const std::function<bool()>& work);

    QLabel* m_statusLabel;
    QPushButton* m_cancelButton;
    bool m_abort = false;
    bool m_failed = false;
    std::function<void(int)> m_observer;
};

} // namespace core
