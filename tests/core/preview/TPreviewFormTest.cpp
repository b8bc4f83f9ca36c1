/*
 * Drives the preview form offscreen. It opens the form on a document, pages through it, zooms by
 * list and by mouse, prints a page range into an in-memory PDF, cancels the formatting status form
 * midway, and opens with no default printer. A scripted print chooser stands in for the print
 * dialog, and ScriptedDialogs records the messages that would be shown.
 */
#include "core/preview/TPreviewForm.h"
#include "core/preview/TPrnStatusForm.h"
#include "platform/os/CodePage.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

using core::TPreviewForm;
using platform::html::PaperChoice;

namespace {

// Three pages, whatever the paper: each part ends with a page break.
QString threePages()
{
    // The last part has no break, so there are exactly three pages and no blank fourth.
    return QStringLiteral("<p style='page-break-after:always'>Um</p><p style='page-break-after:always'>Dois</p><p>Tr&ecirc;s</p>");
}

int pdfPages(const QByteArray& pdf)
{
    // The negative lookahead counts page objects but not the "/Pages" tree node, which also starts
    // with "/Type /Page".
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(pdf).count(page));
}

TEST(TPreviewFormTest, OpensOffscreenWithThePagesOfTheDocument)
{
    QTextDocument document;
    document.setHtml(threePages());
    auto form = TPreviewForm::CreateForPaper(nullptr, document, PaperChoice::a4());
    ASSERT_TRUE(form);
    form->show();
    EXPECT_EQ(form->pages().pageCount(), 3);
    EXPECT_EQ(form->CurPageLabel()->text(), QStringLiteral("Página 1 de 3"));
    // The form opens on the first page, so there is nothing before it.
    EXPECT_FALSE(form->PrevPageBut()->isEnabled());
    // The ruler's units, as the user reads them.
    auto* units = form->findChild<QComboBox*>(QStringLiteral("UnitsBox"));
    ASSERT_TRUE(units);
    QStringList unitTexts;
    for (int i = 0; i < units->count(); ++i)
        unitTexts << units->itemText(i);
    EXPECT_TRUE(unitTexts.contains(QStringLiteral("Centímetros"))) << unitTexts.join(u',').toStdString();
    EXPECT_TRUE(form->NextPageBut()->isEnabled());
    EXPECT_TRUE(form->PageNumSpeed()->isEnabled());
    // Two clicks move from page 1 to page 3, the last.
    form->NextPageBut()->click();
    form->NextPageBut()->click();
    EXPECT_EQ(form->CurPageLabel()->text(), QStringLiteral("Página 3 de 3"));
    EXPECT_FALSE(form->NextPageBut()->isEnabled());
    EXPECT_TRUE(form->PrevPageBut()->isEnabled());

    // A fixed entry of the zoom list, then the mouse: "Personalizado" and 1.5 times more.
    form->ZoomBox()->setCurrentIndex(6);
    EXPECT_DOUBLE_EQ(form->factor(), 1.0);
    EXPECT_EQ(form->ZoomLabel()->text(), QStringLiteral("100%"));
    // A wheel-in step multiplies by 1.5 and moves the box to entry 2, the custom one.
    form->zoomAt(QPoint(10, 10), true);
    EXPECT_EQ(form->ZoomBox()->currentIndex(), 2);
    EXPECT_DOUBLE_EQ(form->factor(), 1.5);
    // Two steps out: 1.5 → 1.0 → 0.667.
    form->zoomAt(QPoint(10, 10), false);
    form->zoomAt(QPoint(10, 10), false);
    EXPECT_NEAR(form->factor(), 1.0 / 1.5, 1e-12);
}

TEST(TPreviewFormTest, TheTitlesReportPreviewsOnSeveralPagesAndPrintsTheRangeChosen)
{
    // The golden file is rewritten by ReportsFromDemoLoadTest, so this report has its real length.
    QFile golden(testing_support::fixturePath(QStringLiteral("reports/titulos.html")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    QTextDocument document;
    document.setHtml(platform::os::CodePage::decode(golden.readAll()));
    auto form = TPreviewForm::CreateForPaper(nullptr, document, PaperChoice::a4());
    ASSERT_TRUE(form);
    const int count = form->pages().pageCount();
    // At least two pages are needed for a range starting at page 2 to differ from the whole
    // report.
    ASSERT_GE(count, 2);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The chooser takes the place of the print dialog: it returns the device and range a user
    // would choose.
    form->setPrintChooser([&](QWidget*, const QPageLayout&) {
        TPreviewForm::PrintJob job;
        job.device = std::shared_ptr<QPagedPaintDevice>(new QPdfWriter(&buffer));
        job.first = 2;
        // The last page lies far past the end and acts as "to the end".
        job.last = 9999;
        return std::optional(job);
    });
    EXPECT_TRUE(form->PrintButClick());
    // Pages 2 to the end give one page fewer than the preview.
    EXPECT_EQ(pdfPages(buffer.data()), count - 1);

    // An empty optional is a cancelled dialog: nothing is printed, and PrintButClick reports
    // false.
    form->setPrintChooser([](QWidget*, const QPageLayout&) { return std::optional<TPreviewForm::PrintJob>(); });
    EXPECT_FALSE(form->PrintButClick());
}

TEST(TPreviewFormTest, CancellingTheFormattingStopsThePreview)
{
    QTextDocument document;
    document.setHtml(threePages());
    platform::html::HtmlPages pages(PaperChoice::a4().layout);
    core::TPrnStatusForm status;
    QStringList shown;
    // The observer fires as formatting proceeds. Clicking Cancel on page 1 stops it before a
    // second page is laid out.
    status.setPageObserver([&](int page) {
        shown.append(status.StatusLabel()->text());
        if (page == 1)
            status.CancelButton()->click();
    });
    // RunPreview returns true when the user cancelled, and the pages keep only what was formatted.
    EXPECT_TRUE(status.RunPreview(document, pages));
    // The first call, before any page, still shows the start text. The second shows the page just
    // done.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Formatando..."), QStringLiteral("Página 1")}));
    EXPECT_EQ(pages.pageCount(), 1);

    core::TPrnStatusForm again;
    EXPECT_FALSE(again.RunPreview(document, pages));
    // The same pages object is formatted again from scratch by a fresh status form: three pages,
    // not four.
    EXPECT_EQ(pages.pageCount(), 3);
}

TEST(TPreviewFormTest, WithoutADefaultPrinterThePreviewUsesA4AndSaysSo)
{
    // The A4 fallback and its message can only be seen on a machine with no default printer.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    platform::ui::ScriptedDialogs dialogs;
    QTextDocument document;
    document.setHtml(threePages());
    auto form = TPreviewForm::CreateForViewer(nullptr, document);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->pages().pageCount(), 3);
    EXPECT_EQ(form->pages().layout().pageSize().id(), QPageSize::A4);
    // Exactly one message: the no-printer notice, shown once while the form is created.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts().first(), TPreviewForm::NoPrinterMessage.toString());
}

} // namespace
