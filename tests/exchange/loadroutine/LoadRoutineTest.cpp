#include "exchange/loadroutine/LoadRoutine.h"

#include "core/startsteps/MainWindowCreation.h"
#include "platform/db/Statement.h"
#include "platform/os/QuotedPart.h"
#include "platform/ui/ScriptedDialogs.h"
#include "shared/FilePackage.h"
#include "support/TempDatabase.h"
#include "support/ReceivedJson.h"
#include "support/TempProgramFolder.h"
#include "tools/demoload/DemoLoad.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using testing_support::TempProgramFolder;

namespace {

qint64 count(core::Database& d, const QString& sql)
{
    platform::db::Statement s(d.db(), d.Sessao(), sql);
    s.execute();
    return s.field(0).asInt64();
}

} // namespace

// A new installation as the program starts it: the shipped schema, mapping and settings, and a
// load package received with the first exchange.
TEST(LoadRoutineTest, ANewInstallationAsksItsCodeImportsTheReceivedLoadAndDecodesItsPrices)
{
    TempProgramFolder folder;
    for (const char* name : {"db.XML", "CONF.json", "settings.conf"})
        folder.ship(QLatin1String(name));
    platform::ui::ScriptedDialogs dialogs;
    core::MainWindowCreation creation;
    ASSERT_TRUE(creation.run());
    ASSERT_TRUE(creation.priceCipher().has_value());

    // The server's load, packed as it arrives in receber\pedido.
    const auto mapping = exchange::LoadMapping::read(folder.file("CONF.json"));
    ASSERT_TRUE(mapping.ok());
    tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(0.005));
    writer.setCipher(&*creation.priceCipher(), tools::DemoLoadWriter::defaultEncipheredTables());
    ASSERT_TRUE(writer.write(folder.file("load")).ok());
    ASSERT_TRUE(QDir().mkpath(folder.file("receber/pedido")));
    ASSERT_TRUE(shared::CompressFiles(folder.file("load"), folder.file("receber/pedido/cargaJSON._zip"), "*.*", true));
    folder.write("tessora.ini", "3001\r\nsync.example\r\n");

    core::TConfigCon config;
    bool firstRunCheck = false;
    core::TDiretivas directives = creation.directives();
    int firstLoads = 0;
    int buttonsOff = 0;
    exchange::LoadRoutineHooks hooks;
    hooks.askUserCode = [] { return QStringLiteral("rep42"); };
    hooks.requestFirstLoad = [&] { ++firstLoads; };
    hooks.setButtonsEnabled = [&](bool enabled) { buttonsOff += enabled ? -1 : 1; };
    core::Database& d = creation.database();
    exchange::LoadRoutine routine({d.db(), d.Sessao(), config, firstRunCheck, directives, &*creation.priceCipher()}, hooks);

    ASSERT_TRUE(routine.run());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(buttonsOff, 0);
    EXPECT_EQ(firstLoads, 1);
    EXPECT_EQ(config.userCode, QStringLiteral("REP42"));
    EXPECT_FALSE(folder.exists("receber/pedido/cargaJSON._zip"));
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM CONFIG WHERE USUARIO = 'REP42' AND PORTA = 3001 AND IP = 'sync.example'"), 1);
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM PRODUTO"), writer.rowCounts().at("PRODUTO"));
    EXPECT_NE(directives.CPT, QStringLiteral("NULL"));
    EXPECT_TRUE(config.priceTablesDecoded);
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM TMP_PRODUTO WHERE UPDATED = 1"), writer.rowCounts().at("TMP_PRODUTO"));

    // The next run has nothing new: the code is known and nothing is decoded again.
    ASSERT_TRUE(routine.run());
    EXPECT_EQ(firstLoads, 1);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();

    // A damaged package is reported and kept for the updater to set aside; the data stay.
    folder.write("receber/pedido/cargaJSON._zip", "not a package");
    EXPECT_TRUE(routine.run());
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().value(0).startsWith(QStringLiteral("Não foi possível descompactar a carga recebida.")));
    EXPECT_TRUE(folder.exists("receber/pedido/cargaJSON._zip"));
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM PRODUTO"), writer.rowCounts().at("PRODUTO"));
}

// Each start runs the load routine, which decodes what a load left enciphered. After a finished
// load nothing is left: a later start must not read the price tables whole to find that out, and
// must still decode a row that was left over.
TEST(LoadRoutineTest, ALaterStartFindsWhatIsLeftToDecodeWithoutReadingThePriceTablesWhole)
{
    TempProgramFolder folder;
    for (const char* name : {"db.XML", "CONF.json", "settings.conf"})
        folder.ship(QLatin1String(name));
    platform::ui::ScriptedDialogs dialogs;
    const auto run = [&](core::MainWindowCreation& creation) {
        core::TConfigCon config;
        bool firstRunCheck = false;
        core::TDiretivas directives = creation.directives();
        exchange::LoadRoutineHooks hooks;
        hooks.askUserCode = [] { return QStringLiteral("rep42"); };
        core::Database& d = creation.database();
        return exchange::LoadRoutine({d.db(), d.Sessao(), config, firstRunCheck, directives, &*creation.priceCipher()}, hooks).run();
    };
    QString price;
    {
        core::MainWindowCreation creation;
        ASSERT_TRUE(creation.run());
        const auto mapping = exchange::LoadMapping::read(folder.file("CONF.json"));
        ASSERT_TRUE(mapping.ok());
        tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(0.005));
        writer.setCipher(&*creation.priceCipher(), tools::DemoLoadWriter::defaultEncipheredTables());
        ASSERT_TRUE(writer.write(folder.file("receber/tudo")).ok());
        ASSERT_TRUE(run(creation));
        core::Database& d = creation.database();
        price = testing_support::queryRows(d.db(), d.Sessao(), "SELECT PRECO FROM TMP_PRODUTO WHERE COD_PROD = (SELECT MIN(COD_PROD) FROM TMP_PRODUTO)").value(0);
        ASSERT_FALSE(price.isEmpty());
    }
    for (const bool leftOver : {false, true}) {
        SCOPED_TRACE(leftOver ? "a row left to decode" : "nothing left");
        core::MainWindowCreation creation;
        ASSERT_TRUE(creation.run());
        core::Database& d = creation.database();
        if (leftOver) {
            platform::db::Statement(d.db(), d.Sessao(), "UPDATE TMP_PRODUTO SET PRECO = NULL, UPDATED = NULL "
                                                        "WHERE COD_PROD = (SELECT MIN(COD_PROD) FROM TMP_PRODUTO)").execute();
            d.Sessao().commitRetaining();
        }
        const auto before = testing_support::tableStats(d.db());
        ASSERT_TRUE(run(creation));
        const auto after = testing_support::tableStats(d.db());
        for (const auto& [table, counts] : after) {
            if (!table.startsWith(QStringLiteral("TMP_")))
                continue;
            const auto was = before.find(table);
            EXPECT_EQ(counts.naturalReads - (was == before.end() ? 0 : was->second.naturalReads), 0) << table.toStdString();
        }
        EXPECT_EQ(testing_support::queryRows(d.db(), d.Sessao(), "SELECT PRECO, UPDATED FROM TMP_PRODUTO WHERE COD_PROD = (SELECT MIN(COD_PROD) FROM TMP_PRODUTO)"),
                  QStringList{price + QStringLiteral("|1")});
        EXPECT_EQ(count(d, "SELECT COUNT(*) FROM TMP_PRODUTO WHERE UPDATED IS DISTINCT FROM 1"), 0);
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

// A received value of any size is quoted in the load's message by its start only: a message box
// then has a few lines to lay out, not the value (a 100 MB name once held the start for minutes,
// at every start, as the file stays for the next try).
TEST(LoadRoutineTest, AHugeReceivedValueIsQuotedByItsStartInTheLoadsMessage)
{
    TempProgramFolder folder;
    for (const char* name : {"db.XML", "CONF.json", "settings.conf"})
        folder.ship(QLatin1String(name));
    platform::ui::ScriptedDialogs dialogs;
    core::MainWindowCreation creation;
    ASSERT_TRUE(creation.run());
    const auto mapping = exchange::LoadMapping::read(folder.file("CONF.json"));
    ASSERT_TRUE(mapping.ok());
    tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(0.005));
    writer.setCipher(&*creation.priceCipher(), tools::DemoLoadWriter::defaultEncipheredTables());
    ASSERT_TRUE(writer.write(folder.file("receber/tudo")).ok());

    // The first customer's company name becomes 100 MB long.
    QByteArray customers = folder.read("receber/tudo/CLIENTE.json");
    ASSERT_TRUE(testing_support::replaceFirstText(customers, "RZSOC", QByteArray(100 * 1024 * 1024, 'A')));
    folder.write("receber/tudo/CLIENTE.json", customers);
    customers.clear();

    core::TConfigCon config;
    bool firstRunCheck = false;
    core::TDiretivas directives = creation.directives();
    exchange::LoadRoutineHooks hooks;
    hooks.askUserCode = [] { return QStringLiteral("rep42"); };
    core::Database& d = creation.database();
    exchange::LoadRoutine routine({d.db(), d.Sessao(), config, firstRunCheck, directives, &*creation.priceCipher()}, hooks);
    EXPECT_FALSE(routine.run());

    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join('\n').left(2000).toStdString();
    const QString message = dialogs.texts().value(0);
    EXPECT_LT(message.size(), 2000) << message.left(2000).toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("\"") + QString(platform::os::QuotedLength, u'A') + QStringLiteral("…\" tem 104857600 caracteres")))
        << message.toStdString();
}

// Control characters of a received value reach the load's message as visible marks: its lines
// stay those of the message, nothing beeps, clears or turns the text around.
TEST(LoadRoutineTest, ControlCharactersOfAReceivedValueAreShownAsMarksInTheLoadsMessage)
{
    TempProgramFolder folder;
    for (const char* name : {"db.XML", "CONF.json", "settings.conf"})
        folder.ship(QLatin1String(name));
    platform::ui::ScriptedDialogs dialogs;
    core::MainWindowCreation creation;
    ASSERT_TRUE(creation.run());
    const auto mapping = exchange::LoadMapping::read(folder.file("CONF.json"));
    ASSERT_TRUE(mapping.ok());
    tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(0.005));
    ASSERT_TRUE(writer.write(folder.file("receber/tudo")).ok());
    // The first customer's company name: CR LF, ESC, NUL, BEL and a right-to-left override, and
    // too long for its column.
    QByteArray customers = folder.read("receber/tudo/CLIENTE.json");
    ASSERT_TRUE(testing_support::replaceFirstText(customers, "RZSOC", "RZ\\r\\nSOC\\u001b[2J\\u0000\\u0007\\u202eROC" + QByteArray(90, 'B')));
    folder.write("receber/tudo/CLIENTE.json", customers);

    core::TConfigCon config;
    bool firstRunCheck = false;
    core::TDiretivas directives = creation.directives();
    exchange::LoadRoutineHooks hooks;
    hooks.askUserCode = [] { return QStringLiteral("rep42"); };
    core::Database& d = creation.database();
    exchange::LoadRoutine routine({d.db(), d.Sessao(), config, firstRunCheck, directives, nullptr}, hooks);
    EXPECT_FALSE(routine.run());

    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join('\n').toStdString();
    const QString message = dialogs.texts().value(0);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Falha ao importar: CLIENTE;\rContador de registros: 1\rMotivo: "))) << message.toStdString();
    // The override is no character of the code page the columns hold: it is "?" already.
    EXPECT_TRUE(message.contains(QStringLiteral("RZ\u240d\u240aSOC\u241b[2J\u2400\u2407?ROC"))) << message.toStdString();
    for (const QChar raw : {QChar(u'\n'), QChar(u'\x1b'), QChar(u'\0'), QChar(u'\x07'), QChar(u'\u202e')})
        EXPECT_FALSE(message.contains(raw)) << "U+" << std::hex << unsigned(raw.unicode());
    // The message's own lines: its template's, then the routine's last word.
    EXPECT_EQ(message.count(u'\r'), 5) << message.toStdString();
}
