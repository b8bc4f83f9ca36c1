/*
 * Tests the order window's setup helpers without a window. It covers which grid columns show under
 * given directives, the label prefixes, screen scaling, padded date labels, and reading the
 * screen-text file, including how its captions and column titles apply.
 */
#include "core/directives/TDiretivas.h"
#include "orders/OrderWindowSetup.h"
#include "support/Assertions.h"

#include <gtest/gtest.h>

using namespace orders;

namespace {

// Field names of the visible columns only, in grid order.
QStringList shown(const QList<GridColumn>& columns)
{
    QStringList fields;
    for (const GridColumn& c : columns)
        if (c.visible)
            fields << c.field;
    return fields;
}

TEST(OrderWindowSetupTest, KitsAndTaxesDecideTheItemsColumns)
{
    struct Case
    {
        const char* usaKit;
        const char* usaSt;
        const char* separaLinha;
        bool kit, bonus, st, line;
    };
    // Each row sets USA_KIT, USA_ST and SEPARA_LINHA and states whether the items grid shows KIT,
    // BONIFICADO, ST with VRLIQST, and CDLINHA. The product grid follows ST the same way and shows
    // PRAZO in no case.
    const Case cases[] = {
        {"S", "N", "N", true, false, false, false},
        {"O", "S", "N", true, true, true, false},
        {"N", "N", "S", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.usaKit) + c.usaSt + c.separaLinha);
        core::TDiretivas d = core::defaultDirectives();
        d.USA_KIT = QString::fromLatin1(c.usaKit);
        d.USA_ST = QString::fromLatin1(c.usaSt);
        d.SEPARA_LINHA = QString::fromLatin1(c.separaLinha);
        const QStringList fields = shown(itemsGridColumns(d));
        EXPECT_EQ(fields.contains("KIT"), c.kit);
        EXPECT_EQ(fields.contains("BONIFICADO"), c.bonus);
        EXPECT_EQ(fields.contains("ST") && fields.contains("VRLIQST"), c.st);
        EXPECT_EQ(fields.contains("CDLINHA"), c.line);
        const QStringList product = shown(productGridColumns(d));
        EXPECT_EQ(product.contains("ST"), c.st);
        EXPECT_FALSE(product.contains("PRAZO"));
    }
}

TEST(OrderWindowSetupTest, LabelPrefixesFollowTaxSubstitution)
{
    core::TDiretivas d = core::defaultDirectives();
    d.USA_ST = "N";
    // Without tax substitution, the minimum's prefix has no ST wording and the total-with-ST
    // prefix is empty; "O" gives the total its prefix.
    EXPECT_EQ(labelPrefixes(d).minimum, QStringLiteral(" Mínimo: R$ "));
    EXPECT_TRUE(labelPrefixes(d).totalST.isEmpty());
    d.USA_ST = "O";
    EXPECT_EQ(labelPrefixes(d).totalST, QStringLiteral(" Total  c/ ST: R$ "));
}

TEST(OrderWindowSetupTest, ScreenScalingAndDateLabels)
{
    EXPECT_EQ(screenScalingFactor(800, 600), std::nullopt);
    EXPECT_EQ(screenScalingFactor(1024, 768), 118);
    EXPECT_EQ(screenScalingFactor(1366, 768), 156);
    EXPECT_EQ(screenScalingFactor(840, 600), 105);
    // Dots pad each label to the longest one, 16 characters, before ": ".
    EXPECT_EQ(padDateLabels({"Carga", "Inicio Pedido", "Alteração Pedido"}),
              (QStringList{"Carga...........: ", "Inicio Pedido...: ", "Alteração Pedido: "}));
}

TEST(OrderWindowSetupTest, ScreenTextsApplyByExactComponentNameToVisibleColumns)
{
    // Component names match exactly, so the lower-case duplicate is ignored, and only the first
    // object of a component is read. An entity such as #237; becomes its character, and a title
    // for a field the grid lacks is ignored.
    const auto texts = ScreenTexts::parse(R"({"PARAMS": [
        {"LBLMINIMO": [{"CAP": " M#237;nimo do pedido: "}]},
        {"lblminimo": [{"CAP": "ignorado"}]},
        {"dbGridItens": [{"DESCRICAO": "Produto", "DESCONTO": "Desc.", "NAO_EXISTE": "x"}]},
        {"BTNKITS": [{"CAP": "Kits"}, {"CAP": "segundo objeto ignorado"}]}
    ]})");
    ASSERT_OK(texts);
    EXPECT_EQ(texts->caption("LBLMINIMO"), QStringLiteral(" Mínimo do pedido: "));
    EXPECT_EQ(texts->caption("BTNKITS"), QStringLiteral("Kits"));
    EXPECT_EQ(texts->caption("LBLTOTAL"), std::nullopt);

    core::TDiretivas d = core::defaultDirectives();
    d.HIDE_DESC = "S"; // the discount column is hidden, so its title stays
    QList<GridColumn> columns = itemsGridColumns(d);
    texts->applyColumnTitles("dbGridItens", columns);
    EXPECT_EQ(findColumn(columns, "DESCRICAO")->title, "Produto");
    EXPECT_EQ(findColumn(columns, "DESCONTO")->title, "%Desconto");
}

TEST(OrderWindowSetupTest, ABrokenScreenTextFileIsAnError)
{
    // Unclosed JSON, a top-level array, an object without PARAMS and empty text all fail to parse,
    // while reading a missing file succeeds.
    for (const char* text : {"{\"PARAMS\": [", "[1, 2]", "{\"OUTRO\": []}", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ScreenTexts::parse(text).ok());
    }
    EXPECT_TRUE(ScreenTexts::read("/nonexistent/paramTessora.ini").ok());
}

} // namespace
