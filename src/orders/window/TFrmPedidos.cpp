// The order entry window: creation, opening and closing, the wait box and its dialogs, keys and
// layout. Its other concerns live in the TFrmPedidos*.cpp files beside it.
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
#include "orders/window/TFrmPedidosParts.h"
#include "orders/products/ProductSearch.h"
#include "orders/productsui/ProductFilterPanel.h"
#include "orders/productsui/ProductSearchWidgets.h"
#include "orders/productsui/TFrmPesquisaForn.h"
#include "platform/os/Formats.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/qt/ReturnFromDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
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

using window_parts::isSOrO;
using window_parts::plainLabel;

namespace {

TFrmPedidos* currentInstance = nullptr;

} // namespace

TFrmPedidos::TFrmPedidos(platform::db::Connection& db, platform::db::Transaction& sessao,
                         const core::TDiretivas& directives, QWidget* parent)
    : QDialog(parent),
      m_session(std::make_unique<OrderSession>(db, sessao, directives, platform::os::Paths::resolve(u"")))
{
    setObjectName(QStringLiteral("FrmPedidos"));
    setWindowTitle(QStringLiteral("Tessora - Digitação de pedidos"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    currentInstance = this;
    m_session->hooks().recalcTotals = [this] { RecalcTotals(); };
    m_session->hooks().showWaitBox = [this](bool on) {
        if (on)
            ShowWaitBox(false, true, QStringLiteral("Recalculando..."));
        else
            ShowWaitBox(true, false, {});
    };
    buildWindow();
    applySetup();
    applyScreenTexts();
    wireProductSearch();
    wirePricing();
    wireItemsGrid();
    wireSheetImport();
    wireTermPromotions();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, core::toQColor(core::colorFromText(m_session->directives().COR_TELA_DIGITACAO)));
    setPalette(palette);
    setAutoFillBackground(true);
    // One dispatcher for every focus move: the exit logic of a header lookup runs only when the
    // focus moves to another control of this window.
    connect(qApp, &QApplication::focusChanged, this, &TFrmPedidos::focusChanged);
    new platform::ui::ReturnFromDialog(this, [this] { FormActivate(); });
}

TFrmPedidos::~TFrmPedidos()
{
    if (!m_closed)
        m_session->close();
    releaseItemsGrid();
    if (currentInstance == this)
        currentInstance = nullptr;
}

TFrmPedidos* TFrmPedidos::instance()
{
    return currentInstance;
}

bool TFrmPedidos::ShowOrder(platform::db::Connection& db, platform::db::Transaction& sessao,
                            const core::TDiretivas& directives, int number, QWidget* mainWindow,
                            const core::PriceCipher* cipher, QWidget* cameFrom)
{
    if (currentInstance)
        return false;
    // Over the window it was opened from, which the window manager then gives the activation
    // back to when it closes.
    TFrmPedidos window(db, sessao, directives, cameFrom ? cameFrom : mainWindow);
    window.setPriceCipher(cipher);
    if (mainWindow)
        window.setWindowIcon(mainWindow->windowIcon());
    if (!window.openOrder(number))
        return false;
    // At screen size with its frame's corner at the screen's (without a window manager nothing
    // maximizes), then maximized with its title bar in view.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window.move(screen->availableGeometry().topLeft());
        window.resize(screen->availableGeometry().size());
    }
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
    if (cameFrom && cameFrom->isVisible()) {
        cameFrom->raise();
        cameFrom->activateWindow();
    }
    return window.session().ExportRequested;
}

// --- opening and closing ----------------------------------------------------------------------------

bool TFrmPedidos::openOrder(int number)
{
    bool opened = false;
    runGuarded([&] { opened = m_session->open(number); });
    if (!opened) {
        m_closed = true;
        return false;
    }
    if (m_session->hasItems())
        m_session->PreviousTerm = m_session->rowValue(HeaderRow::Term).value_or(0);
    m_panNrPedido->setText(QStringLiteral("Pedido Nr.") + m_session->orderKey());
    refreshHeader();
    refreshFooter();
    // The window's hints on.
    setToolTip(m_ownHint);
    return true;
}

void TFrmPedidos::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Before the first key can arrive: an order with items takes what is typed in its search
    // box (its header is locked, and the term's lookup, the first control left enabled, would
    // take a product code's first digit for a term and reprice the items).
    focusAsOpened();
    // The pointer to the window's top left corner, away from the controls' hints.
    QCursor::setPos(15, 30);
    QTimer::singleShot(0, this, [this] { showDocumentsAlert(); });
}

void TFrmPedidos::focusAsOpened()
{
    focusRow(HeaderRow::Customer);
    if (m_session->hasItems() && m_edConsulta->isVisibleTo(this) && m_edConsulta->isEnabled())
        m_edConsulta->setFocus(Qt::OtherFocusReason);
}

void TFrmPedidos::FormActivate()
{
    if (m_closed || m_activating)
        return;
    // The documents alert belongs to the window's opening: the focus goes back where the show
    // steps put it (the customer of a new order, the search box of an order with items).
    if (m_opening) {
        m_activating = true;
        focusAsOpened();
        m_activating = false;
        return;
    }
    // "Quantidade inválida!" closed: the keys go back to the quantity the user was typing.
    if (m_refusalShowing && m_refusalFrom && m_refusalFrom->isVisibleTo(this) && m_refusalFrom->isEnabled()) {
        m_refusalFrom->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_activating = true;
    runGuarded([this] {
        // A header lookup other than the customer's that had the focus is left as moving the focus
        // away leaves it (a term chosen there is priced for), before the focus goes elsewhere.
        for (HeaderRow row : window_parts::AllRows)
            if (HeaderLookup* l = lookup(row); l && row != HeaderRow::Customer && focusWidget()
                                               && (focusWidget() == l || l->isAncestorOf(focusWidget())))
                lookupExit(row);
        focusRow(HeaderRow::Customer);
        if (!m_session->hasItems())
            m_btnConsulta->setFocus(Qt::OtherFocusReason);
        else if (m_edConsulta->isVisibleTo(this) && m_edConsulta->isEnabled())
            m_edConsulta->setFocus(Qt::OtherFocusReason);
    });
    m_activating = false;
}

void TFrmPedidos::showDocumentsAlert()
{
    // Any failure of the alert leaves the order as it is.
    m_opening = true;
    struct Opened
    {
        bool& opening;
        ~Opened() { opening = false; }
    } opened{m_opening};
    try {
        const auto rows = m_session->documentsAlertRows();
        if (rows.isEmpty())
            return;
        const bool off = orders::ShowDocumentsAlert(this, m_session->documentsAlertText(), rows,
                                                    isSOrO(m_session->directives().FONTE_CLARA_RODAPE));
        OrderSession::setDocumentsAlertEnabled(!off);
    } catch (const std::exception& e) {
        qWarning("documents alert: %s", e.what());
    }
}

void TFrmPedidos::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        m_session->close();
    }
    QDialog::done(result);
}

void TFrmPedidos::closeEvent(QCloseEvent* event)
{
    // The title bar leaves as "Sair" does: the order's current item must pass its quantity rules.
    bool passed = false;
    runGuarded([&] { passed = CheckQuantityRules(); });
    if (!passed) {
        event->ignore();
        return;
    }
    m_session->HeaderCheckOn = false;
    QDialog::closeEvent(event);
}

void TFrmPedidos::closeAsTheSessionEnds()
{
    runGuarded([&] {
        m_productWidgets->postOpenQuantity();
        if (m_typedPending || m_itemList->editing())
            runCommit(false);
    });
    m_session->HeaderCheckOn = false;
    reject();
}

void TFrmPedidos::keyPressEvent(QKeyEvent* event)
{
    // Esc closes a dropped-down list or cancels a grid's edit where it is pressed; it never
    // closes the window, which ends only through "Sair", "Exportar" or the title bar.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmPedidos::leaveClicked()
{
    if (!CheckQuantityRules())
        return;
    m_session->HeaderCheckOn = false;
    accept();
}

void TFrmPedidos::exportClicked()
{
    if (!CheckQuantityRules())
        return;
    m_session->HeaderCheckOn = false;
    QApplication::processEvents();
    m_session->items().reopen(m_session->orderKey());
    if (!m_session->hasItems()) {
        m_session->HeaderCheckOn = true;
        platform::ui::Dialogs::current().show(platform::ui::Message{
            core::TStr::formatTemplate(QStringLiteral("Operação cancelada.\rO pedido nº: {0}, não possui item selecionado."),
                                       {m_session->orderKey()}),
            QStringLiteral("Informação!"), platform::ui::Icon::Warning, platform::ui::Buttons::Ok,
            platform::ui::Answer::None, true});
        return;
    }
    // Below its minimum (with BLK_PED_INF_MIN "S") the order stays open; the check has told why.
    if (m_session->directives().BLK_PED_INF_MIN == u"S"
        && !CheckExportMinimum(m_session->db(), m_session->Sessao(), m_session->orderKey()))
        return;
    m_session->setExportRequested(true);
    accept();
}

void TFrmPedidos::runGuarded(const std::function<void()>& work)
{
    platform::ui::guarded(work);
}

// --- dialogs ------------------------------------------------------------------------------------------------

void TFrmPedidos::ShowWaitBox(bool hide, bool flush, const QString& text)
{
    if (hide) {
        delete m_waitBox;
        m_waitBox = nullptr;
        delete m_mask;
        m_mask = nullptr;
        return;
    }
    if (!m_waitBox && !text.isEmpty()) {
        m_waitBox = new QFrame(this);
        m_waitBox->setObjectName(QStringLiteral("WaitBox"));
        m_waitBox->setFrameShape(QFrame::Box);
        m_waitBox->setAutoFillBackground(true);
        m_waitBox->setFixedSize(350, 100);
        auto* layout = new QVBoxLayout(m_waitBox);
        QLabel* caption = plainLabel(QStringLiteral("lblAguarde"), m_waitBox);
        caption->setText(QStringLiteral("Aguarde..."));
        QLabel* info = plainLabel(QStringLiteral("panInfoLoading"), m_waitBox);
        info->setText(text);
        info->setAlignment(Qt::AlignCenter);
        layout->addWidget(caption);
        layout->addWidget(info, 1);
    }
    if (!m_mask)
        m_mask = new TfrmMascaraTransp(this);
    m_mask->cover();
    if (flush)
        QApplication::processEvents();
    m_mask->show();
    if (m_waitBox) {
        m_waitBox->move((width() - m_waitBox->width()) / 2, (height() - m_waitBox->height()) / 2);
        m_waitBox->show();
        m_waitBox->raise();
        QApplication::processEvents();
    }
}

void TFrmPedidos::ShowRemarks(const std::function<int(Tfrmobservacao&)>& exec)
{
    Tfrmobservacao remarks(this);
    remarks.findChild<QLabel*>(QStringLiteral("lbl2"))->setEnabled(false);
    remarks.edtONSENT()->setEnabled(false);
    remarks.edtOBSNFE()->setMaxLength(20);
    remarks.edtOBSNFE()->setText(m_session->invoiceRemark());
    const int result = exec ? exec(remarks) : remarks.exec();
    if (result == QDialog::Accepted)
        m_session->setInvoiceRemark(remarks.edtOBSNFE()->text());
}

void TFrmPedidos::showCustomerSearch()
{
    CustomerSearch search(m_session->db(), m_session->Sessao());
    TFrmPesquisa dialog(search, this);
    dialog.placeUnder(lookup(HeaderRow::Customer));
    connect(&dialog, &TFrmPesquisa::chosen, this, [this](int code) { chooseRow(HeaderRow::Customer, code); });
    dialog.exec();
    focusRow(HeaderRow::Customer);
}

// --- keys and layout ----------------------------------------------------------------------------------------

bool TFrmPedidos::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panInfoProd && event->type() == QEvent::Resize) {
        fitDetailPanels();
        return false;
    }
    // Two terms: the second takes the right half of the term row, the first the rest.
    if (event->type() == QEvent::Resize && lookup(HeaderRow::Term2) && watched == lookup(HeaderRow::Term2)->parentWidget()) {
        lookup(HeaderRow::Term2)->setFixedWidth(static_cast<QWidget*>(watched)->width() / 2);
        return false;
    }
    // The mouse over the search box or a grid switches the window's own hint off.
    if (event->type() == QEvent::Enter
        && (watched == m_edConsulta || watched == m_gridProdutos->viewport() || watched == m_gridItens->viewport()))
        setToolTip(QString());
    if (watched == m_linkParcelas) {
        if (event->type() == QEvent::MouseButtonRelease)
            LoadInstallments(true);
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            QFont f = m_linkParcelas->font();
            f.setUnderline(event->type() == QEvent::Enter);
            m_linkParcelas->setFont(f);
        }
        return false;
    }
    if (watched == m_edConsulta && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && !m_pinsereProd->isVisible()) {
        // Down from the search box, with no product list open: to the order's items.
        if (m_gridItens->isVisible() && m_gridItens->isEnabled())
            m_gridItens->setFocus(Qt::TabFocusReason);
        return true;
    }
    auto* l = qobject_cast<HeaderLookup*>(watched);
    if (!l || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const HeaderRow row = l->row();
    if (row == HeaderRow::Customer && key->key() == Qt::Key_F && key->modifiers() & Qt::ControlModifier) {
        showCustomerSearch();
        return true;
    }
    if (key->key() == Qt::Key_Delete && row != HeaderRow::Customer && row != HeaderRow::Branch) {
        runGuarded([&] { m_session->clearRow(row); });
        refreshHeader();
        return true;
    }
    static const int navigation[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down};
    if (row != HeaderRow::Customer && std::find(std::begin(navigation), std::end(navigation), key->key()) != std::end(navigation)) {
        if (const auto up = m_session->guard(row)) {
            focusRow(*up);
            return true;
        }
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (row != HeaderRow::Customer && !m_session->rowText(row).isEmpty()) {
            if (const auto up = m_session->guard(row)) {
                focusRow(*up);
                return true;
            }
        }
        switch (row) {
        case HeaderRow::Customer: focusRow(HeaderRow::Branch); break;
        case HeaderRow::Branch: focusRow(HeaderRow::Condition); break;
        case HeaderRow::Condition: focusRow(HeaderRow::Term); break;
        case HeaderRow::Term:
        case HeaderRow::Term2:
            if (m_edConsulta->isVisibleTo(this) && m_edConsulta->isEnabled())
                m_edConsulta->setFocus(Qt::OtherFocusReason);
            break;
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmPedidos::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The buttons' pictures, when the installation has them.
    const std::pair<QPushButton*, const char16_t*> images[] = {{m_btnExportar, u"Icons\\TRANSFER.BMP"},
                                                               {m_btnSair, u"Icons\\SAIDA.BMP"},
                                                               {m_btnConsulta, u"Icons\\FINDER.BMP"},
                                                               {m_btnFiltro, u"Icons\\FILTRO.BMP"}};
    for (const auto& [button, file] : images) {
        const QString path = platform::os::Paths::resolve(file);
        if (QFileInfo::exists(path))
            button->setIcon(QIcon(path));
    }
    if (m_mask)
        m_mask->cover();
    m_panRodape->setFixedHeight(std::max(110, height() * 16 / 100));
}

} // namespace orders
