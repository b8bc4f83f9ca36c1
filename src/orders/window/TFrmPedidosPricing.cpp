// The order window's pricing side: the footer totals, the selected product's detail under the
// product grid, the quantity rules with their dialog, the tiers of the product query, and the
// commit of typed quantities with what surrounds it.
#include "orders/window/TFrmPedidos.h"

#include "core/cipher/PriceCipher.h"
#include "core/mainwindow/WindowColour.h"
#include "core/routines/Routines.h"
#include "orders/items/ItemCommit.h"
#include "orders/items/ItemPriceText.h"
#include "orders/items/ItemList.h"
#include "orders/pricing/OrderPricing.h"
#include "orders/pricing/PriceMath.h"
#include "orders/pricing/ProgressiveTiers.h"
#include "orders/pricing/SelectedProduct.h"
#include "orders/pricingui/InvalidQuantityDialog.h"
#include "orders/products/ProductSearch.h"
#include "orders/products/SearchKinds.h"
#include "orders/productsui/ProductSearchWidgets.h"
#include "orders/productsui/QuantityDelegate.h"
#include "platform/os/Formats.h"
#include "platform/ui/Dialogs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace orders {

using platform::os::Money;

namespace {

QLabel* detailLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QColor footerColour(pricing::FooterColour colour)
{
    switch (colour) {
    case pricing::FooterColour::White: return Qt::white;
    case pricing::FooterColour::Red: return Qt::red;
    case pricing::FooterColour::Orange: return core::toQColor(core::colorFromText(QStringLiteral("ff8040")));
    case pricing::FooterColour::Black: break;
    }
    return Qt::black;
}

// Restores ItemsCommitIdle when the commit's loop ends, also through an error.
class CommitBusy
{
public:
    explicit CommitBusy(OrderSession& session) : m_session(session) { m_session.ItemsCommitIdle = false; }
    ~CommitBusy() { m_session.ItemsCommitIdle = true; }
    CommitBusy(const CommitBusy&) = delete;
    CommitBusy& operator=(const CommitBusy&) = delete;

private:
    OrderSession& m_session;
};

} // namespace

// --- wiring ------------------------------------------------------------------------------------------------

void TFrmPedidos::wirePricing()
{
    const core::TDiretivas& d = m_session->directives();
    m_pricing = std::make_unique<pricing::OrderPricing>(
        *m_session, [this](platform::os::Money value) { return items::encipherItemNumber(m_cipher, value); });
    QueryProducts& query = m_productSearch->query();
    // Tiers come with the product query unless they are loaded per product (mode "F").
    if (d.TIPO_PROGR == u"F")
        m_pricing->attach(query);
    // Every query's rows get their calculated columns before the window shows them, each as it
    // arrives.
    query.calculateRow = [this](ProductRow& row) {
        pricing::priceForQuantity(row, m_session->directives(), m_session->BranchUsesST);
    };
    query.finishing = [this, before = query.finishing] {
        m_productWidgets->model().setBranchUsesST(m_session->BranchUsesST);
        if (before)
            before();
    };

    ProductRowStore& store = m_productSearch->store();
    m_selected = std::make_unique<pricing::SelectedProduct>(
        d, store, d.TIPO_UNID_PROD == u"M" ? &query.unitList() : nullptr,
        d.TIPO_PROGR == u"F" ? &m_pricing->tiers() : nullptr);
    m_selected->context = [this] {
        pricing::SelectedProduct::Context c = m_pricing->selectedProductContext();
        c.panelVisible = m_pinsereProd->isVisible();
        const QModelIndex current = m_gridProdutos->currentIndex();
        c.quantityColumnSelected = current.isValid()
                                && m_productWidgets->model().fieldAt(current.column()).compare(u"QTDE", Qt::CaseInsensitive) == 0;
        return c;
    };
    m_selected->showRefusal = [this](const pricing::InvalidQuantity& refusal) { presentRefusal(refusal); };
    m_selected->quantityCleared = [this](const ProductRow& row) {
        runGuarded([&] {
            const bool unitMode = m_session->directives().TIPO_UNID_PROD == u"M";
            pricing::OwnItemRemoval removal(m_session->db(), m_session->Sessao());
            if (removal.remove(m_session->orderKey(), row.CODIGO.trimmed().toInt(), unitMode ? row.VENDA : QString())) {
                m_session->items().reopen(m_session->orderKey());
                RecalcTotals();
            }
        });
    };
    m_session->hooks().repriceItems = [this] { repriceItems(); };
    store.setRowChangeHooks({[this] { m_selected->leavingRow(); }, [this] { productSelectionMoved(); }});

    // The grid's current row is the list's current row.
    connect(m_gridProdutos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (now.isValid())
                    m_productSearch->store().moveTo(now.row());
            });
    connect(&m_productWidgets->model(), &ProductGridModel::quantityChanged, this,
            [this](int row) { productQuantityTyped(row); });
    // While a quantity is typed, each key released prices the row for it; the cell closed, the
    // row is priced for what it holds (the typed text, or the quantity it had when Esc dropped it).
    QuantityDelegate& quantity = m_productWidgets->quantityDelegate();
    connect(&quantity, &QuantityDelegate::typing, this,
            [this](int row, const QString& text) { productQuantityTyping(row, text); });
    connect(&quantity, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
        const int row = editor ? editor->property("row").toInt() : -1;
        ProductRowStore& rows = m_productSearch->store();
        if (row < 0 || row >= rows.count())
            return;
        pricing::priceForQuantity(rows.row(row), m_session->directives(), m_session->BranchUsesST);
        rows.rowChanged(row);
        paintTierStrip();
    });
    m_productWidgets->checkQuantityRules = [this] { return m_selected->checkCurrentQuantity(true); };
    // Units of sale: a product carries its quantity in one of its unit rows only.
    if (d.TIPO_UNID_PROD == u"M")
        m_productWidgets->model().unitListHas = [this](const QString& code) {
            return m_productSearch->query().unitListHas(code);
        };
    buildProductDetail();

    // The footer's counts and the three date lines live in hidden labels; the dates list shows them.
    QWidget* footer = m_datesList->parentWidget();
    m_lblQtde = detailLabel(QStringLiteral("lblQtde"), footer);
    m_lblDtCarga = detailLabel(QStringLiteral("lblDtCarga"), footer);
    m_lblDtIniPed = detailLabel(QStringLiteral("lblDtIniPed"), footer);
    m_lblDtAltPed = detailLabel(QStringLiteral("lblDtAltPed"), footer);
    for (QLabel* l : {m_lblQtde, m_lblDtCarga, m_lblDtIniPed, m_lblDtAltPed})
        l->hide();
    m_lblDtAltPed->setToolTip(m_datePrefixes.value(2));
}

// --- selected product --------------------------------------------------------------------------------------

void TFrmPedidos::buildProductDetail()
{
    const core::TDiretivas& d = m_session->directives();
    m_panInfoProd = new QWidget(m_pinsereProd);
    m_panInfoProd->setObjectName(QStringLiteral("panInfoProd"));
    auto* info = new QHBoxLayout(m_panInfoProd);
    info->setContentsMargins(0, 0, 0, 0);

    auto* princRef = new QWidget(m_panInfoProd);
    princRef->setObjectName(QStringLiteral("panPrincRef"));
    auto* pr = new QVBoxLayout(princRef);
    pr->setContentsMargins(2, 0, 2, 0);
    pr->setSpacing(0);
    // Two rows: the selected product's active ingredient and its reference, each behind the
    // button that searches by it; a row shows only where its search kind is offered.
    auto detailRow = [&](const QString& name, const QString& button, const QString& buttonName, QLabel*& label,
                         const QString& labelName, bool shown) {
        auto* row = new QWidget(princRef);
        row->setObjectName(name);
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        auto* push = new QPushButton(button, row);
        push->setObjectName(buttonName);
        push->setAutoDefault(false);
        push->setFocusPolicy(Qt::NoFocus);
        label = detailLabel(labelName, row);
        rl->addWidget(push);
        rl->addWidget(label, 1);
        row->setVisible(shown);
        pr->addWidget(row);
        return push;
    };
    QPushButton* ingredient = detailRow(QStringLiteral("panInfoPrincipio"), QStringLiteral("Princípio ativo"),
                                        QStringLiteral("cxButton2"), m_lblprinc2, QStringLiteral("lblprinc2"),
                                        d.FILTRO_PRINC == u"E");
    QPushButton* reference = detailRow(QStringLiteral("panInfoReferencia"), QStringLiteral("Produto referência"),
                                       QStringLiteral("btnProdRef"), m_lblReferencia, QStringLiteral("lblReferencia"),
                                       d.FILTRO_REF == u"E");
    connect(ingredient, &QPushButton::clicked, this,
            [this] { runGuarded([this] { m_productSearch->activeIngredientSearch(); }); });
    connect(reference, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            m_productSearch->referenceSearch();
            if (m_gridProdutos->isVisible() && m_gridProdutos->isEnabled())
                m_gridProdutos->setFocus(Qt::OtherFocusReason);
        });
    });
    pr->addStretch();
    // The active-ingredient and reference rows on the left; the barcode row, the validity panel
    // and the tier strip stand at the right edge, so that from the right inwards they read tier
    // strip, validity, barcode. With the barcode row shown the rows fill the space left.
    info->addWidget(princRef, 1);
    info->addStretch(0);

    // A caption band over a value, as the barcode row and the validity panel show theirs.
    auto captionedPanel = [&](const QString& name, const QString& captionName, const QString& captionText,
                              QLabel*& value, const QString& valueName) {
        auto* panel = new QFrame(m_panInfoProd);
        panel->setObjectName(name);
        panel->setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        QLabel* caption = detailLabel(captionName, panel);
        caption->setText(captionText);
        value = detailLabel(valueName, panel);
        const QFont type(QStringLiteral("Microsoft Sans Serif"), 8);
        for (QLabel* l : {caption, value}) {
            l->setAlignment(Qt::AlignCenter);
            l->setAutoFillBackground(true);
            l->setFont(type);
            QPalette bp = l->palette();
            bp.setColor(QPalette::Window, l == caption ? ProductGridModel::Light3D : ProductGridModel::InfoBk);
            bp.setColor(QPalette::WindowText, Qt::black);
            l->setPalette(bp);
        }
        // The caption takes 47 % of the height, the value the rest.
        layout->addWidget(caption, 47);
        layout->addWidget(value, 53);
        panel->hide();
        info->addWidget(panel, 0);
        return panel;
    };
    m_barcodeRow = captionedPanel(QStringLiteral("panCodBarras"), QStringLiteral("lblTituloCodBarras"),
                                  QStringLiteral("Código de barras"), m_lblBarcode, QStringLiteral("lblCodBarras"));
    m_panProdValid = captionedPanel(QStringLiteral("panProdValid"), QStringLiteral("lblValidade"),
                                    QStringLiteral("Validade do item:"), m_lblValidProd, QStringLiteral("lblValidProd"));
    QFont bold = m_lblValidProd->font();
    bold.setBold(true);
    m_lblValidProd->setFont(bold);

    // The tier strip "Desconto Progressivo": its caption, then the tiers' grid.
    m_stripPanel = new QWidget(m_panInfoProd);
    m_stripPanel->setObjectName(QStringLiteral("grdpnlprogressgrdpnlprogr1"));
    auto* sp = new QHBoxLayout(m_stripPanel);
    sp->setContentsMargins(0, 0, 0, 0);
    sp->setSpacing(0);
    QLabel* caption = detailLabel(QStringLiteral("lblprogress"), m_stripPanel);
    caption->setText(QStringLiteral("Desconto Progressivo"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    caption->setFixedWidth(85);
    caption->setAutoFillBackground(true);
    QPalette cp = caption->palette();
    cp.setColor(QPalette::Window, ProductGridModel::Light3D);
    cp.setColor(QPalette::WindowText, Qt::black);
    caption->setPalette(cp);
    m_strip = new QTableWidget(pricing::tierStripRowCount(d), 1, m_stripPanel);
    m_strip->setObjectName(QStringLiteral("RxDrwGrd1"));
    m_strip->horizontalHeader()->hide();
    m_strip->verticalHeader()->hide();
    m_strip->horizontalHeader()->setMinimumSectionSize(10);
    m_strip->verticalHeader()->setMinimumSectionSize(10);
    m_strip->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_strip->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_strip->setFocusPolicy(Qt::NoFocus);
    m_strip->setSelectionMode(QAbstractItemView::NoSelection);
    sp->addWidget(caption);
    sp->addWidget(m_strip, 0, Qt::AlignTop);
    m_stripPanel->hide();
    info->addWidget(m_stripPanel, 0);
    m_panInfoProd->installEventFilter(this);

    m_pinsereProd->layout()->addWidget(m_panInfoProd);
}

void TFrmPedidos::productSelectionMoved()
{
    runGuarded([this] {
        if (const auto detail = m_selected->selectionMoved(false))
            showProductDetail(*detail);
    });
}

void TFrmPedidos::showProductDetail(const pricing::ProductDetail& detail)
{
    if (!m_detail)
        m_detail = std::make_unique<pricing::ProductDetail>();
    *m_detail = detail;
    const core::TDiretivas& d = m_session->directives();
    m_lblprinc2->setText(detail.activeIngredient);
    m_lblReferencia->setText(detail.reference);
    if (pricing::isSOrO(d.EXIBE_EAN13)) {
        m_lblBarcode->setText(detail.barcode);
        m_barcodeRow->setVisible(!detail.barcode.trimmed().isEmpty());
    }
    m_lblValidProd->setText(detail.validity);
    QPalette vp = m_lblValidProd->palette();
    vp.setColor(QPalette::WindowText, detail.validityExpired ? Qt::red : Qt::black);
    m_lblValidProd->setPalette(vp);
    m_panProdValid->setVisible(detail.validityShown);
    fitDetailPanels();
    if (d.TIPO_UNID_PROD == u"M")
        m_gridProdutos->setEditTriggers(detail.quantityEditable
                                            ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                            : QAbstractItemView::NoEditTriggers);
    paintTierStrip();
}

void TFrmPedidos::paintTierStrip(std::optional<int> typed)
{
    const pricing::TierStrip* strip = m_detail ? &m_detail->strip : nullptr;
    if (!strip || !strip->visible()) {
        m_stripPanel->hide();
        return;
    }
    const ProductRow* row = m_productSearch->store().currentRow();
    const int quantity = typed ? *typed : row ? row->QTDE : 0;
    m_strip->setColumnCount(int(strip->columns.size()) + 1);
    // The strip's narrow type at the size the window's type was scaled to for the screen (never
    // below 8 points), and every cell read whole: the labels' column at least 65 pixels, a tier's
    // at least 40, each as wide as its widest text, and the rows as high as the type.
    QFont type(QStringLiteral("Arial Narrow"));
    type.setPointSizeF(std::max(8.0, font().pointSizeF()));
    if (m_strip->font() != type)
        m_strip->setFont(type);
    const QFontMetrics metrics(m_strip->font());
    const int rowHeight = std::max(15, metrics.height() + 2);
    for (int r = 0; r < m_strip->rowCount(); ++r)
        m_strip->setRowHeight(r, rowHeight);
    int stripWidth = 0;
    for (int c = 0; c < m_strip->columnCount(); ++c) {
        int width = c == 0 ? 65 : 40;
        for (int r = 0; r < m_strip->rowCount(); ++r) {
            const QString text = c == 0 ? strip->labels.value(r) : strip->columns[std::size_t(c - 1)].cells.value(r);
            width = std::max(width, metrics.horizontalAdvance(text) + 10);
        }
        m_strip->setColumnWidth(c, width);
        stripWidth += width;
    }
    const int frame = 2 * m_strip->frameWidth();
    m_strip->setFixedSize(stripWidth + frame, rowHeight * m_strip->rowCount() + frame);
    for (int r = 0; r < m_strip->rowCount(); ++r) {
        for (int c = 0; c < m_strip->columnCount(); ++c) {
            const QString text = c == 0 ? strip->labels.value(r) : strip->columns[std::size_t(c - 1)].cells.value(r);
            auto* item = m_strip->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_strip->setItem(r, c, item);
            }
            item->setText(text);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            switch (pricing::stripCellStyle(*strip, c, r, quantity)) {
            case pricing::StripCellStyle::Label:
                item->setBackground(ProductGridModel::Light3D);
                item->setForeground(Qt::black);
                break;
            case pricing::StripCellStyle::Value:
                item->setBackground(ProductGridModel::InfoBk);
                item->setForeground(Qt::black);
                break;
            case pricing::StripCellStyle::Reached:
                item->setBackground(Qt::yellow);
                item->setForeground(Qt::red);
                break;
            }
        }
    }
    m_stripPanel->show();
    fitDetailPanels();
}

void TFrmPedidos::fitDetailPanels()
{
    // The barcode row takes 13 % of the panel's width and the validity panel as much; with the
    // barcode row shown the detail rows fill what is left, otherwise they take their share.
    const int share = m_panInfoProd->width() * 13 / 100;
    m_barcodeRow->setFixedWidth(share);
    m_panProdValid->setFixedWidth(share);
    QWidget* princRef = m_panInfoProd->findChild<QWidget*>(QStringLiteral("panPrincRef"));
    const double factor = m_detail ? m_detail->princRefWidthFactor : 0.86;
    princRef->setMaximumWidth(m_barcodeRow->isVisibleTo(m_panInfoProd) ? QWIDGETSIZE_MAX
                                                                         : int(m_panInfoProd->width() * factor));
    // The panel is as high as the strip it shows.
    m_panInfoProd->setMinimumHeight(m_stripPanel->isVisibleTo(m_panInfoProd) ? m_strip->height() : 0);
}

void TFrmPedidos::productQuantityTyped(int row)
{
    ProductRowStore& store = m_productSearch->store();
    if (row < 0 || row >= store.count())
        return;
    if (row != store.current())
        store.moveTo(row);
    ProductRow& product = store.row(row);
    // The tier the typed quantity reaches gives the row its discount, unit value and ST.
    pricing::priceForQuantity(product, m_session->directives(), m_session->BranchUsesST);
    store.rowChanged(row);
    m_typedPending = true;
    m_selected->quantityChanged();
    paintTierStrip();
}

void TFrmPedidos::productQuantityTyping(int row, const QString& text)
{
    ProductRowStore& store = m_productSearch->store();
    // Only a product with tiers shown changes with the quantity typed.
    if (row < 0 || row >= store.count() || row != store.current() || !m_stripPanel->isVisible())
        return;
    ProductRow& product = store.row(row);
    pricing::applyTypedQuantity(product, text, m_session->directives(), m_session->BranchUsesST);
    pricing::calculateProductRow(product, m_session->directives(), m_session->BranchUsesST);
    store.rowChanged(row);
    bool number = false;
    const int quantity = text.trimmed().toInt(&number);
    paintTierStrip(number ? quantity : 0);
}

// --- quantity rules ----------------------------------------------------------------------------------------

void TFrmPedidos::presentRefusal(const pricing::InvalidQuantity& refusal)
{
    // One dialog at a time, and never from inside painting or a selection change: it opens once
    // the event that caused the refusal is over.
    if (m_refusalShowing)
        return;
    m_refusalShowing = true;
    ++m_refusalCount;
    QTimer::singleShot(0, this, [this, refusal] {
        QWidget* focus = focusWidget();
        m_refusalFrom = nullptr;
        for (QWidget* grid : {static_cast<QWidget*>(m_gridProdutos), static_cast<QWidget*>(m_gridItens)})
            if (grid && focus && (focus == grid || grid->isAncestorOf(focus)))
                m_refusalFrom = grid;
        pricing::InvalidQuantityDialog::present(refusal, this);
        m_refusalShowing = false;
        m_refusalFrom = nullptr;
    });
}

bool TFrmPedidos::CheckQuantityRules()
{
    // The item list's current item, as the grid shows it (with its pending edit, else as stored).
    if (!m_itemList)
        return true;
    if (!m_itemList->editing())
        m_itemList->refresh();
    if (m_itemList->isEmpty() || m_itemList->checkQuantityRules(true))
        return true;
    // A refused quantity brings the item back as it is stored.
    m_itemList->cancel();
    return false;
}

// --- totals ------------------------------------------------------------------------------------------------

void TFrmPedidos::RecalcTotals()
{
    // While the commit's loop writes items the totals wait for its end.
    if (!m_pricing || !m_session->ItemsCommitIdle || m_session->orderKey().isEmpty())
        return;
    const pricing::OrderPricing::Footer footer = m_pricing->recalcTotals();
    m_lblQtde->setText(footer.labels.quantities);
    if (footer.grid) {
        showLineTotalsGrid(*footer.grid);
    } else {
        if (m_lineTotals)
            m_lineTotals->hide();
        m_lblMinimo->show();
        m_lblTotal->show();
        m_lblMinimo->setText(footer.labels.minimum);
        m_lblTotal->setText(footer.labels.total);
        if (!footer.labels.totalST.isEmpty()) {
            m_lblTotalST->show();
            m_lblTotalST->setText(footer.labels.totalST);
        }
        QFont font = m_lblTotal->font();
        font.setBold(footer.labels.totalBold);
        m_lblTotal->setFont(font);
        QPalette palette = m_lblTotal->palette();
        palette.setColor(QPalette::WindowText, footerColour(footer.labels.totalColour));
        m_lblTotal->setPalette(palette);
    }
    if (m_session->hasItems())
        m_gridItens->setEnabled(true);
    if (footer.refreshInstallments && !m_linkParcelas)
        LoadInstallments(false);
    fillDatesList();
}

void TFrmPedidos::showLineTotalsGrid(const pricing::LineTotalsGrid& grid)
{
    QWidget* panel = m_lblMinimo->parentWidget();
    if (!m_lineTotals) {
        m_lineTotals = new QTableWidget(panel);
        m_lineTotals->setObjectName(QStringLiteral("grdTotaisLinha"));
        m_lineTotals->horizontalHeader()->hide();
        m_lineTotals->verticalHeader()->hide();
        m_lineTotals->setFocusPolicy(Qt::NoFocus);
        m_lineTotals->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_lineTotals->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_lineTotals->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_lineTotals->setSelectionMode(QAbstractItemView::NoSelection);
        m_lineTotals->setFrameShape(QFrame::NoFrame);
        panel->layout()->addWidget(m_lineTotals);
    }
    for (QLabel* l : {m_lblMinimo, m_lblTotal, m_lblTotalST})
        l->hide();
    m_lineTotals->clear();
    m_lineTotals->setRowCount(grid.rowCount);
    m_lineTotals->setColumnCount(int(grid.columns.size()));
    const bool lightFooter = pricing::isSOrO(m_session->directives().FONTE_CLARA_RODAPE);
    for (int c = 0; c < int(grid.columns.size()); ++c) {
        for (int r = 0; r < grid.rowCount; ++r) {
            auto* item = new QTableWidgetItem(grid.cell(c, r));
            QFont font = item->font();
            font.setBold(c == 0 || grid.highlighted(c, r));
            item->setFont(font);
            if (grid.highlighted(c, r)) {
                item->setBackground(Qt::yellow);
                item->setForeground(Qt::red);
            } else if (c > 0) {
                item->setBackground(ProductGridModel::InfoBk);
                item->setForeground(Qt::black);
            } else {
                item->setForeground(lightFooter ? Qt::white : Qt::black);
            }
            m_lineTotals->setItem(r, c, item);
        }
    }
    m_lineTotals->resizeColumnsToContents();
    m_lineTotals->show();
}

// --- commit of typed quantities ----------------------------------------------------------------------------

void TFrmPedidos::stampChange(const QDateTime& stamp)
{
    m_lblDtAltPed->setText(m_datePrefixes.value(2) + platform::os::Formats::dateTime(stamp));
    fillDatesList();
}

void TFrmPedidos::EdConsultaEnter()
{
    runCommit(true);
}

void TFrmPedidos::repriceItems()
{
    runGuarded([&] {
        OrderSession& s = *m_session;
        // Quantities typed and not yet items are written first, so that emptying the product
        // list loses none; the header change still counts for the repricing.
        const bool headerChanged = s.HeaderChanged;
        if (m_typedPending)
            runCommit(false);
        s.HeaderChanged = headerChanged;
        // A header that stopped that commit was reported there; the list keeps what was typed
        // (reading the order's products into it would throw the typed quantities away).
        if (m_typedPending)
            return;
        m_productWidgets->closeProductPanelAtOnce();
        if (!s.hasItems())
            return;
        // The order's own products, priced for the new header, with their quantities: the
        // commit writes every one of them again.
        QueryProducts& query = m_productSearch->query();
        if (m_productSearch->header)
            query.setHeader(m_productSearch->header());
        query.run(SearchKind::OrderItems, QString());
        // Listed with the quantities the order holds, they are written again all the same.
        s.HeaderChanged = true;
        runCommit(false);
    });
}

void TFrmPedidos::runCommit(bool promotions)
{
    runGuarded([&] {
        OrderSession& s = *m_session;
        // A header that misses something is reported (and focused); nothing is written.
        if (ValidateHeader(s.HeaderCheckOn))
            return;
        // A quantity being edited in the items grid is written first.
        if (m_itemList->editing())
            m_itemList->post();
        m_typedPending = false;
        s.rewriteHeaderForCommit();
        refreshHeader();
        items::CommitOutcome out;
        {
            CommitBusy busy(s);
            items::ItemCommit commit(s, m_cipher);
            out = commit.commit(items::typedLines(m_productSearch->store()), s.KitsJustBought);
        }
        s.KitsJustBought = false;
        if (out.ok())
            m_productSearch->store().markOrdered();
        if (out.stamp.isValid())
            stampChange(out.stamp);
        // What was written before an error stays written: the items and the footer show it.
        s.items().reopen(s.orderKey());
        // An order that had no items when the window opened has its first ones now, priced for the
        // header's term: leaving the term lookup on that same term must reprice nothing.
        if (s.PreviousTerm == 0 && s.hasItems())
            s.PreviousTerm = s.rowValue(HeaderRow::Term).value_or(0);
        RecalcTotals();
        if (s.directives().TIPO_PROGR == u"F")
            m_pricing->tiers().resetCache();
        refreshHeader();
        if (!out.ok()) {
            platform::ui::error(out.error);
            return;
        }
        if (promotions)
            showFeaturedPromotions();
    });
}

void TFrmPedidos::showFeaturedPromotions()
{
    // Once per window (and again after a change of condition): the promotions open in the product
    // list. They come after the typed quantities were written, as they replace the list.
    OrderSession& s = *m_session;
    if (!s.PromoCheckPending)
        return;
    s.PromoCheckPending = false;
    ShowWaitBox(false, true, QStringLiteral("Verificando promoções em destaque."));
    struct WaitOff
    {
        TFrmPedidos* window;
        ~WaitOff() { window->ShowWaitBox(true, false, {}); }
    } waitOff{this};
    QueryProducts& query = m_productSearch->query();
    if (m_productSearch->header)
        query.setHeader(m_productSearch->header());
    query.run(s.directives().CARREGA_PROD_PROMO == u"A" ? SearchKind::Promotion : SearchKind::FeaturedPromotion,
              QStringLiteral("###"));
    ProductSearchWidgets& view = *m_productWidgets;
    if (m_productSearch->store().isEmpty()) {
        view.setProductGridEnabled(false);
        view.closeProductPanelAtOnce();
        view.setSearchText(QString());
        return;
    }
    view.showProductPanel();
    view.setProductGridEnabled(true);
    view.focusProductGrid();
    m_productSearch->store().enterFirstRow();
    ProductGridModel& model = view.model();
    if (m_gridProdutos->isVisible() && m_gridProdutos->isEnabled())
        m_gridProdutos->setCurrentIndex(model.index(0, model.columnOf(QStringLiteral("QTDE"))));
}

} // namespace orders
