/*
 * Drives the order-query window against a demo order folder to check how it shows and prints
 * billing return pages. SetUp writes a return page that carries its own picture and references to
 * resources on the network and outside its folder, inserts three orders, and applies a returns
 * list that links two of them to that page, then opens the window. The tests select grid rows and
 * press buttons. They then read the viewer's plain text, the splitter's sizes, the viewer's
 * refused URLs and the dialogs recorded by ScriptedDialogs. Printing opens a modal preview, so
 * onPreview must be armed before the click that opens it.
 */
#include "orders/managerui/OrderListModel.h"
#include "orders/managerui/TFrmConsultaPedido.h"

#include "../DemoOrderFolder.h"
#include "core/preview/TPreviewForm.h"
#include "core/config/ConfigRow.h"
#include "core/config/ProgramPaths.h"
#include "exchange/connect/OrderReturns.h"
#include "platform/html/LocalHtmlView.h"
#include "platform/os/CodePage.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using orders::TFrmConsultaPedido;
using platform::ui::ScriptedDialogs;

namespace {

// Used both for the name of the page written in SetUp and in the returns list's lines, so the list
// points at that very page.
const QString Stamp = QStringLiteral("161226120000");

// A return page as the server sends it: the blocks of two orders, a picture of its own beside
// it, and addresses that lead to the network and elsewhere on the disk.
QByteArray returnPage(const QString& secret)
{
    // The %1 slot gets a file URL to secret.png, which lies outside RETORNOS. The viewer therefore
    // meets an absolute local path besides the relative ../secret.png, the link.png link and the
    // network-share form. Only logo.png lies inside the return's own folder. The inline script
    // writes text that the first test checks never shows.
    const QString page = QStringLiteral(
                             "<html><head><title>Retorno</title>\r\n"
                             "<link rel=\"stylesheet\" type=\"text/css\" href=\"http://127.0.0.1:9/remote.css\"><style>@import url(\"http://127.0.0.1:9/imported.css\");</style>\r\n"
                             "<script src=\"http://127.0.0.1:9/remote.js\"></script>\r\n"
                             "<script>document.write('SCRIPT RAN')</script>\r\n"
                             "</head><body><h1>Retorno de faturamento</h1>\r\n"
                             "<img src=\"logo.png\" width=\"60\" height=\"60\">\r\n"
                             "<img src=\"http://127.0.0.1:9/remote.png\"><img src=\"../secret.png\">"
                             "<img src=\"%1\"><img src=\"link.png\"><img src=\"//127.0.0.1/share.png\">\r\n"
                             "<pedidos fatura='1' numero='00000001' cli='1'>\r\n"
                             "<p>Pedido 00000001: nota 5501</p>\r\n"
                             "</pedidos>\r\n"
                             "<pedidos fatura='1' numero='OV-77' cli='1'>\r\n"
                             "<p>Pedido OV-77: nota 5502 AÇÚCAR</p>\r\n"
                             "</pedidos>\r\n"
                             "</body></html>\r\n")
                             .arg(QUrl::fromLocalFile(secret).toString());
    // The page is encoded with the platform code page, so the accented text of the second order's
    // block must come back whole through the window's reading of the file.
    return platform::os::CodePage::encode(page);
}

// A flat square of one colour lets a page later be searched for that exact pixel: green stands for
// the return's own logo, red for the file the view must not read.
QByteArray png(Qt::GlobalColor colour, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Whether a page of the preview holds a pixel of the colour.
bool pageShows(const core::TPreviewForm& preview, QColor colour)
{
    // Page 0 is painted onto a fixed white sheet and every pixel is compared exactly. The first
    // match returns true, and a miss scans all 800 × 1130 pixels.
    QImage sheet(800, 1130, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        preview.pages().paintPage(painter, 0, QRectF(0, 0, sheet.width(), sheet.height()));
    }
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (sheet.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Runs `step` on the print preview once it is up (the formatting dialog comes first), then
// closes it.
void onPreview(std::function<void(core::TPreviewForm&)> step)
{
    // The poll function is held by a shared pointer that it also captures, so each rescheduled
    // call still finds it after onPreview has returned. It checks the active modal widget every 10
    // ms until that widget is a visible TPreviewForm. The formatting dialog that comes first fails
    // the cast and is passed over.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, step] {
        if (auto* preview = qobject_cast<core::TPreviewForm*>(QApplication::activeModalWidget()); preview && preview->isVisible()) {
            step(*preview);
            preview->close();
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    // The first shot is queued before the caller clicks print, so it fires inside the modal event
    // loop that the click starts.
    QTimer::singleShot(0, *poll);
}

class ReturnViewWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_directives = m_demo.directives();
        const auto& folder = m_demo.folder();
        folder.write("secret.png", png(Qt::red, 60));
        folder.write("RETORNOS/R" + Stamp + ".HTM", returnPage(folder.file("secret.png")));
        folder.write("RETORNOS/logo.png", png(Qt::green, 60));
        // link.png sits inside RETORNOS but is a filesystem link to secret.png outside it, so the
        // view must refuse it even though its name is relative. If the link cannot be made, the
        // fixture stops the test.
        ASSERT_TRUE(QFile::link(folder.file("secret.png"), folder.file("RETORNOS/link.png")));
        // Two orders billed by the exchange: one known by its key, one by the other program's
        // number; a third without a return.
        for (const char* insert : {"INSERT INTO PEDIDO (ID, CLIENTE, ENVIADO, FATURADO, DTCRIACAO) VALUES ('00000001', 1, 'N', 'N', CURRENT_TIMESTAMP)",
                                   "INSERT INTO PEDIDO (ID, CLIENTE, ENVIADO, FATURADO, DTCRIACAO, PEDORIGINA) VALUES ('00000002', 1, 'N', 'N', CURRENT_TIMESTAMP, 'OV-77')",
                                   "INSERT INTO PEDIDO (ID, CLIENTE, ENVIADO, FATURADO, DTCRIACAO) VALUES ('00000003', 1, 'N', 'N', CURRENT_TIMESTAMP)"})
            m_demo.exec(QString::fromLatin1(insert));
        // Each line is an order number, a separator and the page's path. The first line names the
        // order by its ID and the second by PEDORIGINA; 00000003 gets no line. ApplyOrderReturns
        // must succeed before the window opens, so that the grid sees the billed orders.
        const QByteArray lines = "00000001|S@C:\\TESSORA\\RETORNOS\\R" + Stamp.toLatin1() + ".HTM\r\nOV-77|S@C:\\TESSORA\\RETORNOS\\R"
                                 + Stamp.toLatin1() + ".HTM\r\n";
        folder.write("receber/PEDIDO/RETORNOS.ini", lines);
        ASSERT_TRUE(exchange::ApplyOrderReturns(m_demo.db(), m_demo.sessao()).ok());
        m_window = std::make_unique<TFrmConsultaPedido>(
            orders::OrderManagerContext{m_demo.db(), m_demo.sessao(), m_directives, m_config, m_paths, {}, {}, {}});
        // The window is shown and its events are processed so the grid and splitter have real
        // sizes before any test reads viewerHeight.
        m_window->resize(900, 700);
        m_window->show();
        QApplication::processEvents();
    }

    // Sets the grid's current index at column 1 of the row whose order ID matches. An unknown ID
    // leaves the selection as it was.
    void select(const QString& id)
    {
        auto* grid = m_window->findChild<QTableView*>(QStringLiteral("cxgPedidos"));
        for (int row = 0; row < m_window->model()->rowCount(); ++row)
            if (m_window->model()->rows()[row].order.ID == id)
                grid->setCurrentIndex(m_window->model()->index(row, 1));
    }

    void doubleClick(const QString& id)
    {
        select(id);
        auto* grid = m_window->findChild<QTableView*>(QStringLiteral("cxgPedidos"));
        // The signal is emitted directly rather than through mouse events, so the handler runs at
        // once with the selected index.
        emit grid->doubleClicked(grid->currentIndex());
    }

    QString shown() const { return m_window->htmlExibeRet()->toPlainText(); }
    // This is the size of the splitter's second pane, the return viewer; 0 means the viewer is
    // collapsed.
    int viewerHeight() const { return m_window->jvOutlookSplitter1()->sizes().value(1); }

    DemoOrderFolder m_demo;
    core::TDiretivas m_directives;
    core::TConfigCon m_config;
    core::PathConfig m_paths;
    // Records the messages the window raises, so tests can read their text, caption and topmost
    // flag with no user present.
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TFrmConsultaPedido> m_window;
};

} // namespace

TEST_F(ReturnViewWindowTest, TheReturnShowsWholeOrAsTheOrdersBlockAndReadsNothingOutsideItsFolder)
{
    // Both buttons start enabled while the viewer is still collapsed; printing still refuses until
    // a whole return is shown.
    EXPECT_TRUE(m_window->button("btnVerRetorno")->isEnabled());
    EXPECT_TRUE(m_window->button("btnImprimeRet")->isEnabled());
    EXPECT_EQ(viewerHeight(), 0);

    // A double click on a billed order shows its own block, which does not unlock printing.
    doubleClick("00000002");
    // Only order 00000002's block is shown, found through its PEDORIGINA OV-77, and the accent
    // survives the code page. The two splitter panes then share the height within one pixel.
    EXPECT_EQ(shown().trimmed(), QStringLiteral("Pedido OV-77: nota 5502 AÇÚCAR"));
    const QList<int> sizes = m_window->jvOutlookSplitter1()->sizes();
    EXPECT_LE(std::abs(sizes.value(0) - sizes.value(1)), 1);
    // A single block does not count as a return to print, so the click only records one topmost
    // information message.
    m_window->button("btnImprimeRet")->click();
    ASSERT_EQ(m_dialogs.messages().size(), 1);
    EXPECT_EQ(m_dialogs.messages()[0].text, QStringLiteral("Favor selecionar um retorno!"));
    EXPECT_EQ(m_dialogs.messages()[0].caption, QStringLiteral("Informação!"));
    EXPECT_TRUE(m_dialogs.messages()[0].topMost);

    select("00000001");
    // btnVerRetorno shows the whole page, with the heading and both orders' blocks, yet the inline
    // script's output never appears.
    m_window->button("btnVerRetorno")->click();
    for (const char* text : {"Retorno de faturamento", "Pedido 00000001: nota 5501", "Pedido OV-77: nota 5502 AÇÚCAR"})
        EXPECT_TRUE(shown().contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(shown().contains(QStringLiteral("SCRIPT RAN")));
    const auto* viewer = m_window->htmlExibeRet();
    QStringList refused;
    // Every reference that is remote, climbs out of RETORNOS, is an absolute file URL, is a link
    // leading outside or is a network share ends up in the refused list. logo.png alone is loaded.
    for (const QUrl& url : viewer->refused())
        refused << url.toString();
    EXPECT_TRUE(refused.contains(QStringLiteral("http://127.0.0.1:9/remote.css"))) << refused.join(" ").toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("http://127.0.0.1:9/imported.css")));
    EXPECT_TRUE(refused.contains(QStringLiteral("http://127.0.0.1:9/remote.png")));
    EXPECT_TRUE(refused.contains(QStringLiteral("../secret.png")));
    EXPECT_TRUE(refused.contains(QUrl::fromLocalFile(m_demo.folder().file("secret.png")).toString()));
    EXPECT_TRUE(refused.contains(QStringLiteral("link.png")));
    EXPECT_TRUE(refused.contains(QStringLiteral("//127.0.0.1/share.png")));
    EXPECT_FALSE(refused.contains(QStringLiteral("logo.png")));

    // The printed pages hold the return's own picture and nothing the view refused.
    bool previewed = false;
    // Armed before the click: the preview must show the green logo and no red from the secret
    // file, and is closed afterwards.
    onPreview([&](core::TPreviewForm& preview) {
        previewed = true;
        EXPECT_TRUE(pageShows(preview, Qt::green));
        EXPECT_FALSE(pageShows(preview, Qt::red));
    });
    m_window->button("btnImprimeRet")->click();
    // Stays false if the preview never came up, because the callback would not have run.
    EXPECT_TRUE(previewed);
}

TEST_F(ReturnViewWindowTest, AnOrderWithoutItsReturnPageChangesNothing)
{
    // The update points 00000002 at a page that was never written, so neither order in the loop
    // has a readable return: 00000003 never had one. Fecha runs before the loop.
    m_demo.exec("UPDATE PEDIDO SET ARQUIVO = 'R010101000000.HTM' WHERE ID = '00000002'");
    m_window->Fecha();
    for (const char* id : {"00000003", "00000002"}) {
        select(QString::fromLatin1(id));
        // Both calls run for each order. Neither fills the viewer, opens it, nor raises a message.
        m_window->Button4Click();
        m_window->Button3Click();
        EXPECT_TRUE(shown().isEmpty()) << id;
        EXPECT_EQ(viewerHeight(), 0) << id;
    }
    EXPECT_TRUE(m_dialogs.messages().isEmpty());
    // Nothing was shown, so there is nothing to print.
    m_window->btnImprimeRetClick();
    // The only message is the request to select a return, because nothing was shown.
    ASSERT_EQ(m_dialogs.texts(), QStringList{QStringLiteral("Favor selecionar um retorno!")});
}

TEST_F(ReturnViewWindowTest, APrintThatFailsIsReported)
{
    select("00000001");
    m_window->Button4Click();
    ASSERT_FALSE(shown().isEmpty());
    // Messages raised while the return was shown are cleared, so only those from printing remain.
    m_dialogs.clear();
    // The PDF path lies in a folder that does not exist, so the writer cannot create the file.
    const QString nowhere = m_demo.folder().file("no such folder/retorno.pdf");
    bool printed = true;
    onPreview([&](core::TPreviewForm& preview) {
        // The chooser replaces the print dialog with a job aimed at that writer. PrintButClick
        // must return false and leave no file, and the window reports PrintFailedMessage.
        preview.setPrintChooser([&](QWidget*, const QPageLayout&) {
            core::TPreviewForm::PrintJob job;
            job.device = std::make_shared<QPdfWriter>(nowhere);
            return std::optional(job);
        });
        printed = preview.PrintButClick();
    });
    m_window->btnImprimeRetClick();
    EXPECT_FALSE(printed);
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_TRUE(m_dialogs.texts().contains(core::TPreviewForm::PrintFailedMessage.toString())) << m_dialogs.texts().join(" | ").toStdString();
}

// The return is printed with margins of 2 cm on every side.
TEST_F(ReturnViewWindowTest, TheReturnIsPrintedWithMarginsOfTwoCentimetres)
{
    select("00000001");
    m_window->Button4Click();
    ASSERT_FALSE(shown().isEmpty());
    std::optional<QMarginsF> margins;
    // Margins are read in millimetres, so 2 cm shows as 20 on each side.
    onPreview([&](core::TPreviewForm& preview) { margins = preview.pages().layout().margins(QPageLayout::Millimeter); });
    m_window->btnImprimeRetClick();
    ASSERT_TRUE(margins);
    EXPECT_EQ(*margins, QMarginsF(20, 20, 20, 20));
}

// The preview shows the page as the viewer does: the headings and paragraphs around the tables,
// in the ink the page gives them (black when it gives none), whatever pen the preview paints with.
TEST_F(ReturnViewWindowTest, ThePreviewShowsTheHeadingsAndParagraphsAroundTheTables)
{
    // This page replaces the one written in SetUp: an h1, a paragraph with the green logo inline,
    // an h2, and the order block holding a table.
    m_demo.folder().write("RETORNOS/R" + Stamp + ".HTM",
                          "<html><head><title>Retorno</title></head><body>\r\n"
                          "<h1>Retorno de faturamento</h1>\r\n"
                          "<p>Distribuidora Exemplo, lote 12.<img src=\"logo.png\" width=\"60\" height=\"60\"></p>\r\n"
                          "<h2>Pedidos faturados</h2>\r\n"
                          "<pedidos fatura='1' numero='00000001' cli='1'>\r\n<p>Pedido 00000001: nota 5501</p>\r\n"
                          "<table border=\"1\"><tr><th>Produto</th><th>Qtde</th></tr><tr><td>AAS 100mg</td><td>10</td></tr></table>\r\n"
                          "</pedidos>\r\n</body></html>\r\n");
    select("00000001");
    m_window->Button4Click();
    ASSERT_TRUE(shown().contains(QStringLiteral("Retorno de faturamento")));

    // The first page as the preview paints it: the heading lies above the picture, the
    // paragraph beside it, the rest below.
    int above = -1, beside = -1, below = -1;
    onPreview([&](core::TPreviewForm& preview) {
        // The PB1 widget is found by object name, and its grab is the first page as the preview
        // paints it on screen, unlike the direct paint in pageShows.
        auto* pageBox = preview.findChild<QWidget*>(QStringLiteral("PB1"));
        ASSERT_NE(pageBox, nullptr);
        const QImage page = pageBox->grab().toImage();
        // The bounding box of every exact green pixel marks where the logo lies.
        QRect picture;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixelColor(x, y) == QColor(Qt::green))
                    picture |= QRect(x, y, 1, 1);
        ASSERT_FALSE(picture.isEmpty());
        // The counters only go from -1 to 0 once the page was grabbed, so if no preview ran they
        // stay -1 and fail the checks below.
        above = beside = below = 0;
        // Ink: dark pixels inside the sheet's frame.
        for (int y = 2; y < page.height() - 2; ++y)
            for (int x = 2; x < page.width() - 2; ++x)
                if (qGray(page.pixel(x, y)) < 96)
                    ++(y < picture.top() ? above : y > picture.bottom() ? below : x < picture.left() ? beside : below);
    });
    m_window->btnImprimeRetClick();
    // Each threshold counts dark pixels, enough to show that text was drawn in that region.
    EXPECT_GT(above, 40) << "the heading";
    EXPECT_GT(beside, 20) << "the paragraph beside the picture";
    EXPECT_GT(below, 80) << "the second heading, the paragraph and the table";
}
