/*
 * Wires the main window's titles report, customers report and print preview to their button and
 * menu items, and holds the promotional and logo pages through a MainPages that is parented to the
 * form. For the titles report, the optional load routine runs first. TfrmClientes then gives the
 * customers and the overdue flag, TitlesReport writes the page, and the report viewer shows that
 * page decoded from the system code page. For the customers report, the web view must be made
 * first; CustomersReport then writes its file and the view navigates to it. Both reports stop the
 * pages' timer before showing.
 */
#include "core/reportwindows/MainWindowReports.h"

#include "core/mainwindow/TForm1.h"
#include "core/preview/TPreviewForm.h"
#include "core/reports/CustomersReport.h"
#include "core/reports/TitleTemplates.h"
#include "core/reports/TitlesReport.h"
#include "core/reportwindows/MainPages.h"
#include "core/reportwindows/TfrmClientes.h"
#include "core/mainwindow/WindowColour.h"
#include "core/routines/Routines.h"
#include "platform/html/PageView.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QFile>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

namespace core {

MainWindowReports::MainWindowReports(TForm1& form, Context context) : m_form(form), m_context(std::move(context))
{
    // A failure to write the templates is shown but does not stop construction, even though the
    // titles report later builds from these templates.
    if (const auto written = TitleTemplates::WriteTitleTemplates(); !written)
        platform::ui::error(written.error());
    // The form owns MainPages as a QObject child. The colour lambda reads the directives on each
    // call, so a changed COR_TELA_PRINCIPAL is picked up by the next style or fallback.
    m_pages = new MainPages(form, [this] { return m_context.directives().COR_TELA_PRINCIPAL; }, m_context.userCode,
                            m_context.promoArchiveUnpacked, m_context.makePageView);
    // Reads the page settings, waits a second and writes the local pages' style, so construction
    // blocks for that time.
    m_pages->atCreation();
    form.wire(form.btnTitulos(), [this] { btnTitulosClick(); });
    // The Clientes item is optional, and the Relatórios menu button is enabled only when it
    // exists.
    if (QAction* item = form.menuItem(QStringLiteral("Clientes1"))) {
        form.wire(item, [this] { Clientes1Click(); });
        form.enableMenuButton(form.btnRelatorios());
    }
    if (QAction* item = form.menuItem(QStringLiteral("Imprimir1")))
        form.wire(item, [this] { Imprimir1Click(); });
}

void MainWindowReports::atFirstShow()
{
    m_pages->atFirstShow();
}

void MainWindowReports::btnTitulosClick()
{
    // Runs before the picker opens, so anything it loads is seen both by the picker's customer
    // query and by the report.
    if (m_context.beforeTitles)
        m_context.beforeTitles();
    const TDiretivas& directives = m_context.directives();
    // Any FONTE_CLARA_RODAPE other than "N", empty included, gives the picker white captions.
    TfrmClientes picker(m_context.db, m_context.sessao, toQColor(colorFromText(directives.COR_TELA_PRINCIPAL)),
                        directives.FONTE_CLARA_RODAPE != u"N", &m_form);
    if (picker.exec() != QDialog::Accepted)
        return;
    QTextBrowser* viewer = m_form.HTMLViewer1();
    m_form.bringReportViewerToFront();
    // Captures by reference and runs on every exit after the picker is accepted, including just
    // before the failure is thrown.
    const auto cleanUp = [&] {
        viewer->clearHistory();
        m_form.update();
    };
    const auto path = TitlesReport::write(m_context.db, m_context.sessao, directives,
                                          {TitlesReport::codesOfSelection(picker.selection()), picker.onlyOverdue()}, m_context.now());
    if (!path) {
        cleanUp();
        throw std::runtime_error(path.error().toStdString());
    }
    // An empty path means no customer had an open title for the request.
    if (path.value().isEmpty()) {
        platform::ui::Message message;
        message.text = TitlesReport::NoTitlesMessage.toString();
        message.caption = QStringLiteral("Tessora");
        platform::ui::Dialogs::current().show(message);
        cleanUp();
        return;
    }
    m_form.setPagesTimerRunning(false);
    QFile file(path.value());
    // If the file cannot be opened, the viewer keeps its previous content and no message is shown.
    if (file.open(QIODevice::ReadOnly))
        viewer->setHtml(platform::os::CodePage::decode(file.readAll()));
    cleanUp();
}

void MainWindowReports::Clientes1Click()
{
    platform::html::PageView* view = m_pages->HTMLViewerWeb();
    // The view is null when the web views' library could not be loaded, so the report is not
    // written in that case.
    if (!view)
        throw std::runtime_error("Não foi possível carregar a biblioteca das páginas (" +
                                 platform::html::PageViewLibrary.toString().toStdString() + ").");
    m_form.bringWebViewToFront();
    // Only the date part of now is passed to the customers report.
    const auto path = CustomersReport::write(m_context.db, m_context.sessao, m_context.directives().EXIBE_LIMITE, m_context.now().date());
    if (!path)
        throw std::runtime_error(path.error().toStdString());
    m_form.setPagesTimerRunning(false);
    view->navigate(QUrl::fromLocalFile(path.value()));
}

void MainWindowReports::Imprimir1Click()
{
    auto preview = TPreviewForm::CreateForViewer(&m_form, *m_form.HTMLViewer1()->document());
    // The preview can be null, and then nothing opens.
    if (preview)
        preview->exec();
}

} // namespace core
