/*
 * Tests buildOrderJson, which writes orders as a JSON array with one member, brace or bracket per
 * line, each line CRLF-ended and encoded through CodePage. Every member after the first starts
 * with a comma. Three directive sets are compared byte for byte: plain prices, enciphered prices
 * with kits and per-line terms, and per-item fields. The expected bytes are built with the same
 * encoding by lines().
 */
#include "orders/transmission/OrderJson.h"

#include "core/directives/TDiretivas.h"
#include "platform/os/CodePage.h"

#include <gtest/gtest.h>

namespace {

// Encodes each fragment with CodePage::encode before appending CRLF, so accented text such as "às"
// matches the builder's bytes.
QByteArray lines(const QStringList& fragments)
{
    QByteArray bytes;
    for (const QString& f : fragments)
        bytes += platform::os::CodePage::encode(f) + "\r\n";
    return bytes;
}

// The first order has two terms (28, 56) and an OBS with quotes and a backslash. Its items carry
// both comma-decimal prices and enciphered texts. The second order has empty second term, OBS and
// most item fields.
const QVector<orders::OrderJsonOrder> Orders = {
    {"00000012", "77", "1", "3", "28", "56", "Entregar às 8h \"urgente\" \\ fundos", QDateTime(QDate(2026, 1, 5), QTime(9, 7, 3)),
     {{"4711", "3", "10", "1234,56", "0AB12", "3,5", "0CD34", "CX", "2", "-1", "0", "0,42"},
      {"815", "3", "1", "9,9", "0EF56", "0", "0GH78", "UN", "1", "9", "1", "0"}}},
    {"00000013", "78", "2", "1", "0", "", "", QDateTime(QDate(2026, 1, 6), QTime(10, 0)), {{"99", "", "2", "1", "", "0", "", "", "", "-1", "0", ""}}},
};

} // namespace

// Three directive sets of the distributor, each with its members, byte for byte.
TEST(OrderJson, TheDirectivesChooseTheMembers)
{
    // Starts from the defaults and sets every flag these cases depend on explicitly.
    core::TDiretivas plain = core::defaultDirectives();
    plain.CPT = "NULL";
    plain.GRAVA_INFO_VR = "S";
    plain.GRAVA_INFO_DESC = "S";
    plain.GRAVA_COND_ITEM = "N";
    plain.TIPO_UNID_PROD = "N";
    plain.SEPARA_LINHA = "N";
    plain.PRAZO_LINHA = "N";
    plain.USA_KIT = "N";
    plain.GRAVA_INFO_ST = "N";
    // In the OBS, each `"` becomes `\"` and each `\` becomes `\\`. The timestamp is written
    // day/month/year with seconds, and LAYOUT is always "1".
    const QStringList header1 = {"\"NRPEDCLI\":\"00000012\"", ",\"CDCLI\":\"77\"", ",\"CDFIL\":\"1\"", ",\"IDCOND\":\"3\"",
                                 ",\"IDPZ\":\"28\"", ",\"OBS\":\"Entregar às 8h \\\"urgente\\\" \\\\ fundos\"",
                                 ",\"DTHRPEDDIGIT\":\"05/01/2026 09:07:03\"", ",\"LAYOUT\":\"1\""};
    // An empty OBS is still written, as "".
    const QStringList header2 = {"\"NRPEDCLI\":\"00000013\"", ",\"CDCLI\":\"78\"", ",\"CDFIL\":\"2\"", ",\"IDCOND\":\"1\"",
                                 ",\"IDPZ\":\"0\"", ",\"OBS\":\"\"", ",\"DTHRPEDDIGIT\":\"06/01/2026 10:00:00\"", ",\"LAYOUT\":\"1\""};
    // Plain prices give PRECO and DESC as given, with TPPROD "0". The second item object opens
    // with ",{".
    EXPECT_EQ(orders::buildOrderJson(Orders, plain),
              lines(QStringList{"[", "{"} + header1
                    + QStringList{",\"ITENS\":", "[", "{", "\"CDPROD\":\"4711\"", ",\"QTDE\":\"10\"", ",\"PRECO\":\"1234,56\"",
                                  ",\"DESC\":\"3,5\"", ",\"TPPROD\":\"0\"", "}", ",{", "\"CDPROD\":\"815\"", ",\"QTDE\":\"1\"",
                                  ",\"PRECO\":\"9,9\"", ",\"DESC\":\"0\"", ",\"TPPROD\":\"0\"", "}", "]", "}", ",{"}
                    + header2
                    + QStringList{",\"ITENS\":", "[", "{", "\"CDPROD\":\"99\"", ",\"QTDE\":\"2\"", ",\"PRECO\":\"1\"",
                                  ",\"DESC\":\"0\"", ",\"TPPROD\":\"0\"", "}", "]", "}", "]"}));

    core::TDiretivas enciphered = plain;
    enciphered.CPT = "PRODUTO";
    enciphered.PRAZO_LINHA = "O";
    enciphered.SEPARA_LINHA = "O";
    enciphered.USA_KIT = "S";
    const QByteArray second = orders::buildOrderJson({Orders[0]}, enciphered);
    EXPECT_EQ(second, lines(QStringList{"[", "{"} + header1
                            + QStringList{",\"PZSLINHA\":", "[", "{", "\"IDPZ\":\"28\"", ",\"CDLINHA\":\"1\"", "}", ",{",
                                          "\"IDPZ\":\"56\"", ",\"CDLINHA\":\"2\"", "}", "]", ",\"ITENS\":", "[", "{",
                                          "\"CDPROD\":\"4711\"", ",\"QTDE\":\"10\"", ",\"CPRECO\":\"0AB12\"", ",\"CDESC\":\"0CD34\"",
                                          ",\"TPPROD\":\"0\"", ",\"CDKIT\":\"-1\"", ",\"BONIF\":\"0\"", "}", ",{",
                                          "\"CDPROD\":\"815\"", ",\"QTDE\":\"1\"", ",\"CPRECO\":\"0EF56\"", ",\"CDESC\":\"0GH78\"",
                                          ",\"TPPROD\":\"0\"", ",\"CDKIT\":\"9\"", ",\"BONIF\":\"1\"", "}", "]", "}", "]"}));

    // PRECO and DESC disappear, while IDCOND, UNID, CDLINHA and ST are written per item even when
    // empty.
    core::TDiretivas perItem = plain;
    perItem.GRAVA_INFO_VR = "N";
    perItem.GRAVA_INFO_DESC = "N";
    perItem.GRAVA_COND_ITEM = "S";
    perItem.TIPO_UNID_PROD = "M";
    perItem.SEPARA_LINHA = "S";
    perItem.GRAVA_INFO_ST = "S";
    EXPECT_EQ(orders::buildOrderJson({Orders[1]}, perItem),
              lines(QStringList{"[", "{"} + header2
                    + QStringList{",\"ITENS\":", "[", "{", "\"CDPROD\":\"99\"", ",\"IDCOND\":\"\"", ",\"QTDE\":\"2\"",
                                  ",\"UNID\":\"\"", ",\"CDLINHA\":\"\"", ",\"TPPROD\":\"0\"", ",\"ST\":\"\"", "}", "]", "}", "]"}));
}
