// The demo load's product side: lines, suppliers, groups, products, stock, promotions, kits
// and the price and rule tables.
#include "tools/demoload/DemoLoadGenerator.h"

#include <algorithm>

namespace tools::demo {

Status Generator::produceLINHA(const QString&, const Emit& sink)
{
    Row row;
    static const char* names[] = {"FARMA", "PERFUMARIA E HIGIENE", "HOSPITALAR"};
    for (int l = 1; l <= 3; ++l) {
        // The one Row is reused for every record, so it is cleared first to keep the previous
        // record's columns out.
        row.clear();
        row.num("CDLINHA", l).text("NOME", names[l - 1]).num("MINIMO", cents(10000 * (4 - l)));
        EMIT();
    }
    return {};
}

Status Generator::produceLINHA_FILIAL(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    for (int l = 1; l <= 3; ++l)
        for (int f = 1; f <= S.branches; ++f) {
            row.clear();
            row.num("CDLINHA", l).num("CD_FIL", f).num("MINIMO", cents(10000 * (4 - l) + 1000 * f));
            EMIT();
        }
    return {};
}

Status Generator::produceFORNECEDOR(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    const auto& makers = DemoNames::makers();
    for (int s = 1; s <= S.suppliers; ++s) {
        row.clear();
        const std::string maker(makers[std::size_t((s - 1) % int(makers.size()))]);
        // The first fourteen suppliers take the maker name as is; from supplier 15 the number is
        // appended, e.g. supplier 15 gets the first maker followed by " 15", so names never
        // repeat.
        const std::string name = s <= int(makers.size()) ? maker : maker + ' ' + std::to_string(s);
        // The legal name adds " S.A."; the trade name is the plain name capped at its first 20
        // bytes.
        row.num("COD_FORN", s).text("RAZAO", name + " S.A.").text("FANTASIA", name.substr(0, std::min<std::size_t>(20, name.size())));
        EMIT();
    }
    return {};
}

Status Generator::produceGRUPO(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    const auto& groups = DemoNames::groups();
    for (int g = 1; g <= S.groups; ++g) {
        row.clear();
        // Same wrap rule as suppliers: group 13 gets the first group name plus " 13".
        row.num("COD_GRUPO", g).text("DESCRICAO", std::string(groups[std::size_t((g - 1) % int(groups.size()))]) +
                                                      (g > int(groups.size()) ? ' ' + std::to_string(g) : std::string()));
        EMIT();
    }
    return {};
}

Status Generator::producePRODUTO(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const auto& makers = DemoNames::makers();
    for (int p = 1; p <= S.products; ++p) {
        row.clear();
        // The three parts of the name use the product number, plus one and plus two, as indices
        // into the same product stream.
        const std::string drug = pickName(DemoNames::drugs(), SProduct, p);
        const std::string name = drug + ' ' + pickName(DemoNames::strengths(), SProduct, p + 1) + ' ' + pickName(DemoNames::presentations(), SProduct, p + 2);
        // substr counts bytes, so a 60-byte cut can land inside a two-byte accented letter.
        std::string shortName = name.substr(0, 60);
        while (!shortName.empty() && (static_cast<unsigned char>(shortName.back()) & 0xC0) == 0x80)
            shortName.pop_back(); // never cut a letter in two
        // After the loop drops trailing continuation bytes, a lone lead byte is dropped too: if
        // the cut falls right after the first byte of "Á", that byte is the last and is removed
        // here.
        if (!shortName.empty() && static_cast<unsigned char>(shortName.back()) >= 0xC0)
            shortName.pop_back();
        // Uses the supplier's maker by the same remainder as the supplier table, but without the
        // number appended for suppliers past the fourteenth.
        const std::string maker(makers[std::size_t((productSupplier(p) - 1) % int(makers.size()))]);
        // Factory price and PMC are 110% and 142% of the product's base price with integer
        // division, e.g. a base of 1000 gives 1100 and 1420; these are the same factors the tax
        // table writes for those two prices. Some products reference another product's code, drawn
        // over the whole range. Validity is 30 days past the base date plus a draw, and DT is a
        // date up to 400 days back, always at 08:00.
        row.num("COD_PROD", productNumber(p))
            .text("DESCRICAO", shortName)
            .text("DESCRICAO_COMPLETA", name + " - " + maker)
            .num("COD_FORN", productSupplier(p))
            .num("COD_GRUPO", productGroup(p))
            .num("CDLINHA", productLine(p))
            .text("EAN13", ean(p))
            .text("UNIDADE", "UN")
            .num("CAIXA", 1 + d.pick(48, SUnit, p))
            .text("PRINCIPIO", drug)
            .text("REFERENCIA", d.chance(20, SProduct, p, 3) ? productCode(1 + d.pick(S.products, SProduct, p, 4)) : std::string())
            .num("PRECO_FABRICA", cents(productPriceCents(p) * 110 / 100))
            .num("PMC", cents(productPriceCents(p) * 142 / 100))
            .num("DESCTOPADR", cents(d.pick(1000, SDiscount, p)))
            .text("VALIDADE", isoDate(m_base.addDays(30 + d.pick(900, SProduct, p, 5))))
            .text("EXIBEVALID", d.chance(20, SProduct, p, 6) ? "S" : "N")
            .num("MULTIPLO", d.chance(10, SProduct, p, 7) ? 6 : 1)
            .num("QTDE_MIN", 0)
            .num("QTDE_MAX", d.chance(5, SProduct, p, 8) ? 24 : 0)
            .num("ID_TRIBUTACAO", 1 + d.pick(5, SProduct, p, 9))
            .num("ID_TRIBUTACAO_SUB", 0)
            .num("ORDEM", d.chance(3, SProduct, p, 10) ? 0 : 1)
            .text("DT", m_base.addDays(-d.pick(400, SProduct, p, 11)).toString("yyyy-MM-dd 08:00:00").toStdString());
        EMIT();
    }
    return {};
}

Status Generator::producePRODUTO_UNIDADE(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    for (int p = 1; p <= S.products; ++p) {
        row.clear();
        // Every product gets its base unit UN with factor 1 marked as principal.
        row.num("COD_PROD", productNumber(p)).text("UNIDADE", "UN").num("FATOR", 1).text("PRINCIPAL", "S");
        EMIT();
        // Some products also get a box unit whose factor is 6 × (1 + draw), so 6, 12, 18 or 24
        // when the draw runs 0 to 3.
        if (d.chance(30, SUnit, p, 1)) {
            row.clear();
            row.num("COD_PROD", productNumber(p)).text("UNIDADE", "CX").num("FATOR", 6 * (1 + d.pick(4, SUnit, p, 2))).text("PRINCIPAL", "N");
            EMIT();
        }
    }
    return {};
}

Status Generator::produceESTOQUE(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    for (int p = 1; p <= S.products; ++p)
        for (int f = 1; f <= S.branches; ++f) {
            row.clear();
            // One row per product and branch; some rows are forced to zero stock, the rest take a
            // drawn quantity, which can itself be zero.
            const int stock = d.chance(12, SStock, p, f) ? 0 : d.pick(5000, SStock, p, f, 1);
            // The stock sign follows the quantity: 0 is SEM ESTQ, 1 to 49 is BAIXO, 50 and over is
            // DISPONÍVEL.
            row.num("COD_PROD", productNumber(p)).num("POSICAO", f).num("QTDE_EST", stock)
                .text("SINALESTOQUE", stock == 0 ? "SEM ESTQ" : stock < 50 ? "BAIXO" : "DISPONÍVEL");
            EMIT();
        }
    return {};
}

Status Generator::produceCOND_PROD(const QString& table, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    // Serves two tables with the same product and condition pairs; only TMP_COND_PROD carries a
    // discount, and only that one may be enciphered under the COND_PROD name.
    const bool discounts = table == "TMP_COND_PROD";
    const bool enc = discounts && isEnciphered("COND_PROD");
    for (int k = 1; k <= S.conditions; ++k)
        for (int p = 1; p <= S.products; ++p)
            if (productInCondition(k, p)) {
                row.clear();
                row.num("COD_COND", k).num("COD_PRODUTO", productNumber(p)).num("ST_CONFIG", 0);
                if (discounts)
                    CHECK(price(row, enc, "DESCONTO", "CDESCONTO", d.pick(2500, SDiscount, k, p)));
                EMIT();
            }
    return {};
}

Status Generator::producePROMOCAO(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    for (int k = 1; k <= S.conditions; ++k) {
        // Condition 1 always takes part, even when it is not a promotion condition, so the load
        // has at least one condition with promotions.
        if (!conditionIsPromotion(k) && k != 1)
            continue;
        for (int p = 1; p <= S.products; ++p)
            if (d.chance(3, SPromo, k, p)) {
                row.clear();
                // Some promotion rows carry −12 in PROMO and the rest 1; every row runs from 15
                // days before the base date to offerEnd.
                row.num("COD_COND", k).num("COD_PROD", productNumber(p)).num("PROMO", d.chance(20, SPromo, k, p, 1) ? -12 : 1)
                    .num("QTDE_MIN", 1 + d.pick(12, SPromo, k, p, 2))
                    .text("DTINICIO", isoDate(m_base.addDays(-15))).text("DTFIM", isoDate(offerEnd()));
                EMIT();
            }
    }
    return {};
}

Status Generator::produceKIT_PROMOCAO(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    for (int kit = 1; kit <= S.kits; ++kit) {
        row.clear();
        // The condition is 1 + kit % conditions; with 5 conditions kit 1 goes to condition 2 and
        // kit 5 to condition 1. The kit items below use the same formula so they match their kit.
        row.num("CD_COND", 1 + kit % S.conditions).num("CD_KIT", kit)
            .text("DESCRICAO", "KIT " + pickName(DemoNames::groups(), SKit, kit) + " Nº " + std::to_string(kit))
            .num("COD_FIL", -1)
            .text("DTINICIO", isoDate(m_base.addDays(-30))).text("DTFIM", isoDate(offerEnd()));
        EMIT();
    }
    return {};
}

Status Generator::produceTMP_KIT_PROMOCAO_PRODUTO(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("KIT_PROMOCAO_PRODUTO");
    for (int kit = 1; kit <= S.kits; ++kit) {
        // Each kit draws its size from 3 upwards and a starting product, both keyed on the kit
        // number.
        const int count = 3 + d.pick(4, SKit, kit);
        const int first = d.pick(S.products, SKit, kit, 99);
        for (int i = 0; i < count; ++i) {
            row.clear();
            // Products step by 7 from the starting point, wrapping around the product count: with
            // 2000 products and a start of 1995, items 0, 1 and 2 are products 1996, 3 and 10.
            const int p = 1 + (first + 7 * i) % S.products; // distinct: at least 20 products
            // Only the last item of a kit can be a bonus item, and a bonus item takes a discount
            // of 10000, above any draw under 3000.
            const bool bonus = i == count - 1 && d.chance(40, SKit, kit, 1);
            row.num("CD_COND", 1 + kit % S.conditions).num("CD_KIT", kit).num("CD_PROD", productNumber(p))
                .num("BONIFICADO", bonus ? 1 : 0).num("QTDE_PROM", 1 + d.pick(6, SKit, kit, i, 1)).text("UNID_PROM", "UN");
            // The server leaves some of the three values out: a partly enciphered row.
            CHECK(price(row, enc, "PERC_DESC", "CPERC_DESC", bonus ? 10000 : d.pick(3000, SKit, kit, i, 2)));
            // About half the items carry a starting price at the product's base price; the rest
            // set both the plain and the enciphered column to null.
            if (d.chance(50, SKit, kit, i, 3))
                CHECK(price(row, enc, "PRECO_PARTIDA", "CPRECO_PARTIDA", productPriceCents(p)));
            else
                row.null("PRECO_PARTIDA").null("CPRECO_PARTIDA");
            // The percent-price pair is null on every item.
            row.null("PERCENT_PRECO").null("CPERCENT_PRECO");
            EMIT();
        }
    }
    return {};
}

Status Generator::produceTMP_EXCECOES_PROD_FIL(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("EXCECOES_PROD_FIL");
    for (int f = 1; f <= S.branches; ++f)
        for (int p = 1; p <= S.products; ++p)
            if (d.chance(2, SExtra, f, p)) {
                row.clear();
                // Each exception names a drawn condition and prices the product at 95% of its base
                // with a drawn discount.
                row.num("COD_FIL", f).num("ID_COND", 1 + d.pick(S.conditions, SExtra, f, p, 1)).num("COD_PROD", productNumber(p));
                CHECK(price(row, enc, "PRECO", "CPRECO", productPriceCents(p) * 95 / 100));
                CHECK(price(row, enc, "DESCONTO", "CDESCONTO", d.pick(1500, SExtra, f, p, 2)));
                EMIT();
            }
    return {};
}

Status Generator::produceTMP_PRODUTO_PRECO_PRAZO(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("PRODUTO_PRECO_PRAZO");
    // Below every condition's and exception's price of the product, so that picking the term
    // visibly lowers an item.
    for (int p = 1; p <= S.products; ++p) {
        row.clear();
        row.num("CD_PROD", productNumber(p)).num("ID_PRAZO", promotedTerm());
        // Condition prices go as low as 94% (k % 7 = 6) and exceptions sit at 95%, so the term
        // price at 88% stays under both.
        CHECK(price(row, enc, "PRECO", "CPRECO", productPriceCents(p) * 88 / 100));
        EMIT();
    }
    return {};
}

Status Generator::produceTMP_PRECO_TABELA(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("PRECO_TABELA");
    for (int tbl = 1; tbl <= 2; ++tbl)
        for (int p = 1; p <= S.products; ++p)
            for (int f = 1; f <= S.branches; ++f) {
                row.clear();
                row.num("TBL", tbl).num("COD_PRODUTO", productNumber(p)).num("COD_FIL", f);
                // Two price tables for each product and branch, at 100 + 3 × tbl + f percent of
                // the base; table 2 at branch 1 is 107%.
                CHECK(price(row, enc, "PRECO", "CPRECO", productPriceCents(p) * (100 + tbl * 3 + f) / 100));
                EMIT();
            }
    return {};
}

Status Generator::produceTMP_PRECO_CONDICAO(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("PRECO_CONDICAO");
    for (int k = 1; k <= S.conditions; ++k)
        for (int p = 1; p <= S.products; ++p)
            if (productInCondition(k, p)) {
                row.clear();
                row.num("COD_COND", k).num("COD_PRODUTO", productNumber(p)).num("ST_CONFIG", 0);
                // Condition k prices at (100 − k % 7)% of the base: condition 7 is 100%, condition
                // 6 is 94%.
                CHECK(price(row, enc, "PRECO", "CPRECO", productPriceCents(p) * (100 - k % 7) / 100));
                EMIT();
            }
    return {};
}

Status Generator::produceTMP_COND_FORN(const QString& table, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    // Serves the supplier and the group discount tables; the supplier flag is passed as an extra
    // draw index, so the two tables pick different pairs.
    const bool supplier = table == "TMP_COND_FORN";
    const bool enc = isEnciphered(supplier ? "COND_FORN" : "COND_GRUPO");
    for (int k = 1; k <= S.conditions; ++k)
        for (int i = 1; i <= (supplier ? S.suppliers : S.groups); ++i)
            if (d.chance(30, SDiscount, k, i, supplier)) {
                row.clear();
                row.num("COD_COND", k).num(supplier ? "COD_FORN" : "COD_GRUPO", i);
                CHECK(price(row, enc, "DESCONTO", "CDESCONTO", d.pick(1200, SDiscount, k, i, 7)));
                EMIT();
            }
    return {};
}

Status Generator::produceTMP_PROGRESSIVO(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("PROGRESSIVO");
    static const char* quantities[] = {"QTDE1", "QTDE2", "QTDE3", "QTDE4", "QTDE5"};
    static const char* discounts[] = {"DESC1", "DESC2", "DESC3", "DESC4", "DESC5"};
    static const char* cipherDiscounts[] = {"CDESC1", "CDESC2", "CDESC3", "CDESC4", "CDESC5"};
    static const char* st[] = {"ST1", "ST2", "ST3", "ST4", "ST5"};
    for (int k = 1; k <= S.conditions; ++k)
        for (int p = 1; p <= S.products; ++p)
            if (productInCondition(k, p) && d.chance(20, STier, k, p)) {
                row.clear();
                row.num("COD_FAT", k).num("COD_PROD", productNumber(p));
                // The first tier's discount is 200 plus a draw, and each later tier adds 150 plus
                // another draw, so discounts rise from tier to tier.
                std::int64_t discount = 200 + d.pick(300, STier, k, p, 1);
                for (int i = 0; i < 5; ++i) {
                    // Tier quantities double from 6: 6, 12, 24, 48 and 96.
                    row.num(quantities[i], std::int64_t(6) << i);
                    CHECK(price(row, enc, discounts[i], cipherDiscounts[i], discount));
                    row.num(st[i], cents(d.pick(300, STier, k, p, 2 + i)));
                    discount += 150 + d.pick(200, STier, k, p, 10 + i);
                }
                EMIT();
            }
    return {};
}

Status Generator::produceTMP_INFO_ST_N(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("INFO_ST_N");
    static const std::pair<const char*, const char*> routes[] = {{"SP", "SP"}, {"SP", "MG"}, {"MG", "GO"}};
    // Three origin and destination state routes for every product; the ICMS rate is 18.00 when the
    // two states match and 12.00 when they differ.
    for (const auto& [from, to] : routes)
        for (int p = 1; p <= S.products; ++p) {
            row.clear();
            const std::int64_t base = productPriceCents(p);
            row.text("UFF", from).text("UFC", to).text("NF_CLI", "CF").num("CD_PRODUTO", productNumber(p))
                .num("ID_TRIBUTACAO", 1 + d.pick(5, SProduct, p, 9)).num("ID_TRIBUTACAO_SUB", 0);
            CHECK(price(row, enc, "PRECO_IVA", "CPRECO_IVA", base * 138 / 100));
            CHECK(price(row, enc, "PRECO_PMC", "CPRECO_PMC", base * 142 / 100));
            CHECK(price(row, enc, "PRECO_FP", "CPRECO_FP", base * 110 / 100));
            row.num("ALIQUOTAICMSRET", "18.00").num("ALIQUOTAICMS", std::string(from) == to ? "18.00" : "12.00")
                .num("BASEICMSRET", "100.00").num("BASEICMSNOR", "100.00").num("REDUTORBASEICMSRET", "0.00");
            EMIT();
        }
    return {};
}

Status Generator::produceTMP_PRODUTO(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("PRODUTO");
    for (int p = 1; p <= S.products; ++p) {
        row.clear();
        row.num("COD_PROD", productNumber(p));
        CHECK(price(row, enc, "PRECO", "CPRECO", productPriceCents(p)));
        EMIT();
    }
    return {};
}

Status Generator::produceTMP_DESC_PROD_CLI(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("DESC_PROD_CLI");
    for (int c = 1; c <= S.customers; ++c)
        for (int i = 0; i < 5; ++i) {
            row.clear();
            // Customer codes start at 10001, and each customer gets five products at (7c + 977i) %
            // products + 1; with 2000 products, customer 1 gets products 8 and 985 for i = 0 and
            // 1.
            row.num("CD_CLI", 10000 + c).num("CD_PROD", productNumber(1 + (c * 7 + i * 977) % S.products));
            CHECK(price(row, enc, "DESCONTO", "CDESCONTO", 100 + d.pick(900, SDiscount, c, i, 3)));
            EMIT();
        }
    return {};
}

Status Generator::produceTMP_LIMITE_PROD_VENDA(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("LIMITE_PROD_VENDA");
    for (int c = 1; c <= S.customers; ++c)
        if (d.chance(30, SLimit, c)) {
            row.clear();
            // Only some customers get a limit, always under condition 1, at branch 1 + c %
            // branches.
            row.num("CD_CLI", 10000 + c).num("CD_FIL", 1 + c % S.branches).num("CD_COND", 1)
                .num("CD_PROD", productNumber(1 + d.pick(S.products, SLimit, c, 1)));
            // The minimum is drawn from 1 upwards and the maximum from 10 upwards, so a minimum
            // under 10 stays below its maximum.
            CHECK(quantity(row, enc, "QTD_MIN", "CQTD_MIN", 1 + d.pick(5, SLimit, c, 2)));
            CHECK(quantity(row, enc, "QTD_MAX", "CQTD_MAX", 10 + d.pick(90, SLimit, c, 3)));
            EMIT();
        }
    return {};
}

} // namespace tools::demo
