// The order window's spreadsheet import (Ctrl+I): the window's part only, the file dialog and
// what the import shows and opens; the rules are orders::items::SheetImport.

#include "orders/window/TFrmPedidos.h"

#include "orders/items/ItemList.h"
#include "orders/items/SheetImport.h"
#include "orders/window/OrderDialogs.h"
#include "platform/os/Paths.h"
#include "platform/ui/qt/FileDialogDates.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <QShortcut>
#include <QUrl>
#include <QWidget>

namespace orders {

void TFrmPedidos::wireSheetImport()
{
    auto* ctrlI = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
    connect(ctrlI, &QShortcut::activated, this, [this] { ImportItemsFromSpreadsheet(); });
}

void TFrmPedidos::ImportItemsFromSpreadsheet()
{
    // The reading keeps the window painting (its timers run meanwhile): one import at a time.
    if (m_sheetImportRunning)
        return;
    m_sheetImportRunning = true;
    const auto running = qScopeGuard([this] { m_sheetImportRunning = false; });
    runGuarded([this] {
        // Every header field is needed, whatever the header check of the commit says.
        if (ValidateHeader(true))
            return;
        // Binary workbooks (.xlsb) are not read, so not offered; a file is told apart by its content.
        QFileDialog dialog(this, QStringLiteral("Importar itens de planilha"), QDir::currentPath(),
                           QStringLiteral("Arquivos de planilha(*.xl *.xls *.xlsx *.xlsm *.xlt *.csv)"));
        dialog.setObjectName(QStringLiteral("odlgProcuraPlanilha"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setSizeGripEnabled(true);
        platform::ui::usePortugueseDates(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        importSpreadsheet(dialog.selectedFiles().first());
    });
}

void TFrmPedidos::importSpreadsheet(const QString& file)
{
    runGuarded([&] {
        OrderSession& s = *m_session;
        // A quantity being edited and quantities typed in the product list are written first:
        // the import reopens the items, and nothing the screen showed may get lost.
        if (m_itemList->editing())
            m_itemList->post();
        commitTypedQuantities();

        items::SheetImport import(s, m_cipher, platform::os::Paths::resolve(u""));
        import.hooks().dimWindow = [this](bool on) { ShowWaitBox(!on, false, {}); };
        import.hooks().resultDialog = [this](const QString& message, const QString& caption, bool warning,
                                             bool withChoices) {
            if (m_sheetImportOutside.resultDialog)
                return m_sheetImportOutside.resultDialog(message, caption, warning, withChoices);
            return ShowResultDialog(this, message, caption, warning, withChoices);
        };
        // The log is shown by the desktop's own file manager and editor, never through a command.
        auto open = [this](const QUrl& url) {
            if (m_sheetImportOutside.openUrl)
                m_sheetImportOutside.openUrl(url);
            else
                QDesktopServices::openUrl(url);
        };
        import.hooks().showInFolder = [open](const QString& log) {
            open(QUrl::fromLocalFile(QFileInfo(log).absolutePath()));
        };
        import.hooks().openLog = [open](const QString& log) { open(QUrl::fromLocalFile(log)); };

        m_panParametros->setEnabled(false);
        const items::SheetImport::Outcome out = import.run(file);
        m_panParametros->setEnabled(true);
        if (out.stamp.isValid())
            stampChange(out.stamp);
        if (out.imported > 0) {
            s.items().reopen(s.orderKey());
            RecalcTotals();
        }
        refreshHeader();
    });
    // The import's dialogs closed while the items were not read back yet: an order that has
    // items now takes the next keys in its search box.
    FormActivate();
}

} // namespace orders
