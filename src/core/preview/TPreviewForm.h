#pragma once

#include "platform/html/HtmlPages.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPagedPaintDevice;
class QScrollArea;
class QTextDocument;
class QToolButton;

namespace core {

class PreviewPage;

// The print preview: an HTML document as printed pages, paged through one or two at a time,
// zoomed from the list or with the mouse, with a measuring grid, and printed by page range.
// It is made for one print and freed after it.
class TPreviewForm : public QDialog
{
    Q_OBJECT
public:
    // Where a print goes: a printer (or PDF file) set up by the user and the pages asked for
    // (counted from 1; 9999 for "up to the end"). Nothing when the user gave up.
    struct PrintJob
    {
        std::shared_ptr<QPagedPaintDevice> device;
        int first = 1;
        int last = 9999;
    };
    using PrintChooser = std::function<std::optional<PrintJob>(QWidget* parent, const QPageLayout& layout)>;

    static constexpr QStringView NoPrinterMessage =
        u"Nenhuma impressora padrão foi encontrada.\rA visualização usa o papel A4; para imprimir, instale uma impressora.";

    static constexpr QStringView PrintFailedMessage =
        u"A impressão falhou: a impressora (ou o arquivo de destino) não aceitou o documento.";

    // CreateForViewer: lays the document out on the default printer's paper (A4, with a
    // message, when there is none) behind the progress dialog. Nothing when the user cancelled
    // the formatting.
    static std::unique_ptr<TPreviewForm> CreateForViewer(QWidget* owner, const QTextDocument& document);
    // The same on given paper, without asking the machine for its printer.
    static std::unique_ptr<TPreviewForm> CreateForPaper(QWidget* owner, const QTextDocument& document,
                                                        const platform::html::PaperChoice& paper);

    ~TPreviewForm() override;

    const platform::html::HtmlPages& pages() const { return *m_pages; }
    int currentPage() const { return m_current; }
    double factor() const { return m_factor; }

    void GoToPage(int index);
    void setPrintChooser(PrintChooser chooser) { m_chooser = std::move(chooser); }
    // PrintButClick: asks where to print and prints the pages chosen. True when pages went out;
    // a printer that refuses them is reported.
    bool PrintButClick();
    // A click in the page in zoom mode (left zooms in, right out).
    void zoomAt(QPoint pagePoint, bool zoomIn);

    QToolButton* NextPageBut() const { return m_nextPageBut; }
    QToolButton* PrevPageBut() const { return m_prevPageBut; }
    QToolButton* PageNumSpeed() const { return m_pageNumSpeed; }
    QComboBox* ZoomBox() const { return m_zoomBox; }
    QLabel* CurPageLabel() const { return m_curPageLabel; }
    QLabel* ZoomLabel() const { return m_zoomLabel; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPreviewForm(QWidget* owner, platform::html::PaperChoice paper);
    QToolButton* button(const QString& name, const QString& caption, const QString& hint);
    void UpdateNavigation();
    void layOut();
    void PageNumSpeedClick();
    static std::optional<PrintJob> askPrinter(QWidget* parent, const QPageLayout& layout);

    platform::html::PaperChoice m_paper;
    std::unique_ptr<platform::html::HtmlPages> m_pages;
    int m_current = 0;
    double m_factor = 1.0;
    bool m_twoPages = false;
    bool m_grid = false;
    bool m_handMode = false;
    QPoint m_dragStart;
    bool m_dragging = false;
    PrintChooser m_chooser;

    QToolButton* m_printBut = nullptr;
    QToolButton* m_prevPageBut = nullptr;
    QToolButton* m_nextPageBut = nullptr;
    QToolButton* m_firstPageSpeed = nullptr;
    QToolButton* m_lastPageSpeed = nullptr;
    QToolButton* m_pageNumSpeed = nullptr;
    QToolButton* m_onePageBut = nullptr;
    QToolButton* m_twoPageBut = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QComboBox* m_unitsBox = nullptr;
    QScrollArea* m_scrollBox1 = nullptr;
    QWidget* m_sheet = nullptr;
    PreviewPage* m_pb1 = nullptr;
    PreviewPage* m_pb2 = nullptr;
    QLabel* m_curPageLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QLabel* m_hintLabel = nullptr;

    friend class PreviewPage;
};

} // namespace core
