/*
 * Tests OrderTransmission::transmitMarked, which asks to confirm the marked rows, then writes the
 * ones with items to enviar/PEDIDO.JSON. While writing, it switches the configured program to the
 * standard one and restores the previous one, then asks whether to connect. The fixture holds one
 * order with an item and a configuration row at program 3. Other tests cover a missing send
 * folder, a missing standard program, nothing to send and the minimum value. The last test reruns
 * this binary as a child process killed at a chosen message, to show the file appears whole or not
 * at all.
 */
#include "orders/transmission/OrderTransmission.h"

#include "../DemoOrderFolder.h"
#include "core/config/ConfigRow.h"
#include "core/config/ProgramPaths.h"
#include "platform/ui/ScriptedDialogs.h"

#include "core/database/Database.h"
#include "core/directives/ReadDirectives.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/ReplacingFile.h"
#include "support/Helper.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <iostream>

using orders::TransmitRow;
using platform::ui::Answer;

class OrderTransmissionTest : public ::testing::Test
{
protected:
    // The minimum check is off unless a test turns it on. Configuration row "12" is set to program
    // 3, the value every test expects back.
    void SetUp() override
    {
        m_directives = m_demo.directives();
        m_directives.BLK_PED_INF_MIN = "N";
        core::ConfigRow row(m_demo.db(), m_demo.sessao());
        row.insertIfMissing(QStringLiteral("12"));
        row.setPrograma(3);
        // Vandrel made the exchange folders at the first load.
        QDir().mkpath(m_demo.folder().file("enviar"));
        m_product = m_demo.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
        // Order 00000001 gets one item worth 12 × 1234.56 = 14814.72.
        m_demo.exec("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, ENVIADO, FATURADO) VALUES "
                    "('00000001', 5, '1', 1, 28, '1', 'N')");
        m_demo.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO) VALUES ('00000001', " + m_product
                    + ", 12, 1234.5600, 0)");
    }

    // The first two rows are marked ("1"), the third is not. Only 00000001 has items in the
    // database.
    QVector<TransmitRow> list() const
    {
        return {{"00000001", "1", "N", "5", "1", "1", "28", "", "obs", QDateTime(QDate(2026, 12, 16), QTime(10, 0))},
                {"00000002", "1", "N", "6", "1", "1", "28", "", "", QDateTime(QDate(2026, 12, 16), QTime(11, 0))},
                {"00000003", "0", "N", "7", "1", "1", "28", "", "", {}}};
    }

    DemoOrderFolder m_demo;
    core::TDiretivas m_directives;
    core::TConfigCon m_config;
    core::PathConfig m_paths;
    QString m_product;
};

TEST_F(OrderTransmissionTest, MarkedOrdersWithItemsGoIntoTheStandardProgramsFileAndTheProgramComesBack)
{
    platform::ui::ScriptedDialogs dialogs;
    // Yes to the confirmation and Yes to connecting.
    dialogs.answer({Answer::Yes, Answer::Yes});
    // A value no program has, so the check shows the connect callback ran.
    int workflowFor = -2;
    // The second callback receives the program in use before the switch, when the user chooses to
    // connect.
    orders::OrderTransmission transmission(m_demo.db(), m_demo.sessao(), m_directives, m_directives, m_config, m_paths,
                                           {{}, [&workflowFor](int previous) { workflowFor = previous; }});

    transmission.transmitMarked(list());

    ASSERT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(dialogs.texts()[0], QStringLiteral("Confirmar a seleção de (2) pedidos para transmissão?"));
    EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Pedidos prontos para transmissão!\rDeseja conectar?"));
    EXPECT_EQ(workflowFor, 3);
    EXPECT_TRUE(m_config.orderManagerExchange);
    EXPECT_EQ(m_demo.folder().read("CurrentLayout.txt"), "3\r\n");
    EXPECT_EQ(core::ConfigRow(m_demo.db(), m_demo.sessao()).programa(), 3);
    // Only the order with items is in the file, once.
    const QByteArray json = m_demo.folder().read("enviar/PEDIDO.JSON");
    // 00000002 is marked but has no items, so only one order is in the file.
    EXPECT_EQ(json.count("NRPEDCLI"), 1);
    EXPECT_TRUE(json.contains("\"NRPEDCLI\":\"00000001\"\r\n"));
    // QTDE follows CDPROD on the next line, in the plain layout.
    EXPECT_TRUE(json.contains("\"CDPROD\":\"" + m_product.toLatin1() + "\"\r\n,\"QTDE\":\"12\"\r\n"));
}

TEST_F(OrderTransmissionTest, TheFirstTransmissionOnAFolderWithoutItsSendFolderMakesIt)
{
    // Nothing has made the exchange's folders yet: the communication client never ran here.
    for (const char* folder : {"enviar", "receber", "RETORNOS"})
        ASSERT_TRUE(QDir(m_demo.folder().file(folder)).removeRecursively()) << folder;
    platform::ui::ScriptedDialogs dialogs;
    // Connecting is declined; the file is still written.
    dialogs.answer({Answer::Yes, Answer::No});
    orders::OrderTransmission transmission(m_demo.db(), m_demo.sessao(), m_directives, m_directives, m_config, m_paths, {});

    transmission.transmitMarked(list());

    ASSERT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Pedidos prontos para transmissão!\rDeseja conectar?"));
    EXPECT_TRUE(m_demo.folder().read("enviar/PEDIDO.JSON").contains("\"NRPEDCLI\":\"00000001\""));
    // The transmission makes the send folder and the other exchange folders too.
    for (const char* folder : {"enviar", "receber/tudo", "receber/pedido", "RETORNOS"})
        EXPECT_TRUE(QFileInfo(m_demo.folder().file(folder)).isDir()) << folder;
}

TEST_F(OrderTransmissionTest, WithoutTheStandardProgramNothingIsWrittenAndTheProgramIsRestored)
{
    // Removes the standard program, so the switch cannot happen.
    m_demo.exec("DELETE FROM PROGRAMAS WHERE CODIGO = 1");
    platform::ui::ScriptedDialogs dialogs;
    dialogs.answer(Answer::Yes);
    orders::OrderTransmission transmission(m_demo.db(), m_demo.sessao(), m_directives, m_directives, m_config, m_paths, {});

    transmission.transmitMarked(list());

    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts()[1],
              QStringLiteral("Para transmitir, é necessário ir em configurações e configurar para programa padrão!"));
    EXPECT_FALSE(m_demo.folder().exists("enviar/PEDIDO.JSON"));
    // The program is back at 3 although nothing was sent.
    EXPECT_EQ(core::ConfigRow(m_demo.db(), m_demo.sessao()).programa(), 3);
}

TEST_F(OrderTransmissionTest, NothingMarkedWithItemsSaysSo)
{
    platform::ui::ScriptedDialogs dialogs;
    orders::OrderTransmission transmission(m_demo.db(), m_demo.sessao(), m_directives, m_directives, m_config, m_paths, {});
    // A marked row without items counts as nothing selected, which gives a different message from
    // an empty list.
    transmission.transmitMarked({list()[1]});
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Pedido(s) deve(m) ser selecionado(s) para transmissão!")});
    transmission.transmitMarked({});
    EXPECT_EQ(dialogs.texts().value(1), QStringLiteral("Não existem pedidos para transmissão!"));
}

TEST_F(OrderTransmissionTest, AnOrderBelowItsMinimumIsHeldBackWithTheMinimumInTheMessage)
{
    m_directives.BLK_PED_INF_MIN = "S";
    m_demo.exec("UPDATE COND_PRAZO SET MINIMO = NULL WHERE COD_COND = 1");
    // With COND_PRAZO's minimum null, FATURAMENTO's 20000 applies, and 14814.72 falls below it.
    m_demo.exec("UPDATE FATURAMENTO SET MINIMO = 20000 WHERE COD_COND = 1");
    platform::ui::ScriptedDialogs dialogs;
    orders::OrderTransmission transmission(m_demo.db(), m_demo.sessao(), m_directives, m_directives, m_config, m_paths, {});

    transmission.transmitMarked({list()[0]});

    EXPECT_EQ(dialogs.texts(), QStringList{"Pedido nº 00000001 não poderá ser exportado,\rporque não atingiu o valor mínimo de "
                                           "R$20.000,00"});
    EXPECT_FALSE(m_demo.folder().exists("enviar/PEDIDO.JSON"));
    EXPECT_EQ(core::ConfigRow(m_demo.db(), m_demo.sessao()).programa(), 3);

    // Under the minimum of nothing the order passes.
    m_demo.exec("UPDATE FATURAMENTO SET MINIMO = 0 WHERE COD_COND = 1");
    // With a minimum of 0, the 14814.72 order passes.
    EXPECT_TRUE(orders::CheckExportMinimum(m_demo.db(), m_demo.sessao(), "00000001"));
}

namespace {

// Environment variables the parent sets to tell the child its demo folder and the message prefix
// to stop at.
constexpr char ChildFolderVariable[] = "TESSORA_TRANSMISSION_KILL_FOLDER";
constexpr char ChildStopVariable[] = "TESSORA_TRANSMISSION_KILL_AT";

// Dialogs that answer Yes, except that the message beginning with `at` stops the process there:
// it says so and waits to be killed.
class StoppingDialogs : public platform::ui::Dialogs
{
public:
    // m_scope installs this object as the dialogs for as long as it lives.
    explicit StoppingDialogs(QString at) : m_at(std::move(at)), m_scope(*this) {}
    Answer show(const platform::ui::Message& message) override
    {
        if (message.text.startsWith(m_at)) {
            // std::endl flushes, so the parent sees STOPPED while the child blocks.
            std::cout << "STOPPED" << std::endl;
            std::getchar(); // the test never writes: this process ends by being killed
        }
        // Every other message, the confirmation and the connect question included, gets Yes.
        return Answer::Yes;
    }
    Answer show(const platform::ui::ButtonDialog& dialog) override { return defaultAnswer(dialog); }

private:
    QString m_at;
    platform::ui::DialogsScope m_scope;
};

// The child of OrderTransmissionTest.AKilledTransmissionLeavesNoFileOrTheWholeFile: transmits
// the two marked orders of the folder's database and stops at the message it is told.
TESSORA_HELPER(OrderTransmissionChild, TransmitsUntilKilled)
{
    const QString folder = qEnvironmentVariable(ChildFolderVariable);
    ASSERT_FALSE(folder.isEmpty());
    // The database opened next is the parent's demo folder, not the program's own.
    platform::os::ProgramFolder::setOverride(folder);
    core::Database database;
    core::StartWorkingSession(database.db(), database.Sessao());
    auto directives = core::readDirectives(database.db(), database.Sessao());
    ASSERT_TRUE(directives);
    // Matches the fixture's setting, so the minimum check does not stop the child.
    directives.value().BLK_PED_INF_MIN = QStringLiteral("N");
    core::TConfigCon config;
    core::PathConfig paths;
    StoppingDialogs dialogs(qEnvironmentVariable(ChildStopVariable));
    orders::OrderTransmission transmission(database.db(), database.Sessao(), directives.value(), directives.value(), config,
                                           paths, {});
    // The same two marked rows as the first two of list(); both have items in this test.
    transmission.transmitMarked({{"00000001", "1", "N", "5", "1", "1", "28", "", "obs", QDateTime(QDate(2026, 12, 16), QTime(10, 0))},
                               {"00000002", "1", "N", "6", "1", "1", "28", "", "", QDateTime(QDate(2026, 12, 16), QTime(11, 0))}});
    // Reached only if the run ended without showing the stop message.
    FAIL() << "the transmission ended before it was killed";
}

} // namespace

// A transmission killed before its file is written leaves none; killed once it is written, the
// whole file, the program switch already restored.
TEST_F(OrderTransmissionTest, AKilledTransmissionLeavesNoFileOrTheWholeFile)
{
    // Gives 00000002 an item, so both marked orders go into the file.
    m_demo.exec("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO) VALUES ('00000002', " + m_product
                + ", 3, 10.0000, 0)");
    QByteArray whole;
    {
        // The file a transmission that runs to its end writes (not connecting).
        platform::ui::ScriptedDialogs dialogs;
        dialogs.answer({Answer::Yes, Answer::No});
        orders::OrderTransmission(m_demo.db(), m_demo.sessao(), m_directives, m_directives, m_config, m_paths, {})
            .transmitMarked(list());
        // The reference file a complete run writes, compared byte for byte with what a killed
        // child leaves.
        whole = m_demo.folder().read("enviar/PEDIDO.JSON");
        ASSERT_EQ(whole.count("NRPEDCLI"), 2) << whole.toStdString();
        // Removed so each child's leftovers are judged on an empty send folder.
        ASSERT_TRUE(QFile::remove(m_demo.folder().file("enviar/PEDIDO.JSON")));
    }
    // Commits and closes the parent's connection before the children open the same database; it is
    // reopened at the end.
    m_demo.sessao().commit();
    m_demo.db().close();

    // The confirmation comes before the file is written, and the "ready" question comes after it.
    const struct { const char* at; bool written; } stops[] = {{"Confirmar a sele", false}, {"Pedidos prontos", true}};
    for (const auto& stop : stops) {
        QProcess child;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildFolderVariable), m_demo.folder().path());
        environment.insert(QString::fromLatin1(ChildStopVariable), QString::fromUtf8(stop.at));
        child.setProcessEnvironment(environment);
        // Starts this test binary again with the helper option naming the child test.
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(testing_support::HelperOption) + QStringLiteral("OrderTransmissionChild.TransmitsUntilKilled")});
        ASSERT_TRUE(child.waitForStarted(30000));
        QByteArray output;
        // Reads until STOPPED appears, the child ends, or a minute passes with no output.
        while (!output.contains("STOPPED") && child.state() == QProcess::Running && child.waitForReadyRead(60000))
            output += child.readAllStandardOutput();
        ASSERT_TRUE(output.contains("STOPPED")) << stop.at << output.toStdString();
        // Killing leaves the child no chance to clean up, so the folder shows exactly what it had
        // done.
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));

        // Hidden files are listed too, so a leftover temporary file would fail the check.
        const QStringList left = QDir(m_demo.folder().file("enviar")).entryList(QDir::Files | QDir::Hidden);
        if (stop.written) {
            EXPECT_EQ(left, QStringList{"PEDIDO.JSON"}) << stop.at;
            EXPECT_EQ(m_demo.folder().read("enviar/PEDIDO.JSON"), whole);
        } else {
            EXPECT_TRUE(left.isEmpty()) << stop.at << left.join(' ').toStdString();
        }
    }
    m_demo.db().open();
    m_demo.sessao().start();
    // The program is 3 again after the kill at the "ready" question, so it was restored before
    // that question.
    EXPECT_EQ(core::ConfigRow(m_demo.db(), m_demo.sessao()).programa(), 3);
}
