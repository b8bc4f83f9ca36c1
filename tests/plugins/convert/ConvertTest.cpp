/*
 * Tests the order JSON converter and the convert library that wraps it. convertOrderJson turns a
 * Windows-1252 JSON list of orders into fixed-column lines, or refuses values that do not fit
 * their columns. The ConvertLibrary fixture loads the built library by its full path and drives
 * two calls. convertPedido expands a file mask, converts each matching file into one target and
 * lists the sources. distribuiRetorno leaves a received shortage list as the XML return that the
 * shortage import reads back. The last test checks that an unloaded binding reports the missing
 * library in its results.
 */
#include "core/convertdll/ConvertDll.h"
#include "platform/os/CodePage.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramVersion.h"
#include "plugins/brevanto/ShortageOrders.h"
#include "plugins/convert/OrderJsonConverter.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QFile>

using plugins::convert::convertOrderJson;
using testing_support::TempProgramFolder;

namespace {

// An order JSON file as the order manager writes it: one fragment a line, CR LF, Windows-1252.
QByteArray orderJson(const QStringList& lines)
{
    // Each fragment is encoded on its own and ended with CR LF, so the converter sees a file split
    // across many lines rather than one JSON line.
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += platform::os::CodePage::encode(line) + "\r\n";
    return bytes;
}

// The first order carries an accented, quoted observation, two term lines and two items, one of
// them with a kit and a bonus flag. The second order has an empty item list.
const QStringList TwoOrders = {
    "[", "{", "\"NRPEDCLI\":\"00000007\"", ",\"CDCLI\":\"1234\"", ",\"CDFIL\":\"3\"", ",\"IDCOND\":\"12\"",
    ",\"IDPZ\":\"28\"", ",\"OBS\":\"Entregar às 8h, \\\"urgente\\\"\"", ",\"DTHRPEDDIGIT\":\"05/01/2026 09:07:03\"",
    ",\"LAYOUT\":\"1\"", ",\"PZSLINHA\":", "[", "{", "\"IDPZ\":\"28\"", ",\"CDLINHA\":\"1\"", "}", ",{",
    "\"IDPZ\":\"56\"", ",\"CDLINHA\":\"2\"", "}", "]", ",\"ITENS\":", "[", "{", "\"CDPROD\":\"4711\"",
    ",\"QTDE\":\"10\"", ",\"CPRECO\":\"0AB12\"", ",\"TPPROD\":\"0\"", ",\"CDKIT\":\"-1\"", ",\"BONIF\":\"0\"", "}",
    ",{", "\"CDPROD\":\"815\"", ",\"QTDE\":\"123456\"", ",\"TPPROD\":\"0\"", ",\"CDKIT\":\"77\"", ",\"BONIF\":\"1\"",
    "}", "]", "}", ",{", "\"NRPEDCLI\":\"00000008\"", ",\"CDCLI\":\"99\"", ",\"CDFIL\":\"1\"", ",\"IDCOND\":\"1\"",
    ",\"IDPZ\":\"0\"", ",\"OBS\":\"\"", ",\"DTHRPEDDIGIT\":\"06/01/2026 10:00:00\"", ",\"LAYOUT\":\"1\"",
    ",\"ITENS\":", "[", "]", "}", "]"};

const QByteArray TwoOrdersConverted =
    "10000123400000012  000028@@000056\r\n"
    "200000007\r\n"
    "30000000003\r\n"
    "4@00000007\r\n"
    "7000000471100010" "4711      " "BON0\r\n"
    "70000000000815" "0123456" "TCP1" "KIT        77" "BON1\r\n"
    "800002\r\n"
    "10000009900000001  000000\r\n"
    "200000008\r\n"
    "30000000001\r\n"
    "4@00000008\r\n"
    "800000\r\n";

} // namespace

TEST(OrderJsonConverter, ConvertsOrdersIntoFixedColumns)
{
    auto converted = convertOrderJson(orderJson(TwoOrders));
    ASSERT_TRUE(converted) << converted.error().toStdString();
    EXPECT_EQ(converted.value(), TwoOrdersConverted);
}

TEST(OrderJsonConverter, RefusesWhatItCannotWriteInItsColumns)
{
    struct Case { const char* name; QByteArray document; const char* error; };
    // Each expected reason holds what the user needs: the offending value, as in "12A" or "-2", or
    // the limit, as with nine digits against a customer column of eight.
    const Case cases[] = {
        {"not JSON", "NRPEDCLI [", "não é uma lista JSON"},
        {"not a list", "{\"NRPEDCLI\":\"1\"}", "não é uma lista JSON"},
        {"customer with letters", "[{\"NRPEDCLI\":\"1\",\"CDCLI\":\"12A\",\"CDFIL\":\"1\",\"IDCOND\":\"1\",\"IDPZ\":\"1\"}]",
         "cliente \"12A\" não é um número inteiro"},
        {"customer too long", "[{\"NRPEDCLI\":\"1\",\"CDCLI\":\"123456789\",\"CDFIL\":\"1\",\"IDCOND\":\"1\",\"IDPZ\":\"1\"}]",
         "tem mais de 8 dígitos"},
        {"negative quantity", "[{\"NRPEDCLI\":\"1\",\"CDCLI\":\"1\",\"CDFIL\":\"1\",\"IDCOND\":\"1\",\"IDPZ\":\"1\","
                              "\"ITENS\":[{\"CDPROD\":\"5\",\"QTDE\":\"-2\"}]}]", "quantidade \"-2\""},
        {"order without number", "[{\"CDCLI\":\"1\"}]", "sem número"},
    };
    for (const Case& c : cases) {
        auto converted = convertOrderJson(c.document);
        ASSERT_FALSE(converted) << c.name;
        EXPECT_TRUE(converted.error().contains(QString::fromUtf8(c.error))) << c.name << ": " << converted.error().toStdString();
    }
}

class ConvertLibrary : public ::testing::Test
{
protected:
    // An ASSERT in SetUp stops every test of the fixture when the library cannot be loaded from
    // its full path.
    void SetUp() override { ASSERT_TRUE(m_dll.load(QStringLiteral(TESSORA_CONVERT_LIBRARY))); }

    TempProgramFolder m_folder;
    core::ConvertDll m_dll;
};

TEST_F(ConvertLibrary, ConvertsEveryOrderFileOfAMaskAndListsThem)
{
    m_folder.write("enviar/PEDIDO.JSON", orderJson(TwoOrders));
    const QString target = m_folder.file("enviar/tessped.ped");
    const QString list = m_folder.file("tmplistarq.txt");

    // The lower-case mask "*.json" matches PEDIDO.JSON, and the lower-case "padrao" is accepted.
    // So both the mask and the program name are matched without regard to letter case.
    const auto done = m_dll.convertPedido("padrao", m_folder.file("enviar/*.json"), target, m_folder.file("enviar"),
                                          {{"1234", "00.000.000/0001-00"}}, {}, list);

    ASSERT_TRUE(done) << done.error().toStdString();
    EXPECT_EQ(m_folder.read("enviar/tessped.ped"), TwoOrdersConverted);
    // The list file holds each converted source's full path followed by "|".
    EXPECT_EQ(m_folder.read("tmplistarq.txt"), (m_folder.file("enviar/PEDIDO.JSON") + "|").toUtf8());
}

TEST_F(ConvertLibrary, NoOrderFileWritesNothing)
{
    // With no file matching, the call still succeeds and creates neither the target nor the list
    // file.
    const auto done = m_dll.convertPedido("PADRAO", m_folder.file("enviar/PEDIDO.JSON"), m_folder.file("enviar/tessped.ped"),
                                          m_folder.file("enviar"), {}, {}, m_folder.file("tmplistarq.txt"));
    ASSERT_TRUE(done) << done.error().toStdString();
    EXPECT_FALSE(m_folder.exists("enviar/tessped.ped"));
    EXPECT_FALSE(m_folder.exists("tmplistarq.txt"));
}

TEST_F(ConvertLibrary, AnotherProgramsOrderFilesAreRefusedByName)
{
    // The program name alone is refused here, and no target file is written.
    m_folder.write("GOBRIX/PED001.PED", "1000123\r\n7000456\r\n");
    const auto done = m_dll.convertPedido("GOBRIX", m_folder.file("GOBRIX/*.PED"), m_folder.file("enviar/tessped.ped"),
                                          m_folder.file("GOBRIX"), {}, {}, m_folder.file("tmplistarq.txt"));
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().contains("\"GOBRIX\" não é suportada")) << done.error().toStdString();
    EXPECT_FALSE(m_folder.exists("enviar/tessped.ped"));
}

TEST_F(ConvertLibrary, ReturnsAndPagesOfTheStandardProgramNeedNoHandingOver)
{
    core::ConvertDll::ReturnFiles files;
    files.dllFunc = "PADRAO";
    files.receberPedido = m_folder.file("receber/pedido") + "/";
    // For the standard program, distribuiRetorno succeeds with false, meaning nothing was handed
    // over.
    auto handed = m_dll.distribuiRetorno(files, {}, {}, {});
    ASSERT_TRUE(handed) << handed.error().toStdString();
    EXPECT_FALSE(handed.value());

    files.dllFunc = "LUNDAK2";
    // LUNDAK2 fails here with an error naming it.
    handed = m_dll.distribuiRetorno(files, {}, {}, {});
    ASSERT_FALSE(handed);
    EXPECT_TRUE(handed.error().contains("\"LUNDAK2\"")) << handed.error().toStdString();
    // No shortage list arrived: no return for the shortage import.
    EXPECT_FALSE(m_folder.exists("RETORNOS/retorno.xml"));

    // corrigeHtml reports success even though no RETORNO.HTM exists in the folder.
    EXPECT_TRUE(m_dll.corrigeHtml(m_folder.file("receber/pedido/RETORNO.HTM"), m_folder.file("RETORNOS/R1.HTM")));
}

namespace {

// Lines of a shortage list as the server writes them: the header with the customer in columns
// 2-9 and the order in 10-21, the missing items with the product in 2-12 and the quantity in
// 26-35.
QByteArray header(const char* customer, const char* order)
{
    // The customer is padded with zeros to 8 columns and the order with spaces to 12. For example,
    // header("123", "00000012") gives "100000123", then "00000012" and four spaces, then
    // "FATURADO".
    return "1" + QByteArray(customer).rightJustified(8, '0') + QByteArray(order).leftJustified(12, ' ') + "FATURADO\r\n";
}

QByteArray missing(const char* product, int quantity)
{
    // The product is right-aligned in 11 columns and followed by 13 blank ones (1 + 11 + 13 = 25).
    // That puts the 10-column quantity in columns 26-35.
    return "3" + QByteArray(product).rightJustified(11, ' ') + QByteArray(13, ' ')
           + QByteArray::number(quantity).rightJustified(10, ' ') + "UN\r\n";
}

} // namespace

// The shortage list that comes with a return is left, whatever the order program, as the return
// the shortage import reads: the orders' customers and numbers with their missing items.
TEST_F(ConvertLibrary, TheShortageListBecomesTheReturnOfTheShortageImport)
{
    // The list opens with a UTF-8 byte order mark. The item right after the first header is
    // skipped, "2 OBSERVACAO" is passed over, and product "ABC" reads as product 0. The order
    // whose customer is "ABC" is dropped with its items, leaving two orders.
    m_folder.write("Receber/Pedido/FALTAS.TXT",
                   "\xEF\xBB\xBF" + header("123", "00000012") + missing("999", 9) // right after the header: not an item
                       + missing("1001", 4) + "2 OBSERVACAO\r\n" + missing("ABC", 2)
                       + header("ABC", "00000013") + "\r\n" + missing("5", 5)      // a customer that is not a number
                       + header("77", "A-5531") + "\r\n" + missing("2002", 12));
    // This earlier return must give way: the read below must find the two orders of the shortage
    // list.
    m_folder.write("retornos/Retorno.xml", "an earlier return");
    // The result of distribuiRetorno is ignored, because the return must be written for LUNDAK2
    // too, whose call fails as the previous test shows.
    for (const char* program : {"PADRAO", "LUNDAK2"}) {
        SCOPED_TRACE(program);
        core::ConvertDll::ReturnFiles files;
        files.dllFunc = program;
        files.receberPedido = m_folder.file("receber/pedido") + "/";
        (void)m_dll.distribuiRetorno(files, {}, {}, {});

        const QString written = platform::os::Paths::resolve(m_folder.file("RETORNOS/retorno.xml"));
        auto returned = plugins::brevanto::readReturn(written);
        ASSERT_TRUE(returned) << returned.error().toStdString();
        ASSERT_EQ(returned->size(), 2);
        const auto& first = returned->at(0);
        EXPECT_EQ(first.numero, QStringLiteral("00000012"));
        EXPECT_EQ(first.cliente, 123);
        // Orders taken from a shortage list carry BilledOrdersOwn for both billing and term.
        EXPECT_EQ(first.faturamento, plugins::brevanto::BilledOrdersOwn);
        EXPECT_EQ(first.prazo, plugins::brevanto::BilledOrdersOwn);
        EXPECT_EQ(first.faltas, (QVector<plugins::brevanto::Item>{{1001, 4}, {0, 2}}));
        EXPECT_EQ(returned->at(1).numero, QStringLiteral("A-5531"));
        EXPECT_EQ(returned->at(1).cliente, 77);
        EXPECT_EQ(returned->at(1).faltas, (QVector<plugins::brevanto::Item>{{2002, 12}}));
        // The return is removed so that the next program's run is checked on its own output.
        QFile::remove(written);
    }
}

TEST_F(ConvertLibrary, TellsTheVersionItCarries)
{
    // The version from versao and the one in the library file's version data must both equal the
    // program version.
    EXPECT_EQ(m_dll.versao(), std::optional<QString>(QStringLiteral(TESSORA_PROGRAM_VERSION)));
    EXPECT_EQ(platform::os::ProgramVersion::ofFile(QStringLiteral(TESSORA_CONVERT_LIBRARY)),
              std::optional<QString>(QStringLiteral(TESSORA_PROGRAM_VERSION)));
}

TEST(ConvertDllBinding, OnlyARegularFileByItsFullPathIsLoadedAndUnboundCallsSaySo)
{
    core::ConvertDll dll;
    // A bare name is refused even though it names the library: only a full path to an existing
    // file is loaded.
    EXPECT_FALSE(dll.load(QStringLiteral("Convert.so")));
    EXPECT_FALSE(dll.load(QStringLiteral("/nonexistent/Convert.so")));
    EXPECT_FALSE(dll.isLoaded());
    EXPECT_EQ(dll.versao(), std::nullopt);
    // A call on an unloaded binding fails with an error that names the library file.
    const auto done = dll.convertPedido("PADRAO", "/x", "/y", "/z", {}, {}, "/w");
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().contains("Convert.so")) << done.error().toStdString();
}
