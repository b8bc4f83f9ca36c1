/*
 * A print preview dialog holding the formatted pages in an HtmlPages object, filled by
 * TPrnStatusForm before the static factories hand the form out. Two PreviewPage widgets on a sheet
 * inside a scroll area each paint the page at m_current plus their offset. layOut derives the zoom
 * factor from the zoom box entry, sizes the sheet and places the pages; it runs on show, on
 * resize, on viewport resize and after zoom changes. Printing asks m_chooser for a device and page
 * range, then hands both to TPrnStatusForm.
 */
#include "core/preview/TPreviewForm.h"

#include "core/preview/PreviewRules.h"
#include "core/preview/TPrnStatusForm.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace core {

// One page of the preview on the screen.
class PreviewPage : public QWidget
{
public:
    // The offset is 0 for the left page and 1 for the right one, so the two widgets show
    // consecutive pages.
    PreviewPage(TPreviewForm* form, int offset, QWidget* parent) : QWidget(parent), m_form(form), m_offset(offset)
    {
        // Without mouse tracking, move events arrive only while a button is held, which limits
        // dragging to a press.
        setMouseTracking(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const int index = m_form->m_current + m_offset;
        const QRectF sheet(0, 0, width(), height());
        m_form->m_pages->paintPage(painter, index, sheet);
        if (m_form->m_grid) {
            // A line every inch, or every centimetre with "Centímetros".
            const double perInch = width() / (m_form->m_pages->sheetRect().width() / m_form->m_pages->resolution());
            const double step = m_form->m_unitsBox->currentIndex() == 1 ? perInch / 2.54 : perInch;
            painter.setPen(QColor(Qt::lightGray));
            // The step > 2 condition skips a grid too dense to draw and also stops a zero step
            // from looping forever.
            for (double x = step; step > 2 && x < width(); x += step)
                painter.drawLine(QPointF(x, 0), QPointF(x, height()));
            for (double y = step; step > 2 && y < height(); y += step)
                painter.drawLine(QPointF(0, y), QPointF(width(), y));
        }
        painter.setPen(Qt::black);
        // Shrunk by one pixel so the right and bottom edges of the border fall inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // In hand mode any button starts a drag. Global coordinates are used because scrolling
        // moves this widget under the cursor, which would skew local positions.
        if (m_form->m_handMode) {
            m_form->m_dragging = true;
            m_form->m_dragStart = event->globalPosition().toPoint();
            return;
        }
        // The position is local to the clicked page widget.
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            m_form->zoomAt(event->position().toPoint(), event->button() == Qt::LeftButton);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_form->m_dragging)
            return;
        const QPoint now = event->globalPosition().toPoint();
        const QPoint moved = now - m_form->m_dragStart;
        // The start point is moved on every event, so each move scrolls only by the distance since
        // the previous event.
        m_form->m_dragStart = now;
        QScrollArea* area = m_form->m_scrollBox1;
        // Subtracting makes the content follow the hand: dragging right shows what lies further
        // left.
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() - moved.x());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() - moved.y());
    }

    void mouseReleaseEvent(QMouseEvent*) override { m_form->m_dragging = false; }

private:
    TPreviewForm* m_form;
    int m_offset;
};

std::unique_ptr<TPreviewForm> TPreviewForm::CreateForViewer(QWidget* owner, const QTextDocument& document)
{
    const platform::html::PaperChoice paper = platform::html::PaperChoice::defaultPrinter();
    // With no default printer, the user is told, and the preview goes on with the paper
    // PaperChoice supplied.
    if (!paper.fromPrinter)
        platform::ui::information(NoPrinterMessage.toString());
    return CreateForPaper(owner, document, paper);
}

std::unique_ptr<TPreviewForm> TPreviewForm::CreateForPaper(QWidget* owner, const QTextDocument& document,
                                                           const platform::html::PaperChoice& paper)
{
    // The constructor is private, so std::make_unique cannot reach it and plain new is used.
    std::unique_ptr<TPreviewForm> form(new TPreviewForm(owner, paper));
    TPrnStatusForm status(owner);
    // A true result from RunPreview gives the caller nullptr; the unique_ptr frees the partly
    // built form.
    if (status.RunPreview(document, *form->m_pages))
        return nullptr;
    return form;
}

TPreviewForm::TPreviewForm(QWidget* owner, platform::html::PaperChoice paper)
    : QDialog(owner), m_paper(std::move(paper)), m_pages(std::make_unique<platform::html::HtmlPages>(m_paper.layout))
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("Preview"));
    setWindowState(Qt::WindowMaximized);
    resize(900, 700);
    // Printing goes through askPrinter unless setPrintChooser replaces it.
    m_chooser = &TPreviewForm::askPrinter;

    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    m_printBut = button(QStringLiteral("PrintBut"), QStringLiteral("&Imprimir"), QStringLiteral("Print the Current Document"));
    m_prevPageBut = button(QStringLiteral("PrevPageBut"), QStringLiteral("&Anterior"), QStringLiteral("Move to Previous Page in Document"));
    m_nextPageBut = button(QStringLiteral("NextPageBut"), QStringLiteral("&Próxima"), QStringLiteral("Advance to Next Page in Document"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    // The entry order must match PreviewRules::listFactor and layOut: 0 fits the page, 1 fits the
    // width, 2 keeps the mouse-chosen factor, 3 and on are fixed percentages.
    m_zoomBox->addItems({QStringLiteral("Tamanho de página"), QStringLiteral("Tamanho maxino na tela"), QStringLiteral("Personalizado"),
                         QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("125%"),
                         QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("300%"), QStringLiteral("400%")});
    m_zoomBox->setToolTip(QStringLiteral("Tipos de Zoom"));
    m_zoomBox->setStatusTip(m_zoomBox->toolTip());
    m_zoomBox->installEventFilter(this);
    auto* fitPageBut = button(QStringLiteral("FitPageBut"), QStringLiteral("Página"), QStringLiteral("Tamanho de página inteira"));
    auto* fitWidthBut = button(QStringLiteral("FitWidthBut"), QStringLiteral("Largura"), QStringLiteral("Tamanho máximo da tela"));
    auto* gridBut = button(QStringLiteral("GridBut"), QStringLiteral("Grade"), QStringLiteral("Mostrar grade"));
    gridBut->setCheckable(true);
    m_unitsBox = new QComboBox(this);
    m_unitsBox->setObjectName(QStringLiteral("UnitsBox"));
    m_unitsBox->addItems({QStringLiteral("Polegadas"), QStringLiteral("Centímetros")});
    // Index 1 is the one paintEvent treats as centimetres.
    m_unitsBox->setCurrentIndex(1);
    auto* zoomCursorBut = button(QStringLiteral("ZoomCursorBut"), QStringLiteral("Zoom"), QStringLiteral("Zoom"));
    auto* handCursorBut = button(QStringLiteral("HandCursorBut"), QStringLiteral("Mover"), QStringLiteral("Move dentro do zoom"));
    zoomCursorBut->setCheckable(true);
    handCursorBut->setCheckable(true);
    zoomCursorBut->setAutoExclusive(true);
    handCursorBut->setAutoExclusive(true);
    // Starts in zoom mode, matching m_handMode's initial false.
    zoomCursorBut->setChecked(true);
    m_onePageBut = button(QStringLiteral("OnePageBut"), QStringLiteral("&1"), QStringLiteral("Mosta uma páginas por visualização"));
    m_twoPageBut = button(QStringLiteral("TwoPageBut"), QStringLiteral("&2"), QStringLiteral("Mosta duas páginas por visualização"));
    m_onePageBut->setCheckable(true);
    m_twoPageBut->setCheckable(true);
    m_onePageBut->setAutoExclusive(true);
    m_twoPageBut->setAutoExclusive(true);
    m_onePageBut->setChecked(true);
    auto* closeBut = button(QStringLiteral("CloseBut"), QStringLiteral("&Fechar"), QStringLiteral("Sair"));
    m_firstPageSpeed = button(QStringLiteral("FirstPageSpeed"), QStringLiteral("|<"), QStringLiteral("Vai para a primeira página"));
    auto* prevPageSpeed = button(QStringLiteral("PrevPageSpeed"), QStringLiteral("<"), QStringLiteral("Volta uma página"));
    auto* nextPageSpeed = button(QStringLiteral("NextPageSpeed"), QStringLiteral(">"), QStringLiteral("Avança uma página"));
    m_lastPageSpeed = button(QStringLiteral("LastPageSpeed"), QStringLiteral(">|"), QStringLiteral("Vai para a última página"));
    m_pageNumSpeed = button(QStringLiteral("PageNumSpeed"), QStringLiteral("#"), QStringLiteral("Vai para uma página escolhida"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_printBut, m_prevPageBut, m_nextPageBut, m_zoomBox, fitPageBut, fitWidthBut, gridBut,
                                                      m_unitsBox, zoomCursorBut, handCursorBut, m_onePageBut, m_twoPageBut, closeBut})
        tools->addWidget(w);
    tools->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{m_firstPageSpeed, prevPageSpeed, nextPageSpeed, m_lastPageSpeed, m_pageNumSpeed})
        tools->addWidget(w);

    m_scrollBox1 = new QScrollArea(this);
    m_scrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    m_scrollBox1->setBackgroundRole(QPalette::Dark);
    // The sheet carries both pages and is resized by layOut; the scroll area takes it over through
    // setWidget.
    m_sheet = new QWidget;
    m_pb1 = new PreviewPage(this, 0, m_sheet);
    m_pb1->setObjectName(QStringLiteral("PB1"));
    m_pb2 = new PreviewPage(this, 1, m_sheet);
    m_pb2->setObjectName(QStringLiteral("PB2"));
    m_pb2->hide();
    m_scrollBox1->setWidget(m_sheet);
    // Watching the viewport lets a change in its size, such as a scroll bar appearing, re-run
    // layOut.
    m_scrollBox1->viewport()->installEventFilter(this);

    auto* status = new QStatusBar(this);
    m_curPageLabel = new QLabel(this);
    m_curPageLabel->setObjectName(QStringLiteral("CurPageLabel"));
    m_curPageLabel->setToolTip(QStringLiteral("Pagina atual"));
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    m_zoomLabel->setToolTip(QStringLiteral("Displays the Current Zoom Level (100% = normal)"));
    m_hintLabel = new QLabel(this);
    m_hintLabel->setObjectName(QStringLiteral("HintLabel"));
    m_hintLabel->setToolTip(QStringLiteral("Displays Help for the object beneath the mouse"));
    status->addWidget(m_curPageLabel);
    status->addWidget(m_zoomLabel);
    status->addWidget(m_hintLabel, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(tools);
    layout->addWidget(m_scrollBox1, 1);
    layout->addWidget(status);

    connect(m_printBut, &QToolButton::clicked, this, [this] { platform::ui::guarded([this] { PrintButClick(); }); });
    connect(m_nextPageBut, &QToolButton::clicked, this, [this] { GoToPage(m_current + 1); });
    connect(nextPageSpeed, &QToolButton::clicked, this, [this] { GoToPage(m_current + 1); });
    connect(m_prevPageBut, &QToolButton::clicked, this, [this] { GoToPage(m_current - 1); });
    connect(prevPageSpeed, &QToolButton::clicked, this, [this] { GoToPage(m_current - 1); });
    connect(m_firstPageSpeed, &QToolButton::clicked, this, [this] { GoToPage(0); });
    connect(m_lastPageSpeed, &QToolButton::clicked, this, [this] { GoToPage(m_pages->pageCount() - 1); });
    connect(m_pageNumSpeed, &QToolButton::clicked, this, [this] { PageNumSpeedClick(); });
    connect(closeBut, &QToolButton::clicked, this, &QDialog::close);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this](int entry) {
        // Any entry other than page fit drops back to one page; two pages side by side are shown
        // only at page fit.
        if (entry != 0 && !m_onePageBut->isChecked()) {
            m_onePageBut->setChecked(true);
            m_twoPages = false;
        }
        layOut();
    });
    // layOut is called directly because setCurrentIndex emits no signal when the entry is already
    // the one chosen.
    connect(fitPageBut, &QToolButton::clicked, this, [this] { m_zoomBox->setCurrentIndex(0); layOut(); });
    connect(fitWidthBut, &QToolButton::clicked, this, [this] { m_zoomBox->setCurrentIndex(1); layOut(); });
    // m_grid is read by paintEvent, so only a repaint is needed, not a new layout.
    connect(gridBut, &QToolButton::toggled, this, [this](bool on) { m_grid = on; m_sheet->update(); m_pb1->update(); m_pb2->update(); });
    connect(m_unitsBox, &QComboBox::currentIndexChanged, this, [this] { m_pb1->update(); m_pb2->update(); });
    // The two mode buttons are exclusive, so hand mode is simply the zoom button being off.
    connect(zoomCursorBut, &QToolButton::toggled, this, [this](bool on) { m_handMode = !on; });
    const auto pages = [this](bool two) {
        // m_twoPages is set before the index changes, so the index handler does not undo it;
        // layOut runs again for the case where the index was already 0.
        m_twoPages = two;
        m_zoomBox->setCurrentIndex(0);
        layOut();
    };
    connect(m_onePageBut, &QToolButton::clicked, this, [pages] { pages(false); });
    connect(m_twoPageBut, &QToolButton::clicked, this, [pages] { pages(true); });
    // The dialog is owned by the unique_ptr the factories return; deleting it on close would free
    // it twice.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

TPreviewForm::~TPreviewForm() = default;

QToolButton* TPreviewForm::button(const QString& name, const QString& caption, const QString& hint)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Every button reports to eventFilter, which puts its hint in the status bar.
    b->installEventFilter(this);
    return b;
}

bool TPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    // Hints go into the status bar, as the program's other hints do.
    if (event->type() == QEvent::Enter)
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && !widget->statusTip().isEmpty())
            m_hintLabel->setText(widget->statusTip());
    if (watched == m_scrollBox1->viewport() && event->type() == QEvent::Resize)
        layOut();
    return QDialog::eventFilter(watched, event);
}

void TPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Every showing starts again at the first page with fresh labels, then lays out with the
    // viewport at its shown size.
    GoToPage(0);
    layOut();
}

void TPreviewForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layOut();
}

void TPreviewForm::GoToPage(int index)
{
    const int count = m_pages->pageCount();
    // Example with 5 pages: 7 becomes 4 and -1 becomes 0; with no pages the index stays 0.
    m_current = std::clamp(index, 0, std::max(0, count - 1));
    m_curPageLabel->setText(PreviewRules::pageLabel(m_current, count));
    UpdateNavigation();
    m_pb1->update();
    m_pb2->update();
}

void TPreviewForm::UpdateNavigation()
{
    const auto nav = PreviewRules::navigation(m_current, m_pages->pageCount());
    m_nextPageBut->setEnabled(nav.next);
    m_lastPageSpeed->setEnabled(nav.next);
    m_prevPageBut->setEnabled(nav.previous);
    m_firstPageSpeed->setEnabled(nav.previous);
    // The single-step buttons are not kept as members, so they are looked up by object name and
    // given the same states as their counterparts.
    for (const char* name : {"NextPageSpeed", "PrevPageSpeed"})
        if (auto* b = findChild<QToolButton*>(QLatin1String(name)))
            b->setEnabled(QLatin1String(name) == QLatin1String("NextPageSpeed") ? nav.next : nav.previous);
    m_pageNumSpeed->setEnabled(nav.pageNumber);
}

void TPreviewForm::layOut()
{
    // Resize and viewport events can arrive before construction has finished setting these
    // pointers.
    if (!m_pages || !m_scrollBox1)
        return;
    const int screenDpi = logicalDpiY();
    const QSizeF sheet = m_pages->sheetRect().size();
    const int dpi = m_pages->resolution();
    const QSize view = m_scrollBox1->viewport()->size();
    const int entry = m_zoomBox->currentIndex();
    // Entry 2 leaves m_factor as zoomAt set it.
    if (entry == 0)
        m_factor = PreviewRules::fitPage(view.height(), screenDpi, sheet.height(), dpi);
    else if (entry == 1)
        m_factor = PreviewRules::fitWidth(view.width(), screenDpi, sheet.width(), dpi);
    else if (entry >= 3)
        m_factor = PreviewRules::listFactor(entry);
    const QSize page = PreviewRules::pageOnScreen(m_factor, screenDpi, sheet, dpi).toSize();
    const int gap = PreviewRules::Gap;
    const int pagesWide = m_twoPages ? 2 : 1;
    const int contentWidth = pagesWide * page.width() + (pagesWide - 1) * gap;
    // The sheet is never smaller than the view, plus one gap. Example: a 1000 × 700 view with a
    // 500 × 700 page gives a 1000 × 720 sheet, left 250 and top 10.
    const int width = std::max(view.width(), contentWidth + gap);
    const int height = std::max(view.height(), page.height() + gap);
    m_sheet->resize(width, height);
    // Centred when it fits the view, else 10 pixels from its edge.
    const int left = contentWidth + gap <= view.width() ? (view.width() - contentWidth) / 2 : gap / 2;
    const int top = page.height() + gap <= view.height() ? (view.height() - page.height()) / 2 : gap / 2;
    m_pb1->setGeometry(left, top, page.width(), page.height());
    // The second page sits one gap to the right of the first and is shown only in two-page mode.
    m_pb2->setGeometry(left + page.width() + gap, top, page.width(), page.height());
    m_pb2->setVisible(m_twoPages);
    m_zoomLabel->setText(PreviewRules::zoomLabel(m_factor));
    m_pb1->update();
    m_pb2->update();
}

void TPreviewForm::zoomAt(QPoint pagePoint, bool zoomIn)
{
    const double before = m_factor;
    m_factor = zoomIn ? PreviewRules::zoomIn(m_factor) : PreviewRules::zoomOut(m_factor);
    // Blocking stops the index change from triggering the handler's layout and its return to one
    // page; layOut is then called once by hand with entry 2.
    const QSignalBlocker block(m_zoomBox);
    m_zoomBox->setCurrentIndex(2);
    layOut();
    // The clicked point comes to the middle of the view.
    const double scale = before > 0 ? m_factor / before : 1;
    // The clicked point is scaled to the new size. Example: a click at (200, 300) going from 1 to
    // 1.5 becomes (300, 450) plus the page's position.
    const QPoint target = m_pb1->pos() + QPoint(int(pagePoint.x() * scale), int(pagePoint.y() * scale));
    // Margins of half the viewport make ensureVisible bring the point to about the middle.
    m_scrollBox1->ensureVisible(target.x(), target.y(), m_scrollBox1->viewport()->width() / 2, m_scrollBox1->viewport()->height() / 2);
}

void TPreviewForm::PageNumSpeedClick()
{
    bool ok = false;
    // The dialog works in page numbers counted from 1, and the choice is converted back to a
    // 0-based index.
    const int page = QInputDialog::getInt(this, QStringLiteral("Go to Page Number"), QString(), m_current + 1, 1, m_pages->pageCount(), 1, &ok);
    if (ok)
        GoToPage(page - 1);
}

std::optional<TPreviewForm::PrintJob> TPreviewForm::askPrinter(QWidget* parent, const QPageLayout& layout)
{
    // The shared_ptr lets the returned PrintJob own the printer after the dialog is gone.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(layout);
    QPrintDialog dialog(printer.get(), parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, 9999);
    dialog.setFromTo(1, 1);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    PrintJob job;
    job.device = printer;
    // Unless the user picked a range, the job keeps its defaults of 1 to 9999, that is, every
    // page.
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        job.first = printer->fromPage();
        job.last = printer->toPage();
    }
    return job;
}

bool TPreviewForm::PrintButClick()
{
    const auto job = m_chooser(this, m_pages->layout());
    if (!job || !job->device)
        return false;
    // The chooser may return any paged device; only a QPrinter can be asked whether it is valid.
    if (auto* printer = dynamic_cast<QPrinter*>(job->device.get()); printer && !printer->isValid()) {
        platform::ui::error(QStringLiteral("Não há impressora disponível para imprimir."));
        return false;
    }
    // Puts back the layout the pages were formatted with, whatever the print dialog left on the
    // device.
    job->device->setPageLayout(m_pages->layout());
    TPrnStatusForm status(this);
    // A false result from RunPrint counts as pages sent. Otherwise the error is shown only when
    // failed() reports it, and the result is false either way.
    if (!status.RunPrint(*m_pages, *job->device, job->first, job->last))
        return true;
    if (status.failed())
        platform::ui::error(PrintFailedMessage.toString());
    return false;
}

} // namespace core
