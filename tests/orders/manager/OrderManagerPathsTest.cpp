// The order manager's less travelled ways, each through the window: the transmission's minimum,
// folder and error messages and its counts, the deletion's messages and the row it keeps, and
// " Voltar" with an exchange under way.

#include "orders/managerui/OrderListModel.h"
#include "orders/managerui/TFrmConsultaPedido.h"

#include "../DemoOrderFolder.h"
#include "core/config/ConfigRow.h"
#include "core/config/ProgramPaths.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using platform::ui::Answer;

namespace {

// Each test gets a new demo folder and a fixture built in SetUp; the transmission test changes
// m_directives per case before it builds the window, so the directives the window is given are the
// ones set just before `window()`.
class OrderManagerPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_directives = demo.directives();
        // Off by default; only the transmission cases that expect the "Pedido bloqueado" path turn
        // it on, at the `BLK_PED_INF_MIN` line in the loop.
        m_directives.BLK_PED_INF_MIN = "N";
        core::ConfigRow row(demo.db(), demo.sessao());
        // The configuration row must exist and name program 1. The transmission test checks
        // afterwards that the program is still 1, and program 1's DIRPEDIDO is the folder the
        // orders file goes to.
        row.insertIfMissing(QStringLiteral("12"));
        row.setPrograma(1);
        // The program's own "enviar" folder, where PEDIDO.JSON is written; the transmission loop
        // removes and recreates it for each case.
        QDir().mkpath(demo.folder().file("enviar"));
        m_product = demo.scalar("SELECT FIRST 1 COD_PROD FROM PRODUTO ORDER BY COD_PROD");
    }

    // An order of customer 10001 (branch 2, condition 1, term 3) with three units of one item at
    // `price`; `billed` as FATURADO's value (empty: null).
    void order(const QString& id, int price = 10, const QString& billed = QStringLiteral("N"))
    {
        // The same term goes into the order's PRAZO and the item's PZ, and condition 1 with term 3
        // is the COND_PRAZO row whose line minimum the transmission test raises.
        const int term = 3;
        demo.exec(QStringLiteral("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, ENVIADO, FATURADO, DTCRIACAO) "
                                 "VALUES ('%1', 10001, '2', 1, %2, 'N', %3, CURRENT_TIMESTAMP)")
                      .arg(id)
                      .arg(term)
                      .arg(billed.isEmpty() ? QStringLiteral("NULL") : u'\'' + billed + u'\''));
        demo.exec(QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, PZ, QTDE, PRECO, DESCONTO) VALUES ('%1', %2, %3, 3, %4, 0)")
                      .arg(id, m_product)
                      .arg(term)
                      .arg(price));
    }

    std::unique_ptr<orders::TFrmConsultaPedido> window()
    {
        std::unique_ptr<orders::TFrmConsultaPedido> w(
            new orders::TFrmConsultaPedido({demo.db(), demo.sessao(), m_directives, config, paths, {}, {}, {}, &demo.priceCipher()}));
        // Kept alive on close, so that hiding or closing it, as " Voltar" does, leaves the object
        // for the unique_ptr to delete and still lets the test ask isVisible().
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return w;
    }

    static int rowOf(orders::TFrmConsultaPedido& w, const QString& id)
    {
        for (int i = 0; i < w.model()->rowCount(); ++i)
            if (w.model()->rows()[i].order.ID == id)
                return i;
        // Absent ids give -1, which `mark` turns into an invalid index; setData then fails and the
        // assertion names the id.
        return -1;
    }

    static void mark(orders::TFrmConsultaPedido& w, const QStringList& ids)
    {
        // An ASSERT in a void helper only leaves `mark`, not the test, so a missing row still lets
        // the test's later checks run and fail.
        for (const QString& id : ids)
            ASSERT_TRUE(w.model()->setData(w.model()->index(rowOf(w, id), 0), Qt::Checked, Qt::CheckStateRole)) << id.toStdString();
    }

    DemoOrderFolder demo;
    core::TDiretivas m_directives;
    core::TConfigCon config;
    core::PathConfig paths;
    QString m_product;
};

} // namespace

TEST_F(OrderManagerPathsTest, TheTransmissionsMessagesAndCounts)
{
    // The first order misses the minimum of its product line; the second reaches it.
    demo.exec("UPDATE COND_PRAZO SET MINIMO = 0, MINIMO_LINHA1 = 0, MINIMO_LINHA2 = 0");
    // With every other minimum at zero, only the line minimum of condition 1, term 3 can block an
    // order.
    demo.exec("UPDATE FATURAMENTO SET MINIMO = 0, DESATIVA_MINIMO_LINHA = 'N'");
    // Orders split by product line, each line on its term's minimum.
    demo.exec("UPDATE PARAM_PE SET SEPARA_LINHA = 'S', PRAZO_LINHA = 'S'");
    // Order 1 is 3 × 10 = 30 and order 2 is 3 × 10000 = 30000 against a line minimum of 9999, so
    // only order 1 is blocked. The message at `minimum` shows that value as R$9.999,00.
    demo.exec("UPDATE OR INSERT INTO COND_PRAZO (COD_COND, ID_PRAZO, MINIMO, MINIMO_LINHA1, MINIMO_LINHA2, ORDEM) "
              "VALUES (1, 3, 0, 9999, 9999, 3) MATCHING (COD_COND, ID_PRAZO)");
    const QString line = demo.scalar("SELECT L.NOME FROM LINHA L JOIN PRODUTO P ON L.CDLINHA = COALESCE(P.CDLINHA, 1) "
                                     "WHERE P.COD_PROD = " + m_product);
    ASSERT_FALSE(line.isEmpty());
    const QString confirm = QStringLiteral("Confirmar a seleção de (2) pedidos para transmissão?");
    const QString minimum = "Pedido nº 00000001 não poderá ser exportado,\rporque não atingiu o valor mínimo de R$9.999,00"
                            ",\rPara a linha \"" + line + "\"";
    const QString goOn = QStringLiteral("Continuar envio dos outros pedidos selecionados?");
    const QString ready = QStringLiteral("Pedidos prontos para transmissão!\rDeseja conectar?");

    struct Case
    {
        const char* name;
        bool minimumBlocks;
        QString billed;              // FATURADO of both orders (empty: null)
        std::function<void()> arrange;
        QList<Answer> answers;
        QStringList texts;
        QString lastCaption;         // of the last message, when it matters
        std::optional<QByteArray> sent; // the orders in the file; nothing: no file
    };
    // Answers are used in order. Case 1: Yes to confirm, Ok to the minimum, Yes to going on, No to
    // connecting, so the file holds only 00000002. Case 2: No to going on, so no file is written.
    // Case 5 writes a file inside enviar/PEDIDO.JSON/, which makes that path a folder, so writing
    // the orders file fails.
    const Case cases[] = {
        {"the first misses its line minimum and the user goes on", true, "N", {}, {Answer::Yes, Answer::Ok, Answer::Yes, Answer::No},
         {confirm, minimum, goOn, ready}, "Confirmação!", QByteArray("00000002")},
        {"the first misses its line minimum and the user stops", true, "N", {}, {Answer::Yes, Answer::Ok, Answer::No},
         {confirm, minimum, goOn}, "Pedido bloqueado", std::nullopt},
        {"orders never billed nor returned count as not billed", false, QString(), {}, {Answer::Yes, Answer::No},
         {confirm, ready}, "Confirmação!", QByteArray("0000000100000002")},
        // The program's own enviar is made when missing; a folder set to another path is not.
        {"the order folder is missing", false, "N", [this] { demo.exec("UPDATE PROGRAMAS SET DIRPEDIDO = 'pedidos\\' WHERE CODIGO = 1"); },
         {Answer::Yes}, {confirm, "Diretório parametrizado \"pedidos\\\", não existe!"}, "Diretório inválido!", std::nullopt},
        {"an unexpected failure", false, "N", [this] { demo.folder().write("enviar/PEDIDO.JSON/in the way", "x"); },
         {Answer::Yes}, {confirm, "Erro:\r"}, QString(), std::nullopt},
    };
    // Read once so that each iteration can restore the value the folder case overwrites.
    const QString dirPedido = demo.scalar("SELECT DIRPEDIDO FROM PROGRAMAS WHERE CODIGO = 1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        demo.exec("DELETE FROM PEDIDO_ITEM");
        demo.exec("DELETE FROM PEDIDO");
        demo.exec("UPDATE PROGRAMAS SET DIRPEDIDO = '" + dirPedido + "' WHERE CODIGO = 1");
        QDir(demo.folder().file("enviar")).removeRecursively();
        QDir().mkpath(demo.folder().file("enviar"));
        order("00000001", 10, c.billed);
        order("00000002", 10000, c.billed);
        if (c.arrange)
            c.arrange();
        m_directives.BLK_PED_INF_MIN = c.minimumBlocks ? "S" : "N";
        // A new scripted dialog set for each case, so answers and texts never carry over between
        // cases.
        platform::ui::ScriptedDialogs dialogs;
        for (Answer a : c.answers)
            dialogs.answer(a);
        auto w = window();
        mark(*w, {"00000001", "00000002"});

        w->button("btnTransmitPed")->click();

        // Sizes first, with every text joined in the message; the texts are then compared as
        // prefixes, since the error text goes on past "Erro:\r".
        ASSERT_EQ(dialogs.texts().size(), c.texts.size()) << dialogs.texts().join("\n|").toStdString();
        for (int i = 0; i < c.texts.size(); ++i)
            EXPECT_TRUE(dialogs.texts()[i].startsWith(c.texts[i])) << dialogs.texts()[i].toStdString();
        if (!c.lastCaption.isEmpty()) {
            EXPECT_EQ(dialogs.messages().last().caption, c.lastCaption);
        }
        // Every scripted answer was asked for: no message was skipped.
        EXPECT_EQ(dialogs.unusedAnswers(), 0);
        EXPECT_FALSE(config.orderManagerExchange);
        EXPECT_EQ(core::ConfigRow(demo.db(), demo.sessao()).programa(), 1);
        if (c.sent) {
            QByteArray keys;
            const QByteArray json = demo.folder().read("enviar/PEDIDO.JSON");
            // `"NRPEDCLI":"` is 12 characters long, so the 8 characters after it are the order's
            // id. Searching again from at + 1 collects each id in file order, for example
            // "0000000100000002".
            for (qsizetype at = json.indexOf("\"NRPEDCLI\":\""); at >= 0; at = json.indexOf("\"NRPEDCLI\":\"", at + 1))
                keys += json.mid(at + 12, 8);
            EXPECT_EQ(keys, *c.sent) << json.toStdString();
        } else {
            EXPECT_FALSE(QFileInfo(demo.folder().file("enviar/PEDIDO.JSON")).isFile());
        }
    }
}

TEST_F(OrderManagerPathsTest, DeletingSaysWhatItDidAndKeepsTheRowWhenNothingIsMarked)
{
    for (const char* id : {"00000001", "00000002", "00000003", "00000004"})
        order(QString::fromLatin1(id));
    platform::ui::ScriptedDialogs dialogs;
    auto w = window();

    // Nothing marked: the message, and the list stays on the row the user was on.
    const int current = rowOf(*w, "00000003");
    // Setting the current row before the click lets the test check it is still on 00000003 after
    // the error message.
    w->grid()->setCurrentIndex(w->model()->index(current, 1));
    w->button("btnExcluiPed")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Escolha ao menos um pedido para exclusão!"});
    EXPECT_EQ(dialogs.messages().last().caption, QStringLiteral("Erro de exclusão!"));
    ASSERT_TRUE(w->grid()->currentIndex().isValid());
    EXPECT_EQ(w->model()->rows()[w->grid()->currentIndex().row()].order.ID, QStringLiteral("00000003"));

    // Three marked and confirmed: the count follows; one left.
    dialogs.clear();
    dialogs.answer(Answer::Yes);
    // Marks are set on the same window after the failed attempt. After confirming, the model is
    // reloaded down to the one order left.
    mark(*w, {"00000001", "00000002", "00000004"});
    w->button("btnExcluiPed")->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{"Confirmar a seleção de (3) pedido(s) para exclusão?", "Foram excluidos (3) pedidos!"}));
    EXPECT_EQ(demo.rows("SELECT ID FROM PEDIDO"), QStringList{"00000003"});
    EXPECT_EQ(w->model()->rowCount(), 1);
}

TEST_F(OrderManagerPathsTest, VoltarDeletesThePendingOrderFileOnlyWithAnExchangeUnderWay)
{
    // A new window for each pass, with PEDIDO.JSON written in the folder's root each time. The
    // flag is cleared either way, but the file goes only when an exchange was under way.
    for (const bool underWay : {false, true}) {
        SCOPED_TRACE(underWay ? "exchange under way" : "no exchange");
        demo.folder().write("PEDIDO.JSON", "[]");
        config.orderManagerExchange = underWay;
        auto w = window();
        w->show();
        w->button("btnVoltar")->click();
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(config.orderManagerExchange);
        EXPECT_EQ(demo.folder().exists("PEDIDO.JSON"), !underWay);
    }
}
