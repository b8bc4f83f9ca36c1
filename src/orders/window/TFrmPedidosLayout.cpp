// The order window's controls: built, set up by the directives and titled by the screen texts.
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
#include "platform/ui/qt/HintStyles.h"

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

using window_parts::indexOf;
using window_parts::isSOrO;
using window_parts::plainLabel;

namespace {

// A broken paramTessora.ini is reported once (until the file changes), not at every order.
QString& reportedScreenTextFile()
{
    // Holds the stamp of the last screen-text file that was reported. As a function-local static
    // it lives across every order window and is shared by all of them.
    static QString reported;
    return reported;
}

} // namespace

// --- building -------------------------------------------------------------------------------------------

void TFrmPedidos::buildHeaderRow(HeaderRow row, const QString& button, QWidget* parent)
{
    // Parallel tables indexed by indexOf(row), which is the row's enum value, so their entries
    // must follow the enum's order. Term and Term2 share a panel name, but Term2 never reaches the
    // panel step.
    static const char* const panels[] = {"pnlInfoCliente", "pnlInfoFilial", "pnlInfoFaturamento", "pnlInfoPrazo", "pnlInfoPrazo"};
    static const char* const buttons[] = {"btnClickCli", "btnClickFil", "btnClickFat", "btnClickPz", "btnClickPz2"};
    static const char* const lookups[] = {"JvDBLCCLIENTE", "JvDBLCEMPRESA", "JvDBLCCONDICAO", "JvDBLcPrazo", "JvDBLcPrazo2"};
    const int i = indexOf(row);
    // Every row gets a lookup, including Term2. The parent owns it, and m_lookups only keeps the
    // pointer.
    auto* lookup = new HeaderLookup(row, parent);
    lookup->setObjectName(QLatin1String(lookups[i]));
    lookup->setToolTip(OrderSession::rowHint(row));
    // The lookup's events reach the window's eventFilter before the lookup sees them.
    lookup->installEventFilter(this);
    // The row is captured by value, so each lookup's chosen key goes to chooseRow for its own row.
    connect(lookup, &HeaderLookup::chosen, this, [this, row](int key) { chooseRow(row, key); });
    m_lookups[i] = lookup;
    // For Term2 the parent is the Term row's line widget, whose layout is a QHBoxLayout. The
    // second lookup therefore sits beside the first, with no button and no panel of its own.
    if (row == HeaderRow::Term2) {
        // The second term shares the term row, on its right half.
        parent->layout()->addWidget(lookup);
        return;
    }
    auto* line = new QWidget(parent);
    line->setObjectName(QLatin1String(panels[i]));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    // The row button never takes focus, so Tab moves only between lookups. With autoDefault off,
    // Enter elsewhere in the window does not click it.
    auto* push = new QPushButton(button, line);
    push->setObjectName(QLatin1String(buttons[i]));
    push->setAutoDefault(false);
    push->setFocusPolicy(Qt::NoFocus);
    push->setMinimumWidth(95);
    connect(push, &QPushButton::clicked, this, [this, row] { rowButtonClicked(row); });
    m_buttons[i] = push;
    layout->addWidget(push);
    // Stretch 1 gives the lookup all the width the button leaves.
    layout->addWidget(lookup, 1);
    if (row == HeaderRow::Customer)
        line->setToolTip(QStringLiteral("Pesquisar clientes  (Ctrl + F)"));
    // Precondition: the parent's layout must be a QVBoxLayout. Any other layout makes the cast
    // yield null.
    qobject_cast<QVBoxLayout*>(parent->layout())->addWidget(line);
    // Building Term clears the Term2 slot. Term must therefore be built before Term2, and when
    // two-term mode is off the slot holds null rather than an older pointer.
    if (row == HeaderRow::Term) {
        // The second term lookup, when it exists, joins this row.
        m_lookups[indexOf(HeaderRow::Term2)] = nullptr;
        line->setProperty("termRow", true);
    }
}

// The page is three stacked parts: the top frame (header rows, logo, search bar), the middle
// (product panel over the items basket) and the footer.
void TFrmPedidos::buildWindow()
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(2, 2, 2, 2);
    page->setSpacing(2);

    m_panelTopo = new QFrame(this);
    m_panelTopo->setObjectName(QStringLiteral("PANELTOPO"));
    auto* topo = new QVBoxLayout(m_panelTopo);
    topo->setContentsMargins(0, 0, 0, 0);
    auto* cabecalho = new QWidget(m_panelTopo);
    cabecalho->setObjectName(QStringLiteral("panCabecalho"));
    auto* cab = new QHBoxLayout(cabecalho);
    cab->setContentsMargins(0, 0, 0, 0);
    m_panParametros = new QWidget(cabecalho);
    m_panParametros->setObjectName(QStringLiteral("panParametros"));
    new QVBoxLayout(m_panParametros);
    m_panParametros->layout()->setContentsMargins(2, 2, 2, 2);
    // The order matters. Term is built before Term2, because Term's build resets the Term2 slot.
    buildHeaderRow(HeaderRow::Customer, QStringLiteral("&Cliente"), m_panParametros);
    buildHeaderRow(HeaderRow::Branch, QStringLiteral("F&atura em"), m_panParametros);
    buildHeaderRow(HeaderRow::Condition, QStringLiteral("&Faturamento"), m_panParametros);
    buildHeaderRow(HeaderRow::Term, QStringLiteral("&Prazo"), m_panParametros);
    if (m_session->twoTermMode()) {
        // The Term lookup's parent is the line widget that buildHeaderRow made for the Term row.
        QWidget* termRow = m_lookups[indexOf(HeaderRow::Term)]->parentWidget();
        buildHeaderRow(HeaderRow::Term2, QString(), termRow);
        termRow->installEventFilter(this);
    }
    m_htmlWebLogo = new QTextBrowser(cabecalho);
    m_htmlWebLogo->setObjectName(QStringLiteral("htmlWebLogo"));
    m_htmlWebLogo->setFocusPolicy(Qt::NoFocus);
    // The logo and the parameter rows share the header width equally (stretch 1 each). The logo is
    // capped at 130 pixels high.
    m_htmlWebLogo->setMaximumHeight(130);
    cab->addWidget(m_panParametros, 1);
    cab->addWidget(m_htmlWebLogo, 1);
    topo->addWidget(cabecalho);

    auto* filtros = new QWidget(m_panelTopo);
    filtros->setObjectName(QStringLiteral("panGeralFiltros"));
    auto* fil = new QHBoxLayout(filtros);
    fil->setContentsMargins(2, 0, 2, 0);
    m_btnConsulta = new QPushButton(QStringLiteral("Consulta"), filtros);
    m_btnConsulta->setObjectName(QStringLiteral("btnConsulta"));
    m_edConsulta = new QLineEdit(filtros);
    m_edConsulta->setObjectName(QStringLiteral("EdConsulta"));
    m_edConsulta->installEventFilter(this);
    m_btnFiltro = new QPushButton(QStringLiteral("Produto s/ estoque"), filtros);
    m_btnFiltro->setObjectName(QStringLiteral("btnFiltro"));
    m_btnFiltro->setToolTip(QStringLiteral("Ocultar"));
    // The search kinds and the Kits button of the product search go here.
    auto* kinds = new QWidget(filtros);
    kinds->setObjectName(QStringLiteral("panTiposBusca"));
    new QHBoxLayout(kinds);
    kinds->layout()->setContentsMargins(0, 0, 0, 0);
    m_btnKits = new QPushButton(QStringLiteral("Kits"), kinds);
    m_btnKits->setObjectName(QStringLiteral("btnKits"));
    // Kits shows only where the USA_KIT directive passes isSOrO.
    m_btnKits->setVisible(isSOrO(m_session->directives().USA_KIT));
    m_btnKits->setFocusPolicy(Qt::NoFocus); // no tab stop, as the search kinds' link
    kinds->layout()->addWidget(m_btnKits);
    m_btnExportar = new QPushButton(QStringLiteral("Exportar"), filtros);
    m_btnExportar->setObjectName(QStringLiteral("cxButton9"));
    m_btnSair = new QPushButton(QStringLiteral("Sair"), filtros);
    m_btnSair->setObjectName(QStringLiteral("cxButton1"));
    // None of the bar's buttons is auto-default, so Enter typed in the search box does not press
    // one.
    for (QPushButton* b : {m_btnConsulta, m_btnFiltro, m_btnKits, m_btnExportar, m_btnSair})
        b->setAutoDefault(false);
    fil->addWidget(m_btnConsulta);
    fil->addWidget(m_edConsulta, 1);
    fil->addWidget(m_btnFiltro);
    fil->addWidget(kinds);
    fil->addStretch();
    fil->addWidget(m_btnExportar);
    fil->addWidget(m_btnSair);
    topo->addWidget(filtros);
    page->addWidget(m_panelTopo);
    // Both clicks run through runGuarded rather than calling their handlers directly.
    connect(m_btnExportar, &QPushButton::clicked, this, [this] { runGuarded([this] { exportClicked(); }); });
    connect(m_btnSair, &QPushButton::clicked, this, [this] { runGuarded([this] { leaveClicked(); }); });

    auto* panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto* middle = new QVBoxLayout(panel2);
    middle->setContentsMargins(0, 0, 0, 0);
    m_pinsereProd = new QWidget(panel2);
    m_pinsereProd->setObjectName(QStringLiteral("PinsereProd"));
    auto* prod = new QVBoxLayout(m_pinsereProd);
    prod->setContentsMargins(0, 0, 0, 0);
    m_gridProdutos = new QTableView(m_pinsereProd);
    m_gridProdutos->setObjectName(QStringLiteral("dbGridProdutos"));
    // The model's parent is the window, not the view, so the model outlives any view that is given
    // another model. releaseItemsGrid relies on this when it puts m_itensModel back on the items
    // grid.
    m_produtosModel = new QStandardItemModel(this);
    m_gridProdutos->setModel(m_produtosModel);
    prod->addWidget(m_gridProdutos);
    // The product panel starts hidden. When shown, it takes 3 parts of the middle's height against
    // the basket's 2, i.e. 3/5 against 2/5.
    m_pinsereProd->hide();
    middle->addWidget(m_pinsereProd, 3);
    auto* cesta = new QWidget(panel2);
    cesta->setObjectName(QStringLiteral("PAINELCESTA"));
    auto* ces = new QVBoxLayout(cesta);
    ces->setContentsMargins(0, 0, 0, 0);
    m_panNrPedido = plainLabel(QStringLiteral("panNrPedido"), cesta);
    m_panNrPedido->setAlignment(Qt::AlignCenter);
    QFont bold = m_panNrPedido->font();
    bold.setBold(true);
    m_panNrPedido->setFont(bold);
    m_gridItens = new QTableView(cesta);
    m_gridItens->setObjectName(QStringLiteral("dbGridItens"));
    m_itensModel = new QStandardItemModel(this);
    m_gridItens->setModel(m_itensModel);
    // The items grid stays disabled until RecalcTotals finds that the session has items.
    m_gridItens->setEnabled(false);
    for (QTableView* grid : {m_gridProdutos, m_gridItens})
        grid->viewport()->installEventFilter(this);
    ces->addWidget(m_panNrPedido);
    ces->addWidget(m_gridItens, 1);
    middle->addWidget(cesta, 2);
    page->addWidget(panel2, 1);

    m_panRodape = new QFrame(this);
    m_panRodape->setObjectName(QStringLiteral("panRodape"));
    m_panRodape->setFrameShape(QFrame::StyledPanel);
    auto* rodape = new QHBoxLayout(m_panRodape);
    rodape->setContentsMargins(4, 2, 4, 2);
    auto* minimoTotal = new QWidget(m_panRodape);
    minimoTotal->setObjectName(QStringLiteral("panMinimoTotal"));
    auto* mt = new QVBoxLayout(minimoTotal);
    mt->setContentsMargins(0, 0, 0, 0);
    m_lblMinimo = plainLabel(QStringLiteral("lblMinimo"), minimoTotal);
    m_lblTotal = plainLabel(QStringLiteral("lblTotal"), minimoTotal);
    m_lblTotalST = plainLabel(QStringLiteral("lblTotalST"), minimoTotal);
    for (QLabel* l : {m_lblMinimo, m_lblTotal, m_lblTotalST})
        mt->addWidget(l);
    rodape->addWidget(minimoTotal, 1);
    m_panLimiteSaldo = new QWidget(m_panRodape);
    m_panLimiteSaldo->setObjectName(QStringLiteral("panLimiteSaldo"));
    auto* ls = new QVBoxLayout(m_panLimiteSaldo);
    ls->setContentsMargins(0, 0, 0, 0);
    m_lblLimite = plainLabel(QStringLiteral("lblLimite"), m_panLimiteSaldo);
    m_lblSaldo = plainLabel(QStringLiteral("lblSaldo"), m_panLimiteSaldo);
    for (QLabel* l : {m_lblLimite, m_lblSaldo}) {
        // The limit and balance lines use a fixed monospaced 7-point type, so their figures line
        // up.
        l->setFont(QFont(QStringLiteral("Consolas"), 7));
        ls->addWidget(l);
    }
    ls->addStretch();
    rodape->addWidget(m_panLimiteSaldo);
    m_gbxParcelas = new QGroupBox(QStringLiteral("Parcelas:"), m_panRodape);
    m_gbxParcelas->setObjectName(QStringLiteral("gbxParcelas"));
    auto* parc = new QVBoxLayout(m_gbxParcelas);
    parc->setContentsMargins(2, 2, 2, 2);
    m_lstpz = new QListWidget(m_gbxParcelas);
    m_lstpz->setObjectName(QStringLiteral("lstpz"));
    m_lstpz->setFont(QFont(QStringLiteral("Consolas")));
    m_lstpz->setFocusPolicy(Qt::NoFocus);
    parc->addWidget(m_lstpz);
    rodape->addWidget(m_gbxParcelas, 1);
    m_panDocCli = new QWidget(m_panRodape);
    m_panDocCli->setObjectName(QStringLiteral("panDocCli"));
    auto* doc = new QVBoxLayout(m_panDocCli);
    doc->setContentsMargins(15, 2, 0, 0);
    QLabel* docTitle = plainLabel(QStringLiteral("lblbTituloDoc"), m_panDocCli);
    docTitle->setText(QStringLiteral("Documentos permitidos até:"));
    docTitle->setFont(QFont(QStringLiteral("Consolas"), 10, QFont::Bold));
    // The documents table starts with no rows and three columns, and its panel stays hidden here.
    m_docGrid = new QTableWidget(0, 3, m_panDocCli);
    m_docGrid->setObjectName(QStringLiteral("gridDocCli"));
    m_docGrid->horizontalHeader()->hide();
    m_docGrid->verticalHeader()->hide();
    m_docGrid->setShowGrid(false);
    m_docGrid->setFocusPolicy(Qt::NoFocus);
    m_docGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_docGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    doc->addWidget(docTitle);
    doc->addWidget(m_docGrid, 1);
    m_panDocCli->hide();
    rodape->addWidget(m_panDocCli, 1);
    auto* datas = new QWidget(m_panRodape);
    datas->setObjectName(QStringLiteral("panInfoDatasPedido"));
    auto* dt = new QVBoxLayout(datas);
    dt->setContentsMargins(0, 0, 0, 0);
    m_datesList = new QListWidget(datas);
    m_datesList->setObjectName(QStringLiteral("DatesList"));
    m_datesList->setFrameShape(QFrame::NoFrame);
    m_datesList->setFocusPolicy(Qt::NoFocus);
    m_datesList->setFont(QFont(QStringLiteral("Consolas"), 8));
    dt->addWidget(m_datesList, 1);
    rodape->addWidget(datas, 1);
    page->addWidget(m_panRodape);

    // All three shortcuts are scoped to this window. F1 runs the help dialog modally, as a stack
    // object that is destroyed when exec returns.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] {
        TfrmAjuda help(this);
        help.exec();
    });
    // F5: the products of the selected product's active ingredient.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, [this] { runGuarded([this] { m_productSearch->activeIngredientSearch(); }); });
    auto* f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
    connect(f8, &QShortcut::activated, this, [this] { runGuarded([this] { ShowRemarks(); }); });
}

// This uses the footer labels and boxes, so buildWindow must have run first.
void TFrmPedidos::applySetup()
{
    const core::TDiretivas& d = m_session->directives();
    m_prefixes = labelPrefixes(d);
    m_lblMinimo->setToolTip(m_prefixes.minimum);
    m_lblTotal->setToolTip(m_prefixes.total);
    m_lblTotalST->setToolTip(m_prefixes.totalST);
    // The ST total is hidden only when both hold: USA_ST fails isSOrO and SEPARA_LINHA is exactly
    // "N".
    if (!isSOrO(d.USA_ST) && d.SEPARA_LINHA == u"N")
        m_lblTotalST->hide();
    m_gbxParcelas->setVisible(d.EXIBE_PARCELAS == u"S");
    // Any value other than "S" clears the limit and balance texts and hides their panel.
    if (d.EXIBE_LIMITE != u"S") {
        m_lblLimite->clear();
        m_lblSaldo->clear();
        m_panLimiteSaldo->hide();
    }
    // The link goes into the dates panel's layout. A non-null m_linkParcelas also keeps
    // RecalcTotals from reloading the footer's installment list.
    if (m_session->twoTermMode() && d.EXIBE_PARCELAS == u"S") {
        // Each product line has its own term: the footer list gives way to a link.
        m_gbxParcelas->hide();
        m_linkParcelas = plainLabel(QStringLiteral("lblVerParcelas"), m_datesList->parentWidget());
        m_linkParcelas->setText(QStringLiteral("Ver parcelas..."));
        m_linkParcelas->setCursor(Qt::PointingHandCursor);
        m_linkParcelas->installEventFilter(this);
        m_datesList->parentWidget()->layout()->addWidget(m_linkParcelas);
    }
    if (isSOrO(d.FONTE_CLARA_RODAPE)) {
        // A dark footer colour: its texts in white (the total keeps its colour).
        for (QWidget* w : std::initializer_list<QWidget*>{m_lstpz, m_datesList, m_lblMinimo, m_lblTotalST, m_lblLimite,
                                                          m_lblSaldo, m_panDocCli}) {
            QPalette palette = w->palette();
            palette.setColor(QPalette::WindowText, Qt::white);
            palette.setColor(QPalette::Text, Qt::white);
            // The lists take the footer's colour, so that the white text shows.
            palette.setColor(QPalette::Base, core::toQColor(core::colorFromText(d.COR_TELA_DIGITACAO)));
            w->setPalette(palette);
        }
        // The group box title turns white only when the box is shown at all.
        if (d.EXIBE_PARCELAS == u"S") {
            QPalette palette = m_gbxParcelas->palette();
            palette.setColor(QPalette::WindowText, Qt::white);
            m_gbxParcelas->setPalette(palette);
        }
    }
    // Index 2 of these prefixes titles the change-stamp line that stampChange writes.
    m_datePrefixes = padDateLabels({QStringLiteral("Carga"), QStringLiteral("Inicio Pedido"), QStringLiteral("Alteração Pedido")});
    // The application's hints take their two looks; the window's own hint (how to import a
    // spreadsheet) shows from the end of the show steps until the mouse reaches the search box
    // or a grid.
    platform::ui::installHintStyles();
    m_ownHint = QStringLiteral("Importar produtos de planilha Excel com código de barras:\n - Pressionar \"Ctrl+I\" e "
                               "escolher a planilha.\n - Verificar colunas obrigatórias com nomenclatura "
                               "correta(\"codbarras\",\"qtde\").");

    // The window scales its type to the screen, from the designed 8 points.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Without a factor the font stays as designed. With factor 150: 8 × 150 / 100 × 0.75 = 9
        // points. With 100 the result is 6, clamped up to 8. With 300 it is 18, clamped down to
        // 14.
        if (const auto factor = screenScalingFactor(screen->geometry().width(), screen->geometry().height())) {
            QFont scaled = font();
            scaled.setPointSizeF(std::clamp(8.0 * *factor / 100 * 0.75, 8.0, 14.0));
            setFont(scaled);
        }
    }
}

// Column lists come from the directives, the file may retitle them, and fill then writes them into
// both models. wireItemsGrid reads the items model's header items afterwards, so it sees only
// columns set here.
void TFrmPedidos::applyScreenTexts()
{
    const QString path = platform::os::Paths::resolve(u"receber\\tudo\\paramTessora.ini");
    // texts is either the parsed file or an error. When reading fails, the default titles from the
    // directives still apply below.
    const auto texts = ScreenTexts::read(path);
    QList<GridColumn> produtos = productGridColumns(m_session->directives());
    QList<GridColumn> itens = itemsGridColumns(m_session->directives());
    if (!texts) {
        const QFileInfo info(path);
        // The stamp is path|size|modification time. An unchanged broken file gives the same stamp
        // and no second warning. Editing it changes size or time, so the next failure is reported
        // again.
        const QString stamp = path + u'|' + QString::number(info.size()) + u'|'
                            + QString::number(info.lastModified().toMSecsSinceEpoch());
        if (reportedScreenTextFile() != stamp) {
            reportedScreenTextFile() = stamp;
            platform::ui::warning(QStringLiteral("O arquivo de textos da tela (paramTessora.ini) não pôde ser lido e "
                                                 "foi ignorado:\r%1").arg(texts.error()));
        }
    } else {
        texts->applyColumnTitles(QStringLiteral("dbGridProdutos"), produtos);
        texts->applyColumnTitles(QStringLiteral("dbGridItens"), itens);
        const std::pair<QString, QLabel*> labels[] = {{QStringLiteral("LBLMINIMO"), m_lblMinimo},
                                                      {QStringLiteral("LBLTOTAL"), m_lblTotal},
                                                      {QStringLiteral("LBLTOTALST"), m_lblTotalST}};
        // Captions only set tooltips, and only on labels not hidden. applySetup must run first for
        // the ST label it hid to be skipped.
        for (const auto& [name, label] : labels)
            if (const auto caption = texts->caption(name); caption && !label->isHidden())
                label->setToolTip(*caption);
        // The Kits caption is applied only where applySetup left the button visible.
        if (const auto caption = texts->caption(QStringLiteral("BTNKITS")); caption && !m_btnKits->isHidden())
            m_btnKits->setText(*caption);
    }
    // Column count first, then one header item per column. The item's UserRole carries the field
    // name, which wireItemsGrid reads back as the column's field. Invisible columns are hidden in
    // the view, not removed from the model.
    auto fill = [](QStandardItemModel* model, QTableView* view, const QList<GridColumn>& columns) {
        model->setColumnCount(int(columns.size()));
        for (int c = 0; c < columns.size(); ++c) {
            auto* title = new QStandardItem(columns[c].title);
            title->setData(columns[c].field, Qt::UserRole);
            model->setHorizontalHeaderItem(c, title);
            view->setColumnHidden(c, !columns[c].visible);
        }
    };
    // Both grids are filled whether or not the file was read.
    fill(m_produtosModel, m_gridProdutos, produtos);
    fill(m_itensModel, m_gridItens, itens);
}

} // namespace orders
