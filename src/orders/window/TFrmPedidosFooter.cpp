// The order window's footer: credit limit, balance, minimum, the customer's documents, the
// instalments and the dates list.
#include "orders/window/TFrmPedidos.h"

#include "orders/items/ItemCommit.h"
#include "orders/items/ItemList.h"
#include "orders/kits/KitPurchase.h"
#include "orders/kitsui/TFrmListKits.h"
#include "orders/pricing/OrderPricing.h"
#include "orders/pricing/SelectedProduct.h"
#include "orders/promotions/TermPromotions.h"

#include "core/mainwindow/WindowColour.h"
#include "core/routines/Routines.h"
#include "core/routines/TStr.h"
#include "orders/CustomerSearch.h"
#include "orders/Installments.h"
#include "orders/transmission/OrderTransmission.h"
#include "orders/window/HeaderLookup.h"
#include "orders/window/OrderDialogs.h"
#include "orders/products/ProductSearch.h"
#include "orders/productsui/ProductFilterPanel.h"
#include "orders/productsui/ProductSearchWidgets.h"
#include "orders/productsui/TFrmPesquisaForn.h"
#include "platform/os/Formats.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace orders {

// --- footer ------------------------------------------------------------------------------------------------

QLabel* TFrmPedidos::label(const QString& name) const
{
    // Searches every descendant of the window for a QLabel with that object name, and returns null
    // when none has it.
    return findChild<QLabel*>(name);
}

// The limit and balance come from the session only when EXIBE_LIMITE is "S"; otherwise those
// labels keep whatever they last showed. The footer ends by running RecalcTotals, so the totals
// follow each header change that refreshes it.
void TFrmPedidos::refreshFooter()
{
    const core::TDiretivas& d = m_session->directives();
    if (d.EXIBE_LIMITE == u"S") {
        m_lblLimite->setText(m_session->limitText());
        m_lblSaldo->setText(m_session->balanceText());
        // The palette's window colour is set to red every time, but the label paints its
        // background only while autoFillBackground is on. So the red shows only while the balance
        // is negative.
        m_lblSaldo->setAutoFillBackground(m_session->balanceNegative());
        QPalette palette = m_lblSaldo->palette();
        palette.setColor(QPalette::Window, Qt::red);
        m_lblSaldo->setPalette(palette);
    }
    // An empty minimum text leaves the label's previous text in place rather than clearing it.
    if (!m_session->minimumText().isEmpty())
        m_lblMinimo->setText(m_session->minimumText());
    const auto& docs = m_session->customerDocuments();
    // One row per customer document, with the cells name, due date and status. A document whose
    // status is "VD" gets red backgrounds on its first two cells, the only ones visible.
    m_docGrid->setRowCount(int(docs.size()));
    for (int r = 0; r < docs.size(); ++r) {
        const QString cells[] = {docs[r].name, docs[r].dueDate, docs[r].status};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (docs[r].status == u"VD" && c < 2)
                item->setBackground(Qt::red);
            m_docGrid->setItem(r, c, item);
        }
    }
    // The status column is hidden: it only decides the colouring above.
    m_docGrid->setColumnHidden(2, true);
    m_docGrid->resizeColumnsToContents();
    // The documents panel is shown only while the customer has at least one document.
    m_panDocCli->setVisible(!docs.isEmpty());
    RecalcTotals();
}

// With perLine false, the list lstpz is filled with the whole order's instalments. With perLine
// true, a dialog shows the instalments per line, but only when there are lines and a Term2 lookup
// was built.
void TFrmPedidos::LoadInstallments(bool perLine)
{
    runGuarded([&] {
        Installments installments(*m_session);
        if (!perLine) {
            // A group box that the set-up hid (or whose ancestors are hidden) leaves the list
            // untouched, so no instalments are computed into it.
            if (!m_gbxParcelas->isVisibleTo(this))
                return;
            m_lstpz->clear();
            m_lstpz->addItems(installments.wholeOrder());
            return;
        }
        const auto lines = installments.perLine();
        if (lines.isEmpty() || !lookup(HeaderRow::Term2))
            return;
        // The wait box is shown (hide false) while the per-line dialog is up, and hidden again
        // once the dialog returns.
        ShowWaitBox(false, false, {});
        ShowLineInstallmentsDialog(this, lines);
        ShowWaitBox(true, false, {});
    });
}

void TFrmPedidos::fillDatesList()
{
    // The three date labels are hidden: their captions, and the counts of the footer, are the
    // lines of the dates list.
    const QDateTime created = m_session->creationTime();
    const QDateTime changed = m_session->changeTime();
    // Each line is its prefix plus a value. An invalid creation or change time leaves the prefix
    // alone. A missing prefix (fewer than three in m_datePrefixes) becomes an empty string.
    const QString lines[] = {
        m_datePrefixes.value(0) + m_session->directives().DtCargaUsu,
        m_datePrefixes.value(1) + (created.isValid() ? platform::os::Formats::dateTime(created) : QString()),
        m_datePrefixes.value(2) + (changed.isValid() ? platform::os::Formats::dateTime(changed) : QString())};
    m_datesList->clear();
    QLabel* labels[] = {m_lblDtCarga, m_lblDtIniPed, m_lblDtAltPed};
    for (int i = 0; i < 3; ++i) {
        // The labels may not exist; the dates list gets all three lines either way.
        if (labels[i])
            labels[i]->setText(lines[i]);
        m_datesList->addItem(lines[i]);
    }
    // The quantity label's text is split on carriage returns, and only the first two parts are
    // appended. For example, "a\rb\rc" adds "a" and "b", while a text with no '\r' adds nothing.
    const QStringList counts = m_lblQtde ? m_lblQtde->text().split(u'\r') : QStringList();
    if (counts.size() > 1)
        m_datesList->addItems(counts.mid(0, 2));
}

} // namespace orders
