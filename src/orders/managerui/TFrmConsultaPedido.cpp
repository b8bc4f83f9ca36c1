/*
 * Runs the order manager window. It has a top panel of nine buttons beside a logo view, and below
 * it a splitter with the order grid over a return viewer. The buttons pass their work to
 * m_manager, m_transmission, m_returnView and the context's openers. Every reading of the list
 * goes through reopenList: it calls m_manager.list with the billing filter m_fat, fills
 * OrderListModel and puts the grid back on the order that was current. currentChanged then enables
 * editing, deleting and transmitting only when the current order is not billed. Each resize
 * rebuilds the top panel's sizes and closes the return viewer.
 */
#include "orders/managerui/TFrmConsultaPedido.h"

#include "core/directives/TDiretivas.h"
#include "core/mainwindow/MainWindowLayout.h"
#include "core/mainwindow/WindowColour.h"
#include "core/preview/TPreviewForm.h"
#include "core/routines/Routines.h"
#include "core/config/ConfigRow.h"
#include "core/config/ProgramPaths.h"
#include "orders/managerui/ManagerLayout.h"
#include "orders/managerui/OrderListModel.h"
#include "orders/shortage/ShortageOrder.h"
#include "platform/html/LocalHtmlView.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/qt/WindowFit.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTableView>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <algorithm>


namespace orders {

// Members start in their declaration order: m_context, then the window's own copy of the
// directives, which m_manager and m_transmission both take; m_transmission also gets the program's
// directives and the two workflow callbacks.
TFrmConsultaPedido::TFrmConsultaPedido(OrderManagerContext context, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(std::move(context)), m_windowDirectives(m_context.directives),
      m_manager(m_context.db, m_context.sessao, m_windowDirectives),
      m_transmission(m_context.db, m_context.sessao, m_windowDirectives, m_context.directives, m_context.config,
                     m_context.paths, {m_context.preselectSend, m_context.runConnectWorkflow})
{
    setObjectName(QStringLiteral("frmConsultaPedido"));
    setWindowTitle(QStringLiteral("Tessora-Exportação de pedidos"));
    // The window frees itself when closed, so an outside QPointer to it (as in OrderScreens) turns
    // null then.
    setAttribute(Qt::WA_DeleteOnClose);
    buildWindow();
    // `btnVago` has nothing to do.
    for (const char* off : {"btnVago"})
        button(QLatin1String(off))->setEnabled(false);

    // Plan titles need both directives at "S" or "O": "S" and "O" turns them on, while "S" with
    // "N" leaves them off.
    const bool plans = (m_windowDirectives.SEPARA_LINHA == u"S" || m_windowDirectives.SEPARA_LINHA == u"O")
                       && (m_windowDirectives.PRAZO_LINHA == u"S" || m_windowDirectives.PRAZO_LINHA == u"O");
    m_model->setPlanTitles(plans);

    // button() finds buttons by object name, so these connections work only after buildWindow has
    // created them.
    connect(button("btnTransmitPed"), &QPushButton::clicked, this, &TFrmConsultaPedido::Button1Click);
    connect(button("btnEditaPed"), &QPushButton::clicked, this, &TFrmConsultaPedido::Button2Click);
    connect(button("btnExcluiPed"), &QPushButton::clicked, this, &TFrmConsultaPedido::cxbExcluirPedidoClick);
    connect(button("btnVoltar"), &QPushButton::clicked, this, &TFrmConsultaPedido::Button5Click);
    connect(button("btnPedFaltas"), &QPushButton::clicked, this, &TFrmConsultaPedido::cxButton3Click);
    // Each entry stores its code in m_fat ("S", "N" or "T") and reads the list again from its
    // first row.
    auto* filter = new QMenu(this);
    filter->addAction(QStringLiteral("Só Faturados"), this, [this] { setFilter(QStringLiteral("S")); });
    filter->addAction(QStringLiteral("Não Faturados"), this, [this] { setFilter(QStringLiteral("N")); });
    filter->addAction(QStringLiteral("Ambos"), this, [this] { setFilter(QStringLiteral("T")); });
    connect(button("btnFiltro"), &QPushButton::clicked, this, [filter] { filter->popup(QCursor::pos()); });
    // A double click edits an order that is still open; on a billed one (edit disabled) it shows
    // that order's own return block instead.
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (button("btnEditaPed")->isEnabled())
            Button2Click();
        else
            Button3Click();
    });

    // The cipher goes to the manager before FormShow and before Fecha, which runs last because it
    // needs the grid and model that buildWindow made.
    m_manager.setPriceCipher(m_context.priceCipher);
    platform::ui::guarded([this] { m_manager.FormShow(); });
    Fecha();
}

void TFrmConsultaPedido::buildWindow()
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // Top panel: the buttons, the separator and the logo view.
    m_panel2 = new QFrame(this);
    m_panel2->setObjectName(QStringLiteral("panel2"));
    // A starting height of 120% of the designed one, for instance 60 for a designed 50; FormResize
    // replaces it on the first resize.
    m_panel2->setFixedHeight(core::TopBarSizes::DesignedPanel1Height * 120 / 100);
    m_gridPanel1 = new QWidget(m_panel2);
    m_gridPanel1->setObjectName(QStringLiteral("gridPanel1"));
    auto* buttons = new QGridLayout(m_gridPanel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(1);
    struct ButtonEntry { const char* name; const char* caption; int row; int column; };
    // A 3×3 grid given as row and column; createReturnViewer later looks up btnVerRetorno and
    // btnImprimeRet by these names.
    const ButtonEntry entries[] = {{"btnTransmitPed", " Transmitir Pedido(s)", 0, 0}, {"btnEditaPed", " Editar Pedido", 0, 1},
                          {"btnPedFaltas", " Ped. de Faltas", 0, 2},         {"btnExcluiPed", " Excluir Pedido(s)", 1, 0},
                          {"btnVago", "Vago", 1, 1},                          {"btnImprimeRet", " Imprimir retorno", 1, 2},
                          {"btnVerRetorno", " Ver retorno", 2, 0},            {"btnFiltro", " Filtro", 2, 1},
                          {"btnVoltar", " Voltar", 2, 2}};
    for (const ButtonEntry& s : entries) {
        auto* b = new QPushButton(QString::fromUtf8(s.caption), m_gridPanel1);
        b->setObjectName(QLatin1String(s.name));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        buttons->addWidget(b, s.row, s.column);
    }
    // Equal stretch on the three rows and columns makes every button share the panel's space
    // evenly.
    for (int i = 0; i < 3; ++i) {
        buttons->setRowStretch(i, 1);
        buttons->setColumnStretch(i, 1);
    }
    m_panelDivide = new QFrame(m_panel2);
    m_panelDivide->setObjectName(QStringLiteral("panelDivide"));
    m_htmlWebLogo = new platform::html::LocalHtmlView(m_panel2);
    m_htmlWebLogo->setObjectName(QStringLiteral("htmlWebLogo"));
    m_htmlWebLogo->setFrameShape(QFrame::NoFrame);
    // Links in the logo page are not followed when clicked.
    m_htmlWebLogo->setOpenLinks(false);
    m_htmlWebLogo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_htmlWebLogo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* top = new QHBoxLayout(m_panel2);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(m_gridPanel1);
    top->addWidget(m_panelDivide);
    // The logo view takes whatever width the buttons and separator leave.
    top->addWidget(m_htmlWebLogo, 1);
    page->addWidget(m_panel2);

    // Below: the order grid over the return viewer, the splitter between them.
    m_model = new OrderListModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("cxgPedidos"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setMinimumHeight(1);
    // A column title sorts the list by it (again: the other way) and goes to the first row.
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    // The indicator starts on the model's own sort, so the first click toggles from that state.
    m_grid->horizontalHeader()->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
    connect(m_grid->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &TFrmConsultaPedido::cxgPedidosDBTableView1ColumnHeaderClick);
    // Column 0 keeps a fixed 18 pixels.
    m_grid->horizontalHeader()->resizeSection(0, 18);
    // The order key whole, whatever the font: never narrower than its eight digits.
    m_grid->horizontalHeader()->resizeSection(1, std::max(50, m_grid->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12));
    m_grid->horizontalHeader()->resizeSection(2, 220);
    // Every column as wide as its title and values; the customer's name takes what is left, never
    // less than its designed 220 pixels: a long branch name gives way to it first. A name cut
    // shows whole in its hint.
    platform::ui::keepColumnsFitted(m_grid, 2 /* "Cliente" */, 220, 6 /* "Empresa" */);
    // The return viewer must come after the buttons (it rewires btnVerRetorno) and after m_grid
    // (it moves the grid into the splitter).
    createReturnViewer(page);
    // Double clicks on the splitter's only handle reach eventFilter, which toggles the grid's
    // share.
    m_jvOutlookSplitter1->handle(1)->installEventFilter(this);
    closeReturnViewer();

    // The window's colour, from the program's directives of the moment.
    QPalette palette = this->palette();
    // The colour comes from the program's directives, not from the window's copy.
    palette.setColor(QPalette::Window, core::toQColor(core::colorFromText(m_context.directives.COR_TELA_CONSULTA)));
    setPalette(palette);
    setAutoFillBackground(true);
}

// After sorting, the grid moves to row 0, column 1, the order key's column; an empty list gets no
// current row.
void TFrmConsultaPedido::cxgPedidosDBTableView1ColumnHeaderClick(int column, Qt::SortOrder order)
{
    m_model->sort(column, order);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 1));
}

void TFrmConsultaPedido::closeReturnViewer()
{
    // The viewer's height goes to the grid: sizes {300, 200} become {500, 0}; value() gives 0 for
    // a missing pane.
    const QList<int> sizes = m_jvOutlookSplitter1->sizes();
    m_jvOutlookSplitter1->setSizes({sizes.value(0) + sizes.value(1), 0});
}

// toggledGridHeight picks the grid's new height from the two pane sizes, where the handle sits in
// the window, the window's height and the top panel's height.
void TFrmConsultaPedido::jvOutlookSplitter1DblClick()
{
    const QList<int> sizes = m_jvOutlookSplitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int splitterTop = m_jvOutlookSplitter1->mapTo(this, m_jvOutlookSplitter1->handle(1)->pos()).y();
    const int grid = toggledGridHeight(sizes.value(0), sizes.value(1), splitterTop, height(), m_panel2->height());
    // A viewer left with a pixel or less is closed: it has nothing to show in that.
    if (total - grid <= 1)
        m_jvOutlookSplitter1->setSizes({total, 0});
    else
        m_jvOutlookSplitter1->setSizes({grid, total - grid});
}

// The top panel's height and widths are computed again from the panel's current width on every
// resize.
void TFrmConsultaPedido::FormResize()
{
    const core::TopBarSizes sizes = core::TopBarSizes::forWidth(core::TopBarSizes::DesignedPanel1Height, m_panel2->width());
    m_panel2->setFixedHeight(sizes.panel1Height);
    m_gridPanel1->setFixedWidth(sizes.gridPanel2Width);
    m_panelDivide->setFixedWidth(sizes.panel2Width);
    // Any resize also closes the return viewer, so a shown return has to be asked for again.
    closeReturnViewer();
    showLogo();
    // A button gets a picture only when its glyph file is found; otherwise it keeps its current
    // icon.
    for (const ManagerButtonPicture& picture : managerButtonPictures()) {
        if (const QString path = core::ButtonGlyph::pathOf(QLatin1String(picture.file)); !path.isEmpty())
            button(QLatin1String(picture.button))->setIcon(QIcon(path));
    }
}

void TFrmConsultaPedido::showLogo()
{
    // Only a page of this computer: the view never reaches out to the network.
    const QUrl address = m_context.lastLogoAddress ? m_context.lastLogoAddress() : QUrl();
    // The same address as last time leaves the view alone; at first that is an empty URL, so with
    // no address the view is never touched.
    if (address == m_logoShown)
        return;
    m_logoShown = address;
    // Only local files are read; any other address, or a file that will not open, empties the
    // view.
    QFile page(address.isLocalFile() ? address.toLocalFile() : QString());
    if (!address.isLocalFile() || !page.open(QIODevice::ReadOnly)) {
        m_htmlWebLogo->clear();
        return;
    }
    const QByteArray bytes = page.readAll();
    // The encoding comes from the page's own byte order mark or charset declaration; without one
    // the bytes are read as Latin-1.
    const auto encoding = QStringConverter::encodingForHtml(bytes);
    const QString html = encoding ? QStringDecoder(*encoding).decode(bytes) : QString::fromLatin1(bytes);
    // The page's folder goes with the HTML, as the base for what the page refers to.
    m_htmlWebLogo->showPage(html, QFileInfo(page.fileName()).absolutePath());
}

void TFrmConsultaPedido::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first so FormResize sees the new geometry.
    QWidget::resizeEvent(event);
    FormResize();
}

bool TFrmConsultaPedido::eventFilter(QObject* watched, QEvent* event)
{
    // The splitter check covers events that come before createReturnViewer has set the pointer.
    if (event->type() == QEvent::MouseButtonDblClick && m_jvOutlookSplitter1 && watched == m_jvOutlookSplitter1->handle(1)) {
        jvOutlookSplitter1DblClick();
        // The double click is consumed here and does not reach the handle.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TFrmConsultaPedido::~TFrmConsultaPedido() = default;

QPushButton* TFrmConsultaPedido::button(const QString& name) const
{
    // Gives nullptr for an unknown name; the callers in this file dereference the result directly.
    return findChild<QPushButton*>(name);
}

void TFrmConsultaPedido::Fecha()
{
    reopenList(false);
}

void TFrmConsultaPedido::refreshList()
{
    reopenList(true);
}

void TFrmConsultaPedido::reopenList(bool keepMarks)
{
    // The current order's ID is taken before the model's rows are replaced, so the grid can come
    // back to it.
    const QString current = m_grid->currentIndex().isValid() ? m_model->rows()[m_grid->currentIndex().row()].order.ID : QString();
    QHash<QString, QString> marks;
    // On refresh each listed order's ENVIADO value is kept by ID. A new row with the same ID gets
    // that value back unless it is now billed; a billed order keeps the value just read.
    if (keepMarks) {
        for (const OrderListRow& row : m_model->rows())
            marks.insert(row.order.ID, row.order.ENVIADO);
    }
    platform::ui::guarded([this, &marks] {
        QVector<OrderListRow> rows = m_manager.list(m_fat);
        for (OrderListRow& row : rows) {
            if (const auto mark = marks.constFind(row.order.ID); mark != marks.constEnd() && !row.billed())
                row.order.ENVIADO = *mark;
        }
        m_model->setRows(std::move(rows));
    });
    // The grid goes to the remembered order, else to row 0. The loop does not stop at a match, so
    // with a repeated ID the last such row wins.
    int row = 0;
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (m_model->rows()[i].order.ID == current)
            row = i;
    }
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(row, 1));
    // reopenList runs many times, and UniqueConnection keeps a single connection. currentChanged
    // is also called directly because setting the same index emits nothing.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFrmConsultaPedido::currentChanged,
            Qt::UniqueConnection);
    currentChanged();
}

void TFrmConsultaPedido::setFilter(const QString& fat)
{
    m_fat = fat;
    // With no current index, reopenList has no order to return to and lands on the first row.
    m_grid->setCurrentIndex({});
    Fecha();
}

void TFrmConsultaPedido::currentChanged()
{
    const QModelIndex current = m_grid->currentIndex();
    // Edit, delete and transmit need a current row whose order is not billed.
    const bool open = current.isValid() && !m_model->rows()[current.row()].billed();
    for (const char* name : {"btnEditaPed", "btnExcluiPed", "btnTransmitPed"})
        button(QLatin1String(name))->setEnabled(open);
}

void TFrmConsultaPedido::Button1Click()
{
    // The orders go out in the list's own order, however the grid shows them.
    QVector<TransmitRow> rows;
    // Every listed order is passed in the model's list order, not in the grid's sorted order.
    for (const OrderListRow& row : m_model->listOrder())
        rows.push_back(row.order);
    m_transmission.transmitMarked(rows);
}

void TFrmConsultaPedido::Button2Click()
{
    // An empty list gets an error message; a missing current row or a missing opener returns
    // quietly.
    if (m_model->rowCount() == 0) {
        platform::ui::Dialogs::current().show(platform::ui::Message{QStringLiteral("Não existem pedidos para edição!"),
                                                                    QStringLiteral("Edição!"), platform::ui::Icon::Error,
                                                                    platform::ui::Buttons::Ok, platform::ui::Answer::None, true});
        return;
    }
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || !m_context.openOrderForm)
        return;
    bool numeric = false;
    // The ID is trimmed before parsing, so " 123 " opens order 123 while "12A" gets an error.
    const int order = m_model->rows()[current.row()].order.ID.trimmed().toInt(&numeric);
    if (!numeric) {
        platform::ui::error(QStringLiteral("O pedido \"%1\" não tem um número válido.").arg(m_model->rows()[current.row()].order.ID));
        return;
    }
    // The order window is modal; whatever closes this window meanwhile leaves nothing to reopen.
    const QPointer<TFrmConsultaPedido> self(this);
    // When OrderScreens supplies the opener, it already refreshes this window. Fecha then reads
    // the list again with no marks kept.
    m_context.openOrderForm(order);
    if (self)
        Fecha();
}

void TFrmConsultaPedido::cxbExcluirPedidoClick()
{
    // A failure reopens the list as well: some orders may be gone.
    bool reopen = true;
    // deleteOrders may call readFromTheFirstRow itself. readAgain prevents a second reading
    // afterwards, and a false result from deleteOrders skips the reading.
    bool readAgain = false;
    const auto readFromTheFirstRow = [this, &readAgain] {
        m_grid->setCurrentIndex({});
        Fecha();
        readAgain = true;
    };
    // If the call throws, reopen stays true and the list is read again.
    platform::ui::guarded([&] { reopen = m_manager.deleteOrders(m_model->rows(), m_context.paths, readFromTheFirstRow); });
    if (reopen && !readAgain)
        readFromTheFirstRow();
}

void TFrmConsultaPedido::cxButton3Click()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    // The row is copied, so the build works on its own snapshot of the order.
    const OrderListRow row = m_model->rows()[current.row()];
    bool built = false;
    platform::ui::guarded([&] { built = ShortageOrder(m_context.db, m_context.sessao, m_context.directives, m_context.priceCipher).buildFor(row); });
    // The list is read again only when a shortage order was built.
    if (built)
        Fecha();
}

void TFrmConsultaPedido::Button5Click()
{
    // With the exchange flag set, the paths are loaded again and an existing pending order file is
    // deleted before leaving.
    if (m_context.config.orderManagerExchange) {
        core::LoadProgramPaths(m_context.db, m_context.sessao, m_context.paths);
        if (const QString pending = m_context.paths.pendingOrderFile(); !pending.isEmpty() && QFileInfo(pending).isFile())
            QFile::remove(pending);
    }
    // The flag is cleared whether or not it was set, before the window closes.
    m_context.config.orderManagerExchange = false;
    close();
}

void TFrmConsultaPedido::createReturnViewer(QBoxLayout* layout)
{
    m_jvOutlookSplitter1 = new QSplitter(Qt::Vertical, this);
    m_jvOutlookSplitter1->setObjectName(QStringLiteral("jvOutlookSplitter1"));
    m_jvOutlookSplitter1->setChildrenCollapsible(true);
    // Adding the grid to the splitter takes it out of the page layout; the splitter itself goes
    // into the page with stretch 1.
    m_jvOutlookSplitter1->addWidget(m_grid);
    m_htmlExibeRet = new platform::html::LocalHtmlView(m_jvOutlookSplitter1);
    m_htmlExibeRet->setObjectName(QStringLiteral("htmlExibeRet"));
    m_htmlExibeRet->setFont(QFont(QStringLiteral("Verdana"), 10));
    m_htmlExibeRet->document()->setDefaultStyleSheet(QStringLiteral("pre, tt, code, kbd, samp { font-family: 'Courier New'; }"));
    m_jvOutlookSplitter1->addWidget(m_htmlExibeRet);
    // Extra height from resizing goes to the grid, not to the viewer.
    m_jvOutlookSplitter1->setStretchFactor(0, 1);
    // The grid has the whole area until a return is shown.
    m_jvOutlookSplitter1->setSizes({1, 0});
    layout->addWidget(m_jvOutlookSplitter1, 1);

    // " Ver retorno" shows the whole return; its drop-down offers this order's block as well.
    QPushButton* verRetorno = button(QStringLiteral("btnVerRetorno"));
    auto* menu = new QMenu(this);
    // The drop-down offers the order's own block (Button3Click) and the whole batch
    // (Button4Click), which the main button also shows.
    menu->addAction(QStringLiteral("Apenas Deste Pedido"), this, &TFrmConsultaPedido::Button3Click);
    menu->addAction(QStringLiteral("De todos os pedidos deste lote"), this, &TFrmConsultaPedido::Button4Click);
    auto* dropDown = new QToolButton(this);
    dropDown->setObjectName(QStringLiteral("btnVerRetornoMenu"));
    dropDown->setArrowType(Qt::DownArrow);
    dropDown->setPopupMode(QToolButton::InstantPopup);
    dropDown->setMenu(menu);
    // The drop-down copies the button's enabled state only once, here.
    dropDown->setEnabled(verRetorno->isEnabled());
    connect(verRetorno, &QPushButton::clicked, this, &TFrmConsultaPedido::Button4Click);
    if (QLayout* cell = verRetorno->parentWidget()->layout()) {
        auto* split = new QWidget(this);
        auto* row = new QHBoxLayout(split);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // replaceWidget gives back the old layout item, which is deleted; the button and the
        // drop-down then share the grid cell. If the button's parent has no layout, the drop-down
        // is never placed.
        delete cell->replaceWidget(verRetorno, split, Qt::FindChildrenRecursively);
        row->addWidget(verRetorno, 1);
        row->addWidget(dropDown);
    }
    connect(button(QStringLiteral("btnImprimeRet")), &QPushButton::clicked, this, &TFrmConsultaPedido::btnImprimeRetClick);
}

void TFrmConsultaPedido::showReturn(const platform::os::Result<std::optional<ReturnView::Shown>>& shown)
{
    // An error result is shown in a message; an empty optional changes nothing.
    if (!shown) {
        platform::ui::error(shown.error());
        return;
    }
    // An order without a return page changes nothing.
    if (!shown.value())
        return;
    m_htmlExibeRet->showPage(shown.value()->html, shown.value()->folder);
    // Grid and viewer share the area below the buttons.
    const QList<int> sizes = m_jvOutlookSplitter1->sizes();
    const int area = sizes.value(0) + sizes.value(1);
    // The area is split in half, with the odd pixel going to the viewer: 501 becomes 250 and 251.
    m_jvOutlookSplitter1->setSizes({area / 2, area - area / 2});
}

void TFrmConsultaPedido::Button4Click()
{
    const QModelIndex current = m_grid->currentIndex();
    // Nothing happens without a current row.
    if (current.isValid())
        showReturn(m_returnView.wholeReturnPage(m_model->rows()[current.row()]));
}

void TFrmConsultaPedido::Button3Click()
{
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid())
        showReturn(m_returnView.returnBlockOfOrder(m_model->rows()[current.row()]));
}

void TFrmConsultaPedido::btnImprimeRetClick()
{
    // Without a return shown there is nothing to print, so the user is told to pick one.
    if (!m_returnView.returnShown()) {
        platform::ui::Dialogs::current().show(platform::ui::Message{ReturnView::SelectReturnMessage.toString(),
                                                                    ReturnView::SelectReturnCaption.toString(),
                                                                    platform::ui::Icon::Information, platform::ui::Buttons::Ok,
                                                                    platform::ui::Answer::None, true});
        return;
    }
    // A failure of the preview or of the print is shown, never dropped.
    platform::ui::guarded([this] {
        // The viewer prints with margins of 2 cm on every side, on the default printer's paper.
        platform::html::PaperChoice paper = platform::html::PaperChoice::defaultPrinter();
        // With no printer found, the user is told, and the preview still opens on the default
        // paper.
        if (!paper.fromPrinter)
            platform::ui::information(core::TPreviewForm::NoPrinterMessage.toString());
        paper.layout.setUnits(QPageLayout::Millimeter);
        paper.layout.setMargins(QMarginsF(20, 20, 20, 20));
        // A preview is shown only if one could be created.
        if (auto preview = core::TPreviewForm::CreateForPaper(this, *m_htmlExibeRet->document(), paper))
            preview->exec();
    });
}

void TFrmConsultaPedido::closeEvent(QCloseEvent* event)
{
    // closed is emitted before the base handler; with WA_DeleteOnClose the window is freed after
    // that.
    emit closed();
    QWidget::closeEvent(event);
}

} // namespace orders
