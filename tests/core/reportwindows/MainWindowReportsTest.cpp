// The reports and pages in the main window, on a program folder started with the shipped files.

#include "../../platform/html/LoopbackHttp.h"
#include "core/mainwindow/MainWindowCreation.h"
#include "core/mainwindow/TForm1.h"
#include "core/reportwindows/MainPages.h"
#include "core/reportwindows/MainWindowReports.h"
#include "core/reportwindows/TfrmClientes.h"
#include "platform/db/Statement.h"
#include "platform/html/BrowserView.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/TempProgramFolder.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

using testing_support::TempProgramFolder;

namespace {

using testing_support::waitFor;

QByteArray fixture(const QString& relative)
{
    QFile file(testing_support::fixturePath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MainWindowReportsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder.ship(QStringLiteral("db.XML"));
        m_folder.ship(QStringLiteral("settings.conf"));
        ASSERT_TRUE(m_creation.run());
        m_form = std::make_unique<core::TForm1>();
        core::Database& d = m_creation.database();
        m_reports = std::make_unique<core::MainWindowReports>(
            *m_form, core::MainWindowReports::Context{d.db(), d.Sessao(), [this]() -> const core::TDiretivas& { return m_creation.directives(); },
                                                      [] { return QStringLiteral("10 01"); }, {},
                                                      [] { return QDateTime(QDate(2026, 12, 1), QTime(9, 0)); }});
        m_form->resize(1000, 700);
        m_form->show();
    }

    platform::html::BrowserView* web() { return m_reports->pages().HTMLViewerWeb(); }
    platform::html::BrowserView* logo() { return m_reports->pages().HTMLViewerLogo(); }

    TempProgramFolder m_folder;
    platform::ui::ScriptedDialogs m_dialogs;
    core::MainWindowCreation m_creation;
    std::unique_ptr<core::TForm1> m_form;
    std::unique_ptr<core::MainWindowReports> m_reports;
};

TEST_F(MainWindowReportsTest, TheReceivedLocalPagesAreShownAtTheFirstShow)
{
    EXPECT_TRUE(m_folder.exists(QStringLiteral("TEMPLATES/TITULOC.XHTML")));
    m_folder.write(QStringLiteral("IMG/PROMO/indice.htm"), fixture(QStringLiteral("pages/promo.htm")));
    m_folder.write(QStringLiteral("IMG/logo.svg"), fixture(QStringLiteral("pages/logo.svg")));
    m_reports->atFirstShow();
    ASSERT_TRUE(waitFor([&] { return web()->lastLoadSucceeded() && logo()->lastLoadSucceeded(); }));
    EXPECT_EQ(web()->completedUrl(), QUrl::fromLocalFile(m_folder.file(QStringLiteral("IMG/PROMO/indice.htm"))));
    EXPECT_EQ(logo()->completedUrl(), QUrl::fromLocalFile(m_folder.file(QStringLiteral("IMG/LOGO/indice.htm"))));
    EXPECT_EQ(m_reports->pages().settings().lastLogoAddress, logo()->completedUrl());
    EXPECT_EQ(web()->title(), QStringLiteral("Ofertas da semana"));
    EXPECT_TRUE(web()->isVisible());
    EXPECT_TRUE(m_dialogs.texts().isEmpty()) << m_dialogs.texts().join(u'\n').toStdString();
}

TEST_F(MainWindowReportsTest, RemotePagesCarryTheUserCodeAndFailedOnesGiveWayToTheEmptyPage)
{
    LoopbackHttp http;
    http.serve(QStringLiteral("/promo/p.htm"), {200, "<html><head><title>ERRO</title></head><body>ERROR? NOT FOUND? Promo&ccedil;&atilde;o!</body></html>"});
    m_folder.write(QStringLiteral("receber/tudo/PARAM_PE.json"),
                   QStringLiteral(R"({"CAD":[{"CPRMPE":"%1","HTMLP":"p.htm","HTMLL":"l.htm"}]})").arg(http.url(QStringLiteral("/")).toString()).toUtf8());
    m_reports->atFirstShow();
    const QUrl empty = QUrl::fromLocalFile(m_folder.file(QStringLiteral("TEMPLATES/indice_empty.htm")));
    ASSERT_TRUE(waitFor([&] { return web()->lastLoadSucceeded() && logo()->completedUrl() == empty && logo()->lastLoadSucceeded(); }));
    // The page says "ERRO" and stays; the logo page is missing on the server (404).
    EXPECT_EQ(web()->completedUrl().path(), QStringLiteral("/promo/p.htm"));
    EXPECT_TRUE(http.requests().contains(QStringLiteral("/promo/p.htm?usuario=10%2001")));
    EXPECT_TRUE(http.requests().contains(QStringLiteral("/logo/l.htm?usuario=10%2001")));

    // Without the empty page on disk: a blank page from memory, and no endless reloading.
    QFile::remove(m_folder.file(QStringLiteral("TEMPLATES/indice_empty.htm")));
    // The pages asked of the server (the browser may also ask for an icon).
    const auto pagesAsked = [&http] {
        return std::count_if(http.requests().begin(), http.requests().end(),
                             [](const QString& r) { return r.startsWith(QStringLiteral("/promo/")) || r.startsWith(QStringLiteral("/logo/")); });
    };
    const auto asked = pagesAsked();
    int completed = 0;
    QObject::connect(logo(), &platform::html::BrowserView::loadCompleted, [&] { ++completed; });
    m_reports->pages().btnVagoClick();
    ASSERT_TRUE(waitFor([&] { return logo()->completedUrl().scheme() == QStringLiteral("data"); }));
    waitFor([] { return false; }, 1000);
    EXPECT_LE(completed, 3);
    EXPECT_EQ(pagesAsked(), asked + 2);
}

TEST_F(MainWindowReportsTest, TheCustomersReportShowsInTheWebViewAndStopsThePageTimer)
{
    m_form->tmrGetImagens()->start();
    m_reports->Clientes1Click();
    EXPECT_FALSE(m_form->tmrGetImagens()->isActive());
    ASSERT_TRUE(waitFor([&] { return web()->lastLoadSucceeded(); }));
    EXPECT_EQ(web()->completedUrl(), QUrl::fromLocalFile(m_folder.file(QStringLiteral("RELATORIOS/RelCli.htm"))));
    EXPECT_EQ(web()->title(), QStringLiteral("Tessora - Relatório de clientes"));
}

TEST_F(MainWindowReportsTest, TheTitlesReportGoesIntoTheReportViewer)
{
    // Answers the picker as the user would: all customers, then "Gerar".
    const auto pickAll = [] {
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* picker = qobject_cast<core::TfrmClientes*>(w); picker && picker->isVisible()) {
                    picker->chkTodos()->click();
                    picker->btnGerar()->click();
                }
        });
    };
    pickAll();
    m_reports->btnTitulosClick();
    ASSERT_EQ(m_dialogs.texts().size(), 1);
    EXPECT_EQ(m_dialogs.texts().first(), QStringLiteral("Não existem títulos em aberto, ou a carga de dados está desatualizada!"));

    m_creation.database().Sessao().startIfNeeded();
    platform::db::Statement(m_creation.database().db(), m_creation.database().Sessao(),
                            QStringLiteral("INSERT INTO CLIENTE (COD_CLI, RAZAO, LIMITE) VALUES (7, 'FARMÁCIA <SÃO JOÃO>', 100)"))
        .execute();
    platform::db::Statement(m_creation.database().db(), m_creation.database().Sessao(),
                            QStringLiteral("INSERT INTO TITULOS (COD_CLI, TITULO, VENCIMENTO, VALOR) VALUES (7, 'T1', '2026-11-30', 10)"))
        .execute();
    m_creation.database().Sessao().commitRetaining();
    m_form->tmrGetImagens()->start();
    pickAll();
    m_reports->btnTitulosClick();
    EXPECT_FALSE(m_form->tmrGetImagens()->isActive());
    const QString shown = m_form->HTMLViewer1()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("RELATORIO DE TITULOS")));
    EXPECT_TRUE(shown.contains(QStringLiteral("7 - FARMÁCIA <SÃO JOÃO>")));
    EXPECT_TRUE(shown.contains(QStringLiteral("01/12/2026 09:00")));
    EXPECT_TRUE(m_folder.exists(QStringLiteral("RELATORIOS/titulos.html")));
}

} // namespace
