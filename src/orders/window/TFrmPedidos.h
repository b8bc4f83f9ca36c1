#pragma once

#include "orders/OrderSession.h"
#include "orders/OrderWindowSetup.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QDateTime;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QTableWidget;
class QTextBrowser;
class QUrl;
class QStandardItemModel;

namespace core {
class PriceCipher;
}

namespace platform::db {
class Connection;
class Transaction;
}

namespace orders::items {
class ItemList;
}

namespace orders::pricing {
class OrderPricing;
class SelectedProduct;
struct InvalidQuantity;
struct ProductDetail;
struct LineTotalsGrid;
}

namespace orders::kits {
class TFrmListKits;
}

namespace orders {

class HeaderLookup;
class ItemsGridWidgets;
class ProductFilterPanel;
class ProductSearch;
class ProductSearchWidgets;
class TfrmMascaraTransp;
class Tfrmobservacao;

// The order entry window: one order, new or stored, keyed in one modal window. Its rules live
// in the OrderSession it owns; the window shows the session and turns the user's keys, picks
// and focus moves into its calls. The product search (PinsereProd, dbGridProdutos), the items
// grid (dbGridItens) and the totals footer (panMinimoTotal) are places later parts fill.
//
// One file per concern: TFrmPedidos.cpp (opening, closing, wait box, keys), TFrmPedidosLayout
// (controls, set-up by the directives, screen texts), TFrmPedidosHeader (the lookups; term
// promotions, applied at the term's close-up when RECALCULA_PRECO_PRAZO is "S" and again after
// every repricing of the items, so the promotion stays on top; the Kits button, which sets
// KitsJustBought for the commit that follows), TFrmPedidosFooter, TFrmPedidosProducts (the
// product search), TFrmPedidosItems (the items grid over ItemList, which commits what the
// product list holds before it takes the focus), TFrmPedidosSheet (Ctrl+I) and
// TFrmPedidosPricing: RecalcTotals through OrderPricing, the product list's rows through
// SelectedProduct (detail panel, tier strip, quantity rules with one InvalidQuantityDialog at a
// time, never from painting), and the commit of typed quantities (ItemCommit) with the header
// rewrite, the change stamp, the featured promotions after it and the repricing of the items
// when the term changes (OrderSession::Hooks::repriceItems).
class TFrmPedidos : public QDialog
{
    Q_OBJECT
public:
    TFrmPedidos(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& directives,
                QWidget* parent = nullptr);
    ~TFrmPedidos() override;

    // Opens order `number` (-1: a new one) modally, as the main window's "Criar Pedido" and the
    // order manager's edit do. The window is gone when it returns; true when "Exportar" closed
    // it (the order manager opens then). `cameFrom`: the window the order was opened from when it is
    // not the main window (the order manager's "Editar Pedido"); the user is back there when the
    // order window closes.
    static bool ShowOrder(platform::db::Connection& db, platform::db::Transaction& sessao,
                          const core::TDiretivas& directives, int number, QWidget* mainWindow = nullptr,
                          const core::PriceCipher* cipher = nullptr, QWidget* cameFrom = nullptr);
    // The price cipher the items' prices are enciphered with (none: plain prices only).
    void setPriceCipher(const core::PriceCipher* cipher) { m_cipher = cipher; }
    // `EdConsultaEnter`: the quantities typed in the product list become the order's items.
    void EdConsultaEnter();
    // The open instance, for the dialogs of the orders (none while no order is open).
    static TFrmPedidos* instance();
    // The session ends (SIGTERM, logout) with the order open: what the user typed and the order
    // has not taken yet (a quantity in the product list, its cell still open, or one being edited
    // in the items grid) is committed as the search box taking the focus back commits it, when
    // the header allows; then the window closes. Nobody is there any more to type it again.
    void closeAsTheSessionEnds();

    // Runs the show steps for `number`; false when the window must close again.
    bool openOrder(int number);
    // `FormActivate`: the user is back on the window, a dialog over it having closed. The focus
    // goes to "Consulta" on an order without items, to the search box on one with items (the
    // customer lookup first, without its exit), so that what the user types next lands there.
    // Two dialogs return elsewhere: the documents alert of the opening (where the show steps
    // put the focus) and "Quantidade inválida!" (the grid the quantity was typed in).
    void FormActivate();
    // Where the show steps leave the focus: the customer lookup, or the search box once the
    // order has items.
    void focusAsOpened();
    OrderSession& session() { return *m_session; }
    // The product search (search box, filter radios, product panel and grid).
    ProductSearch& productSearch() { return *m_productSearch; }
    ProductSearchWidgets& productWidgets() { return *m_productWidgets; }

    // The header check before a search or commit: true when something is missing (reported,
    // and the focus on it).
    bool ValidateHeader(bool active);
    void ShowWaitBox(bool hide, bool flush, const QString& text);
    void RecalcTotals();
    void LoadInstallments(bool perLine);
    // The quantity rules of the order's current item ("Sair" and "Exportar"): false when the
    // quantity was refused (and the user told).
    bool CheckQuantityRules();
    pricing::OrderPricing& pricing() { return *m_pricing; }
    pricing::SelectedProduct& selectedProduct() { return *m_selected; }
    // How many "Quantidade inválida!" dialogs were shown (one per refusal).
    int refusalCount() const { return m_refusalCount; }

    HeaderLookup* lookup(HeaderRow row) const;
    QPushButton* rowButton(HeaderRow row) const;
    QLineEdit* EdConsulta() const { return m_edConsulta; }
    QWidget* PinsereProd() const { return m_pinsereProd; }
    QTableView* dbGridProdutos() const { return m_gridProdutos; }
    QTableView* dbGridItens() const { return m_gridItens; }
    QLabel* label(const QString& name) const;
    QListWidget* lstpz() const { return m_lstpz; }
    QListWidget* DatesList() const { return m_datesList; }
    TfrmMascaraTransp* mask() const { return m_mask; }
    QFrame* waitBox() const { return m_waitBox; }
    QPushButton* btnKits() const { return m_btnKits; }
    // The items grid (dbGridItens) over the order's item list.
    ItemsGridWidgets& itemsGrid() { return *m_itemsGrid; }
    items::ItemList& itemList() { return *m_itemList; }
    // How many times leaving a header lookup ran its exit (for the focus tests).
    int exitCount() const { return m_exitCount; }

    // The "Kits" button: the header check, whether a kit is on offer, then the kit dialog over
    // the dimming mask and the commit that takes the kit items in. exec stands in for showing the
    // dialog modally (tests answer it).
    void KitsButtonClick(const std::function<int(kits::TFrmListKits&)>& exec = {});
    // The term's promotional prices for the order's items (the term lookup's close-up when
    // RECALCULA_PRECO_PRAZO is "S").
    void ApplyTermPromoPrices(int term);

    // F8: the remarks dialog; exec stands in for showing it modally (tests answer it).
    void ShowRemarks(const std::function<int(Tfrmobservacao&)>& exec = {});

    // Ctrl+I: items from a spreadsheet the user picks (the header check, then the file dialog).
    void ImportItemsFromSpreadsheet();
    // The import of a chosen file, and what it shows and opens outside the window: the result
    // dialog and the log's folder or file (tests stand in for them).
    void importSpreadsheet(const QString& file);
    struct SheetImportOutside
    {
        std::function<int(const QString& message, const QString& caption, bool warning, bool withChoices)> resultDialog;
        std::function<bool(const QUrl& url)> openUrl;
    };
    SheetImportOutside& sheetImportOutside() { return m_sheetImportOutside; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void wireSheetImport();
    void buildWindow();
    void buildHeaderRow(HeaderRow row, const QString& button, QWidget* parent);
    void applySetup();
    void applyScreenTexts();
    void focusChanged(QWidget* old, QWidget* now);
    void lookupExit(HeaderRow row);
    void lookupEnter(HeaderRow row);
    void chooseRow(HeaderRow row, int key);
    void rowButtonClicked(HeaderRow row);
    void focusRow(HeaderRow row);
    void refreshHeader();
    void refreshLookup(HeaderRow row);
    void refreshFooter();
    void fillDatesList();
    void showCustomerSearch();
    void showDocumentsAlert();
    void exportClicked();
    void leaveClicked();
    void runGuarded(const std::function<void()>& work);
    void wireProductSearch();
    void wireTermPromotions();
    void wireItemsGrid();
    void releaseItemsGrid();
    // The product list's typed quantities become items (before the items grid works on them).
    void commitTypedQuantities();

    // Pricing: footer totals, the selected product's detail, quantity rules and tiers.
    void wirePricing();
    void buildProductDetail();
    void productSelectionMoved();
    void productQuantityTyped(int row);
    // A key released in the quantity cell of `row`: the row priced and its tier shown for `text`.
    void productQuantityTyping(int row, const QString& text);
    void showProductDetail(const pricing::ProductDetail& detail);
    // `typed`: the quantity being typed, whose tier is highlighted (else the row's own).
    void paintTierStrip(std::optional<int> typed = std::nullopt);
    // The widths of the detail panels under the product grid, and the height the strip needs.
    void fitDetailPanels();
    void showLineTotalsGrid(const pricing::LineTotalsGrid& grid);
    void presentRefusal(const pricing::InvalidQuantity& refusal);
    void stampChange(const QDateTime& stamp);
    void showFeaturedPromotions();
    void runCommit(bool promotions);
    void repriceItems();

    std::unique_ptr<OrderSession> m_session;
    std::unique_ptr<ProductSearch> m_productSearch;
    std::unique_ptr<ProductSearchWidgets> m_productWidgets;
    const core::PriceCipher* m_cipher = nullptr;
    ProductFilterPanel* m_filterRadios = nullptr;
    LabelPrefixes m_prefixes;
    QStringList m_datePrefixes;
    bool m_closed = false;
    bool m_shown = false;
    bool m_inExit = false;
    bool m_activating = false; // the activation moves the focus: no lookup's exit or entry runs
    bool m_opening = false;    // the documents alert of the window's opening is up
    int m_exitCount = 0;
    QPointer<QWidget> m_lastFocus;
    QString m_ownHint; // the window's own hint, shown while the window's hints are on

    QFrame* m_panelTopo = nullptr;
    QWidget* m_panParametros = nullptr;
    QTextBrowser* m_htmlWebLogo = nullptr;
    HeaderLookup* m_lookups[5] = {};
    QPushButton* m_buttons[5] = {};
    QPushButton* m_btnConsulta = nullptr;
    QLineEdit* m_edConsulta = nullptr;
    QPushButton* m_btnFiltro = nullptr;
    QPushButton* m_btnKits = nullptr;
    QPushButton* m_btnExportar = nullptr;
    QPushButton* m_btnSair = nullptr;
    QWidget* m_pinsereProd = nullptr;
    QTableView* m_gridProdutos = nullptr;
    QStandardItemModel* m_produtosModel = nullptr;
    QLabel* m_panNrPedido = nullptr;
    QTableView* m_gridItens = nullptr;
    QStandardItemModel* m_itensModel = nullptr;
    QFrame* m_panRodape = nullptr;
    QLabel* m_lblMinimo = nullptr;
    QLabel* m_lblTotal = nullptr;
    QLabel* m_lblTotalST = nullptr;
    QLabel* m_lblLimite = nullptr;
    QLabel* m_lblSaldo = nullptr;
    QWidget* m_panLimiteSaldo = nullptr;
    QGroupBox* m_gbxParcelas = nullptr;
    QListWidget* m_lstpz = nullptr;
    QLabel* m_linkParcelas = nullptr;
    QWidget* m_panDocCli = nullptr;
    QTableWidget* m_docGrid = nullptr;
    QListWidget* m_datesList = nullptr;
    TfrmMascaraTransp* m_mask = nullptr;
    QFrame* m_waitBox = nullptr;
    items::ItemList* m_itemList = nullptr;
    ItemsGridWidgets* m_itemsGrid = nullptr;

    // Pricing.
    std::unique_ptr<pricing::OrderPricing> m_pricing;
    std::unique_ptr<pricing::SelectedProduct> m_selected;
    std::unique_ptr<pricing::ProductDetail> m_detail;
    bool m_refusalShowing = false;
    // The grid a refused quantity was typed in: the user goes on there once the refusal closes.
    QPointer<QWidget> m_refusalFrom;
    SheetImportOutside m_sheetImportOutside;
    bool m_sheetImportRunning = false; // the window's events go on while the reader reads
    bool m_typedPending = false; // quantities typed in the product list and not committed yet
    int m_refusalCount = 0;
    QWidget* m_panInfoProd = nullptr;
    QLabel* m_lblprinc2 = nullptr;
    QLabel* m_lblReferencia = nullptr;
    QWidget* m_stripPanel = nullptr;
    QTableWidget* m_strip = nullptr;
    QWidget* m_panProdValid = nullptr;
    QLabel* m_lblValidProd = nullptr;
    QLabel* m_lblBarcode = nullptr;
    QFrame* m_barcodeRow = nullptr;
    QLabel* m_lblQtde = nullptr;
    QLabel* m_lblDtCarga = nullptr;
    QLabel* m_lblDtIniPed = nullptr;
    QLabel* m_lblDtAltPed = nullptr;
    QTableWidget* m_lineTotals = nullptr;
};

} // namespace orders
