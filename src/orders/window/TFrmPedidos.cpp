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
#include "platform/db/Statement.h"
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

namespace {

TFrmPedidos* currentInstance = nullptr;

constexpr HeaderRow AllRows[] = {HeaderRow::Customer, HeaderRow::Branch, HeaderRow::Condition, HeaderRow::Term,
                                 HeaderRow::Term2};

int indexOf(HeaderRow row)
{
    return static_cast<int>(row);
}

bool isSorO(const QString& value)
{
    return value == u"S" || value == u"O";
}

QLabel* plainLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Texts of the load and of the server are shown as they are, never as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A broken paramTessora.ini is reported once (until the file changes), not at every order.
QString& reportedScreenTextFile()
{
    static QString reported;
    return reported;
}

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
                            const core::PriceCipher* cipher)
{
    if (currentInstance)
        return false;
    TFrmPedidos window(db, sessao, directives, mainWindow);
    window.setPriceCipher(cipher);
    if (mainWindow)
        window.setWindowIcon(mainWindow->windowIcon());
    if (!window.openOrder(number))
        return false;
    window.setWindowState(Qt::WindowMaximized);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.exec();
    return window.session().ExportRequested;
}

// --- building -------------------------------------------------------------------------------------------

void TFrmPedidos::buildHeaderRow(HeaderRow row, const QString& button, QWidget* parent)
{
    static const char* const panels[] = {"pnlInfoCliente", "pnlInfoFilial", "pnlInfoFaturamento", "pnlInfoPrazo", "pnlInfoPrazo"};
    static const char* const buttons[] = {"btnClickCli", "btnClickFil", "btnClickFat", "btnClickPz", "btnClickPz2"};
    static const char* const lookups[] = {"JvDBLCCLIENTE", "JvDBLCEMPRESA", "JvDBLCCONDICAO", "JvDBLcPrazo", "JvDBLcPrazo2"};
    const int i = indexOf(row);
    auto* lookup = new HeaderLookup(row, parent);
    lookup->setObjectName(QLatin1String(lookups[i]));
    lookup->setToolTip(OrderSession::rowHint(row));
    lookup->installEventFilter(this);
    connect(lookup, &HeaderLookup::chosen, this, [this, row](int key) { chooseRow(row, key); });
    m_lookups[i] = lookup;
    if (row == HeaderRow::Term2) {
        // The second term shares the term row, on its right half.
        parent->layout()->addWidget(lookup);
        return;
    }
    auto* line = new QWidget(parent);
    line->setObjectName(QLatin1String(panels[i]));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* push = new QPushButton(button, line);
    push->setObjectName(QLatin1String(buttons[i]));
    push->setAutoDefault(false);
    push->setFocusPolicy(Qt::NoFocus);
    push->setMinimumWidth(95);
    connect(push, &QPushButton::clicked, this, [this, row] { rowButtonClicked(row); });
    m_buttons[i] = push;
    layout->addWidget(push);
    layout->addWidget(lookup, 1);
    if (row == HeaderRow::Customer)
        line->setToolTip(QStringLiteral("Pesquisar clientes  (Ctrl + F)"));
    qobject_cast<QVBoxLayout*>(parent->layout())->addWidget(line);
    if (row == HeaderRow::Term) {
        // The second term lookup, when it exists, joins this row.
        m_lookups[indexOf(HeaderRow::Term2)] = nullptr;
        line->setProperty("termRow", true);
    }
}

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
    buildHeaderRow(HeaderRow::Customer, QStringLiteral("&Cliente"), m_panParametros);
    buildHeaderRow(HeaderRow::Branch, QStringLiteral("F&atura em"), m_panParametros);
    buildHeaderRow(HeaderRow::Condition, QStringLiteral("&Faturamento"), m_panParametros);
    buildHeaderRow(HeaderRow::Term, QStringLiteral("&Prazo"), m_panParametros);
    if (m_session->twoTermMode()) {
        QWidget* termRow = m_lookups[indexOf(HeaderRow::Term)]->parentWidget();
        buildHeaderRow(HeaderRow::Term2, QString(), termRow);
    }
    m_htmlWebLogo = new QTextBrowser(cabecalho);
    m_htmlWebLogo->setObjectName(QStringLiteral("htmlWebLogo"));
    m_htmlWebLogo->setFocusPolicy(Qt::NoFocus);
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
    m_btnKits->setVisible(isSorO(m_session->directives().USA_KIT));
    kinds->layout()->addWidget(m_btnKits);
    m_btnExportar = new QPushButton(QStringLiteral("Exportar"), filtros);
    m_btnExportar->setObjectName(QStringLiteral("cxButton9"));
    m_btnSair = new QPushButton(QStringLiteral("Sair"), filtros);
    m_btnSair->setObjectName(QStringLiteral("cxButton1"));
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
    m_produtosModel = new QStandardItemModel(this);
    m_gridProdutos->setModel(m_produtosModel);
    prod->addWidget(m_gridProdutos);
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
    m_gridItens->setEnabled(false);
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

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] {
        TfrmAjuda help(this);
        help.exec();
    });
    auto* f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
    connect(f8, &QShortcut::activated, this, [this] { runGuarded([this] { ShowRemarks(); }); });
}

void TFrmPedidos::applySetup()
{
    const core::TDiretivas& d = m_session->directives();
    m_prefixes = labelPrefixes(d);
    m_lblMinimo->setToolTip(m_prefixes.minimum);
    m_lblTotal->setToolTip(m_prefixes.total);
    m_lblTotalST->setToolTip(m_prefixes.totalST);
    if (!isSorO(d.USA_ST) && d.SEPARA_LINHA == u"N")
        m_lblTotalST->hide();
    m_gbxParcelas->setVisible(d.EXIBE_PARCELAS == u"S");
    if (d.EXIBE_LIMITE != u"S") {
        m_lblLimite->clear();
        m_lblSaldo->clear();
        m_panLimiteSaldo->hide();
    }
    if (m_session->twoTermMode() && d.EXIBE_PARCELAS == u"S") {
        // Each product line has its own term: the footer list gives way to a link.
        m_gbxParcelas->hide();
        m_linkParcelas = plainLabel(QStringLiteral("lblVerParcelas"), m_datesList->parentWidget());
        m_linkParcelas->setText(QStringLiteral("Ver parcelas..."));
        m_linkParcelas->setCursor(Qt::PointingHandCursor);
        m_linkParcelas->installEventFilter(this);
        m_datesList->parentWidget()->layout()->addWidget(m_linkParcelas);
    }
    if (isSorO(d.FONTE_CLARA_RODAPE)) {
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
        if (d.EXIBE_PARCELAS == u"S") {
            QPalette palette = m_gbxParcelas->palette();
            palette.setColor(QPalette::WindowText, Qt::white);
            m_gbxParcelas->setPalette(palette);
        }
    }
    m_datePrefixes = padDateLabels({QStringLiteral("Carga"), QStringLiteral("Inicio Pedido"), QStringLiteral("Alteração Pedido")});
    setToolTip(QStringLiteral("Importar produtos de planilha Excel com código de barras:\n - Pressionar \"Ctrl+I\" e "
                              "escolher a planilha.\n - Verificar colunas obrigatórias com nomenclatura "
                              "correta(\"codbarras\",\"qtde\")."));

    // The window scales its type to the screen, from the designed 8 points.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        if (const auto factor = screenScalingFactor(screen->geometry().width(), screen->geometry().height())) {
            QFont scaled = font();
            scaled.setPointSizeF(std::clamp(8.0 * *factor / 100 * 0.75, 8.0, 14.0));
            setFont(scaled);
        }
    }
}

void TFrmPedidos::applyScreenTexts()
{
    const QString path = platform::os::Paths::resolve(u"receber\\tudo\\paramTessora.ini");
    const auto texts = ScreenTexts::read(path);
    QList<GridColumn> produtos = productGridColumns(m_session->directives());
    QList<GridColumn> itens = itemsGridColumns(m_session->directives());
    if (!texts) {
        const QFileInfo info(path);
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
        for (const auto& [name, label] : labels)
            if (const auto caption = texts->caption(name); caption && !label->isHidden())
                label->setToolTip(*caption);
        if (const auto caption = texts->caption(QStringLiteral("BTNKITS")); caption && !m_btnKits->isHidden())
            m_btnKits->setText(*caption);
    }
    auto fill = [](QStandardItemModel* model, QTableView* view, const QList<GridColumn>& columns) {
        model->setColumnCount(int(columns.size()));
        for (int c = 0; c < columns.size(); ++c) {
            auto* title = new QStandardItem(columns[c].title);
            title->setData(columns[c].field, Qt::UserRole);
            model->setHorizontalHeaderItem(c, title);
            view->setColumnHidden(c, !columns[c].visible);
        }
    };
    fill(m_produtosModel, m_gridProdutos, produtos);
    fill(m_itensModel, m_gridItens, itens);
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
    return true;
}

void TFrmPedidos::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    focusRow(HeaderRow::Customer);
    QTimer::singleShot(0, this, [this] { showDocumentsAlert(); });
}

void TFrmPedidos::showDocumentsAlert()
{
    // Any failure of the alert leaves the order as it is.
    try {
        const auto rows = m_session->documentsAlertRows();
        if (rows.isEmpty())
            return;
        const bool off = orders::ShowDocumentsAlert(this, m_session->documentsAlertText(), rows,
                                                    isSorO(m_session->directives().FONTE_CLARA_RODAPE));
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
    m_session->HeaderCheckOn = false;
    QDialog::closeEvent(event);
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
            core::TStr::formatTemplate(
                QStringLiteral("Opera{2}{1}o cancelada.{0}O pedido nº: {4}, n{1}o possui {3}tem selecionado."),
                {QStringLiteral("\r"), QStringLiteral("ã"), QStringLiteral("ç"), QStringLiteral("í"), m_session->orderKey()}),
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

// --- header ----------------------------------------------------------------------------------------------

HeaderLookup* TFrmPedidos::lookup(HeaderRow row) const
{
    return m_lookups[indexOf(row)];
}

QPushButton* TFrmPedidos::rowButton(HeaderRow row) const
{
    return m_buttons[indexOf(row)];
}

void TFrmPedidos::focusRow(HeaderRow row)
{
    HeaderLookup* target = lookup(row);
    if (target && target->isVisibleTo(this) && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

void TFrmPedidos::focusChanged(QWidget* old, QWidget* now)
{
    if (m_closed || !isVisible())
        return;
    // A message box, a drop-down list or another application taking the focus is no move inside
    // the window: the lookup keeps its state until the focus really goes elsewhere here.
    if (!old || !now || old->window() != this || now->window() != this)
        return;
    auto rowOf = [this](QWidget* w) -> std::optional<HeaderRow> {
        for (HeaderRow row : AllRows)
            if (HeaderLookup* l = lookup(row); l && (w == l || l->isAncestorOf(w)))
                return row;
        return std::nullopt;
    };
    const auto from = rowOf(old);
    const auto to = rowOf(now);
    if (from && from != to)
        lookupExit(*from);
    if (to && to != from && QApplication::focusWidget() == now)
        lookupEnter(*to);
    // Back from the product list to the search box: what was typed there is committed. Closing
    // the product panel hides the grid first, so the focus may reach the box by way of another
    // control: quantities typed and not committed yet are committed then too.
    // The featured promotions wait for the first time the box takes the focus.
    if (now == m_edConsulta && m_gridProdutos
        && (old == m_gridProdutos || m_gridProdutos->isAncestorOf(old) || m_typedPending
            || m_session->PromoCheckPending))
        EdConsultaEnter();
}

// --- term promotions and kits ----------------------------------------------------------------------------

void TFrmPedidos::wireTermPromotions()
{
    connect(m_btnKits, &QPushButton::clicked, this, [this] { KitsButtonClick(); });
    // Items repriced for a new header keep the chosen term's promotional prices: they are laid
    // over the prices the repricing wrote.
    auto reprice = m_session->hooks().repriceItems;
    m_session->hooks().repriceItems = [this, reprice] {
        if (reprice)
            reprice();
        const auto term = m_session->rowValue(HeaderRow::Term);
        if (term && m_session->directives().RECALCULA_PRECO_PRAZO == u"S" && m_session->hasItems())
            ApplyTermPromoPrices(*term);
    };
}

void TFrmPedidos::ApplyTermPromoPrices(int term)
{
    promotions::TermPromotions promotions(*m_session, m_cipher);
    if (promotions.applyTermPromoPrices(term).written > 0) {
        m_session->items().reopen(m_session->orderKey());
        RecalcTotals();
    }
}

void TFrmPedidos::KitsButtonClick(const std::function<int(kits::TFrmListKits&)>& exec)
{
    runGuarded([&] {
        if (ValidateHeader(true))
            return;
        if (!kits::kitPromotionsExist(*m_session)) {
            platform::ui::Dialogs::current().show(
                platform::ui::Message{kits::noKitsMessage(), QStringLiteral("Informação"), platform::ui::Icon::Warning});
            return;
        }
        ShowWaitBox(false, false, {});
        struct MaskOff
        {
            TFrmPedidos* window;
            ~MaskOff() { window->ShowWaitBox(true, false, {}); }
        } maskOff{this};
        kits::KitPurchase rules(*m_session, m_cipher, platform::os::Paths::resolve(u"receber\\tudo\\paramTessora.ini"));
        rules.loadKits();
        kits::ShowKitList(this, rules, exec);
        m_session->KitsJustBought = true;
        m_pinsereProd->hide();
        if (m_edConsulta->isVisible() && m_edConsulta->isEnabled()) {
            m_edConsulta->setFocus(Qt::OtherFocusReason);
            EdConsultaEnter();
        }
    });
}

void TFrmPedidos::lookupExit(HeaderRow row)
{
    ++m_exitCount;
    runGuarded([&] {
        switch (row) {
        case HeaderRow::Customer:
            m_session->customerExit();
            break;
        case HeaderRow::Branch:
            m_session->branchExit();
            break;
        case HeaderRow::Condition:
            m_session->conditionExit();
            break;
        case HeaderRow::Term:
            m_session->termExit(false);
            break;
        case HeaderRow::Term2:
            m_session->termExit(true);
            break;
        }
    });
    refreshHeader();
    refreshFooter();
    if (row == HeaderRow::Customer && !m_session->rowText(HeaderRow::Customer).isEmpty()
        && !m_session->rowValue(HeaderRow::Branch))
        focusRow(HeaderRow::Branch);
    else if (row == HeaderRow::Branch && !m_session->NewOrder)
        focusRow(HeaderRow::Condition);
}

void TFrmPedidos::lookupEnter(HeaderRow row)
{
    if (row == HeaderRow::Customer)
        return;
    if (const auto up = m_session->guard(row)) {
        focusRow(*up);
        return;
    }
    // With the value above chosen, the list drops down at once.
    HeaderLookup* target = lookup(row);
    if (target->count() > 0 && !target->currentKey())
        QTimer::singleShot(0, target, [target] {
            if (target->hasFocus())
                target->showPopup();
        });
}

void TFrmPedidos::chooseRow(HeaderRow row, int key)
{
    if (m_session->rowValue(row) == key && !m_session->rowText(row).isEmpty())
        return;
    runGuarded([&] {
        switch (row) {
        case HeaderRow::Customer: m_session->chooseCustomer(key); break;
        case HeaderRow::Branch: m_session->chooseBranch(key); break;
        case HeaderRow::Condition:
            m_session->chooseCondition(key);
            m_session->conditionCloseUp();
            break;
        case HeaderRow::Term:
            m_session->chooseTerm(key);
            if (m_edConsulta->isVisible() && m_edConsulta->isEnabled()
                && m_session->directives().RECALCULA_PRECO_PRAZO == u"S" && m_session->hasItems())
                ApplyTermPromoPrices(key);
            break;
        case HeaderRow::Term2: m_session->chooseTerm2(key); break;
        }
    });
    refreshHeader();
}

void TFrmPedidos::rowButtonClicked(HeaderRow row)
{
    if (const auto up = m_session->guard(row)) {
        focusRow(*up);
        return;
    }
    focusRow(row);
    if (HeaderLookup* l = lookup(row); l && l->isEnabled())
        l->showPopup();
}

void TFrmPedidos::refreshLookup(HeaderRow row)
{
    HeaderLookup* l = lookup(row);
    platform::db::DataSet& list = m_session->list(row);
    QStringList titles;
    QList<QStringList> rows;
    QList<int> keys;
    int textColumn = 0;
    if (list.isOpen()) {
        const int position = list.position();
        const bool terms = row == HeaderRow::Term || row == HeaderRow::Term2;
        const QString key = terms ? QStringLiteral("ID_PZ") : QStringLiteral("ID");
        for (int r = 0; r < list.recordCount(); ++r) {
            list.setPosition(r);
            keys.append(list.fieldByName(key).asInteger());
            switch (row) {
            case HeaderRow::Customer:
                rows.append({list.fieldByName(QStringLiteral("ID")).asString(), list.fieldByName(QStringLiteral("RAZAO")).asString(),
                             list.fieldByName(QStringLiteral("UF")).asString(), list.fieldByName(QStringLiteral("BAIRRO")).asString()});
                break;
            case HeaderRow::Branch: rows.append({list.fieldByName(QStringLiteral("RAZAO")).asString()}); break;
            case HeaderRow::Condition: rows.append({list.fieldByName(QStringLiteral("DESCRICAO")).asString()}); break;
            case HeaderRow::Term:
            case HeaderRow::Term2:
                rows.append({list.fieldByName(QStringLiteral("PZS")).asString(),
                             platform::os::Formats::money(list.fieldByName(QStringLiteral("MINIMO")).asMoney())});
                break;
            }
        }
        if (position >= 0 && position < list.recordCount())
            list.setPosition(position);
    }
    switch (row) {
    case HeaderRow::Customer:
        titles = {QStringLiteral("Código"), QStringLiteral("Razão social"), QString(), QStringLiteral("Bairro")};
        textColumn = 1;
        break;
    case HeaderRow::Branch: titles = {QStringLiteral("Empresa")}; break;
    case HeaderRow::Condition: titles = {QStringLiteral("Condição comercial")}; break;
    case HeaderRow::Term:
    case HeaderRow::Term2:
        titles = {row == HeaderRow::Term ? QStringLiteral("Condição de pagamento") : QString(), QStringLiteral("Mínimo")};
        if (m_session->directives().TIPO_MIN == u"C") {
            titles.removeLast();
            for (QStringList& r : rows)
                r.removeLast();
        }
        break;
    }
    // The list is rebuilt only when it changed.
    QStringList signature;
    for (const QStringList& r : rows)
        signature.append(r.join(u'\x1f'));
    const QString joined = signature.join(u'\x1e') + QString::number(keys.size());
    if (l->property("signature").toString() != joined || l->count() != rows.size()) {
        l->setRows(titles, rows, keys, textColumn);
        l->setProperty("signature", joined);
    }
    // The condition shows "code - description" once left.
    const QString text = m_session->rowText(row);
    l->setCurrentKey(text.isEmpty() ? std::nullopt : m_session->rowValue(row));
    if (row == HeaderRow::Condition && l->currentIndex() >= 0)
        l->setItemText(l->currentIndex(), text);
}

void TFrmPedidos::refreshHeader()
{
    for (HeaderRow row : AllRows) {
        HeaderLookup* l = lookup(row);
        if (!l)
            continue;
        refreshLookup(row);
        const bool enabled = m_session->rowEnabled(row);
        l->setEnabled(enabled);
        if (QPushButton* b = rowButton(row))
            b->setEnabled(enabled);
    }
}

bool TFrmPedidos::ValidateHeader(bool active)
{
    const auto missing = m_session->validateHeader(active);
    if (missing)
        focusRow(*missing);
    return missing.has_value();
}

// --- footer ------------------------------------------------------------------------------------------------

QLabel* TFrmPedidos::label(const QString& name) const
{
    return findChild<QLabel*>(name);
}

void TFrmPedidos::refreshFooter()
{
    const core::TDiretivas& d = m_session->directives();
    if (d.EXIBE_LIMITE == u"S") {
        m_lblLimite->setText(m_session->limitText());
        m_lblSaldo->setText(m_session->balanceText());
        m_lblSaldo->setAutoFillBackground(m_session->balanceNegative());
        QPalette palette = m_lblSaldo->palette();
        palette.setColor(QPalette::Window, Qt::red);
        m_lblSaldo->setPalette(palette);
    }
    if (!m_session->minimumText().isEmpty())
        m_lblMinimo->setText(m_session->minimumText());
    const auto& docs = m_session->customerDocuments();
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
    m_docGrid->setColumnHidden(2, true);
    m_docGrid->resizeColumnsToContents();
    m_panDocCli->setVisible(!docs.isEmpty());
    RecalcTotals();
}

void TFrmPedidos::LoadInstallments(bool perLine)
{
    runGuarded([&] {
        Installments installments(*m_session);
        if (!perLine) {
            if (!m_gbxParcelas->isVisibleTo(this))
                return;
            m_lstpz->clear();
            m_lstpz->addItems(installments.wholeOrder());
            return;
        }
        const auto lines = installments.perLine();
        if (lines.isEmpty() || !lookup(HeaderRow::Term2))
            return;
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
    const QString lines[] = {
        m_datePrefixes.value(0) + m_session->directives().DtCargaUsu,
        m_datePrefixes.value(1) + (created.isValid() ? platform::os::Formats::dateTime(created) : QString()),
        m_datePrefixes.value(2) + (changed.isValid() ? platform::os::Formats::dateTime(changed) : QString())};
    m_datesList->clear();
    QLabel* labels[] = {m_lblDtCarga, m_lblDtIniPed, m_lblDtAltPed};
    for (int i = 0; i < 3; ++i) {
        if (labels[i])
            labels[i]->setText(lines[i]);
        m_datesList->addItem(lines[i]);
    }
    const QStringList counts = m_lblQtde ? m_lblQtde->text().split(u'\r') : QStringList();
    if (counts.size() > 1)
        m_datesList->addItems(counts.mid(0, 2));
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

// --- product search ----------------------------------------------------------------------------------

void TFrmPedidos::wireProductSearch()
{
    const core::TDiretivas& d = m_session->directives();
    m_productSearch = std::make_unique<ProductSearch>(m_session->db(), m_session->Sessao(), d);
    m_productSearch->validateHeader = [this] { return !ValidateHeader(true); };
    m_productSearch->orderHasItems = [this] { return m_session->hasItems(); };
    m_productSearch->header = [this] {
        ProductQueryHeader h;
        h.orderId = m_session->orderKey();
        h.existingOrder = m_session->Tag > 0;
        h.customer = m_session->rowValue(HeaderRow::Customer).value_or(0);
        h.branch = m_session->rowValue(HeaderRow::Branch).value_or(0);
        h.condition = m_session->rowValue(HeaderRow::Condition).value_or(0);
        h.term = m_session->rowValue(HeaderRow::Term).value_or(0);
        // The selected term's cost factor (CUSTO_FIN); empty counts as 1.
        platform::db::Statement factor(m_session->db(), m_session->Sessao(),
                                       QStringLiteral("SELECT CUSTO_FIN FROM PRAZO WHERE ID_PRAZO = :ID_PRAZO"));
        factor.param(QStringLiteral("ID_PRAZO")).setInteger(h.term);
        m_session->Sessao().startIfNeeded();
        factor.execute();
        h.termCostFactor = factor.eof() || factor.field(0).isNull() ? QString() : factor.field(0).asMoney().toPlainString();
        return h;
    };

    // The filter radios go before the Kits button.
    if (auto* kinds = findChild<QWidget*>(QStringLiteral("panTiposBusca"))) {
        m_filterRadios = new ProductFilterPanel(d, kinds, false);
        m_filterRadios->setMinimumSize(560, 22);
        static_cast<QHBoxLayout*>(kinds->layout())->insertWidget(0, m_filterRadios);
    }

    // The grid shows the product list; the titles the set-up and the screen texts gave stay.
    QList<ProductGridColumn> columns;
    const QList<ProductGridColumn> defaults = defaultProductGridColumns(d);
    for (int c = 0; c < m_produtosModel->columnCount(); ++c) {
        const QStandardItem* title = m_produtosModel->horizontalHeaderItem(c);
        ProductGridColumn column;
        column.field = title ? title->data(Qt::UserRole).toString() : QString();
        for (const ProductGridColumn& known : defaults)
            if (known.field.compare(column.field, Qt::CaseInsensitive) == 0)
                column = known;
        column.title = title ? title->text() : QString();
        column.visible = !m_gridProdutos->isColumnHidden(c);
        columns.append(column);
    }
    m_productWidgets = std::make_unique<ProductSearchWidgets>(
        *m_productSearch, d,
        ProductSearchWidgets::Widgets{m_edConsulta, m_pinsereProd, m_gridProdutos, m_btnFiltro, m_filterRadios});
    m_productWidgets->model().setColumns(columns);
    for (int c = 0; c < columns.size(); ++c) {
        m_gridProdutos->setColumnWidth(c, columns[c].width);
        m_gridProdutos->setColumnHidden(c, !columns[c].visible);
    }
    m_productWidgets->message = [](const QString& text, const QString& title, bool onTop) {
        platform::ui::Dialogs::current().show(platform::ui::Message{text, title, platform::ui::Icon::Error,
                                                                    platform::ui::Buttons::Ok, platform::ui::Answer::None,
                                                                    onTop});
    };
    m_productWidgets->waitBox = [this](const QString& text) { ShowWaitBox(false, true, text); };
    m_productWidgets->hideWait = [this] { ShowWaitBox(true, false, {}); };
    m_productWidgets->supplierSearch = [this]() -> std::optional<QString> {
        const ProductQueryHeader h = m_productSearch->header();
        return ShowSupplierSearch(this, m_session->db(), m_session->Sessao(), h.customer, h.branch, h.condition, h.term,
                                  m_session->directives().FONTE_CLARA_RODAPE != QLatin1String("N"));
    };
    connect(m_btnConsulta, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            if (ValidateHeader(true) || !m_edConsulta->isVisible() || !m_edConsulta->isEnabled())
                return;
            m_edConsulta->setFocus(Qt::OtherFocusReason);
            m_productSearch->searchEnter(false);
        });
    });
}

} // namespace orders
