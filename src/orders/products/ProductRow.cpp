/*
 * Describes every ProductRow column once, as a list of name, kind, display format, getter and an
 * amount flag, built by the macros below. productFields builds the list on first use.
 * findProductField finds a column by name, ignoring case, through an index of positions in that
 * same list. compareProductRows orders two rows by one column according to its kind.
 */
#include "orders/products/ProductRow.h"

#include <QHash>

namespace orders {

namespace {

using K = ProductFieldKind;

// Wraps a value, including std::optional<Money>, in a QVariant; compareProductRows reads it back
// with value<Money>() or value<std::optional<Money>>(), so the stored type must match the column's
// kind.
template<typename T>
QVariant money(const T& value)
{
    return QVariant::fromValue(value);
}

// Each macro yields a brace initializer in ProductField's member order: name, kind, format,
// getter, and a last flag that only AMOUNT and OPTAMOUNT set to true.
#define TEXT(NAME, MEMBER) {QStringLiteral(NAME), K::Text, {}, [](const ProductRow& r) { return QVariant(r.MEMBER); }, false}
#define INT(NAME, MEMBER) {QStringLiteral(NAME), K::Integer, {}, [](const ProductRow& r) { return QVariant(r.MEMBER); }, false}
// A money column: AMOUNT and OPTAMOUNT hold money amounts, MONEY and OPTMONEY percentages and rates.
#define MONEY(NAME, MEMBER, FORMAT) \
    {QStringLiteral(NAME), K::Money, QStringLiteral(FORMAT), [](const ProductRow& r) { return money(r.MEMBER); }, false}
#define OPTMONEY(NAME, MEMBER, FORMAT) \
    {QStringLiteral(NAME), K::OptionalMoney, QStringLiteral(FORMAT), [](const ProductRow& r) { return money(r.MEMBER); }, false}
#define AMOUNT(NAME, MEMBER, FORMAT) \
    {QStringLiteral(NAME), K::Money, QStringLiteral(FORMAT), [](const ProductRow& r) { return money(r.MEMBER); }, true}
#define OPTAMOUNT(NAME, MEMBER, FORMAT) \
    {QStringLiteral(NAME), K::OptionalMoney, QStringLiteral(FORMAT), [](const ProductRow& r) { return money(r.MEMBER); }, true}

// Names keep their mixed spelling (for example "desc1" but "DESC2"); lookups ignore case, so both
// forms resolve. Slot columns qtde1 to qtde8, desc1 to DESC8 and VLST1 to VLST8 map to indexes 0
// to 7.
QList<ProductField> buildFields()
{
    return {
        TEXT("CODIGO", CODIGO),
        TEXT("DESCRICAO", DESCRICAO),
        TEXT("VENDA", VENDA),
        INT("CAIXA", CAIXA),
        TEXT("FABRICANTE", FABRICANTE),
        INT("QTDE", QTDE),
        AMOUNT("PRECO", PRECO, "###,##0.00"),
        INT("PRAZO", PRAZO),
        MONEY("DESCONTO", DESCONTO, "##0.00"),
        INT("ESTOQUE", ESTOQUE),
        TEXT("ESTOQUET", ESTOQUET),
        INT("ACHOU", ACHOU),
        TEXT("principio", principio),
        TEXT("REFERENCIA", REFERENCIA),
        INT("qtde1", qtde[0]), INT("qtde2", qtde[1]), INT("qtde3", qtde[2]), INT("qtde4", qtde[3]),
        INT("qtde5", qtde[4]), INT("qtde6", qtde[5]), INT("qtde7", qtde[6]), INT("qtde8", qtde[7]),
        MONEY("desc1", desc[0], ""), MONEY("DESC2", desc[1], ""), MONEY("DESC3", desc[2], ""),
        MONEY("DESC4", desc[3], ""), MONEY("DESC5", desc[4], ""), MONEY("DESC6", desc[5], ""),
        MONEY("DESC7", desc[6], ""), MONEY("DESC8", desc[7], ""),
        TEXT("QTDEPROD", QTDEPROD),
        TEXT("PRINCIPAL", PRINCIPAL),
        INT("COD_FORN", COD_FORN),
        INT("PROMO", PROMO),
        AMOUNT("PRECO_IVA", PRECO_IVA, ""),
        AMOUNT("PRECO_PMC", PRECO_PMC, ""),
        AMOUNT("PRECO_FP", PRECO_FP, ""),
        MONEY("ALIQUOTAICMSRET", ALIQUOTAICMSRET, ""),
        MONEY("ALIQUOTAICMS", ALIQUOTAICMS, ""),
        MONEY("BASEICMSRET", BASEICMSRET, ""),
        MONEY("BASEICMSNOR", BASEICMSNOR, ""),
        MONEY("REDUTORBASEICMSRET", REDUTORBASEICMSRET, ""),
        INT("ID_TRIBUTACAO", ID_TRIBUTACAO),
        MONEY("DESCTOPADR", DESCTOPADR, ""),
        INT("DESTACA_PROGR_FILHA", DESTACA_PROGR_FILHA),
        INT("ID_COND_ORIG", ID_COND_ORIG),
        TEXT("VALIDADEPROD", VALIDADEPROD),
        TEXT("EXIBEVALIDADE", EXIBEVALIDADE),
        TEXT("VENCIDO", VENCIDO),
        INT("CDLINHA", CDLINHA),
        INT("ID_COND_ITEM", ID_COND_ITEM),
        AMOUNT("PRECO_FABRICA", PRECO_FABRICA, "###,##0.00"),
        TEXT("DESC_OUTRA_COND", DESC_OUTRA_COND),
        INT("MULTIPLO", MULTIPLO),
        INT("QTDE_MAX_PROD", QTDE_MAX_PROD),
        INT("QTDE_MIN_PROD", QTDE_MIN_PROD),
        OPTAMOUNT("MELHOR_PRECO", MELHOR_PRECO, "###,###,##0.00"),
        TEXT("EAN13", EAN13),
        TEXT("COMPRADO_KIT", COMPRADO_KIT),
        TEXT("NOMEKIT", NOMEKIT),
        MONEY("ID_TRIBUTACAO_SUB", ID_TRIBUTACAO_SUB, ""),
        INT("ORDEM", ORDEM),
        AMOUNT("PMC", PMC, "###,##0.00"),
        TEXT("DESCRICAO_COMPLETA", DESCRICAO_COMPLETA),
        TEXT("TIPODESC", TIPODESC),
        AMOUNT("VLST1", VLST[0], "###,##0.00"), AMOUNT("VLST2", VLST[1], "###,##0.00"),
        AMOUNT("VLST3", VLST[2], "###,##0.00"), AMOUNT("VLST4", VLST[3], "###,##0.00"),
        AMOUNT("VLST5", VLST[4], "###,##0.00"), AMOUNT("VLST6", VLST[5], "###,##0.00"),
        AMOUNT("VLST7", VLST[6], "###,##0.00"), AMOUNT("VLST8", VLST[7], "###,##0.00"),
        AMOUNT("ST_BKP", ST_BKP, "###,##0.00"),
        AMOUNT("STFIX", STFIX, "###,##0.00"),
        OPTAMOUNT("VRUNIT", VRUNIT, "###,##0.00"),
        OPTAMOUNT("ST", ST, "###,##0.00"),
        OPTAMOUNT("VRLIQ", VRLIQ, "###,##0.00"),
        OPTMONEY("PER_DESC_PRECO_FABRICA", PER_DESC_PRECO_FABRICA, "##0.00"),
    };
}

#undef TEXT
#undef INT
#undef MONEY
#undef OPTMONEY
#undef AMOUNT
#undef OPTAMOUNT

} // namespace

const QList<ProductField>& productFields()
{
    // The list is a function-local static, built once with thread-safe initialization, so pointers
    // that findProductField returns into it stay valid.
    static const QList<ProductField> fields = buildFields();
    return fields;
}

const ProductField* findProductField(const QString& name)
{
    // QHash::insert replaces, so a later name equal to an earlier one when case is ignored would
    // hide the earlier entry.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> byName;
        const auto& fields = productFields();
        for (int i = 0; i < fields.size(); ++i)
            byName.insert(fields[i].name.toUpper(), i);
        return byName;
    }();
    // Example: "qtde3" and "QTDE3" both find qtde[2], and an unknown name gives nullptr.
    const auto it = index.constFind(name.toUpper());
    return it == index.constEnd() ? nullptr : &productFields()[*it];
}

int compareProductRows(const ProductRow& a, const ProductRow& b, const ProductField& field)
{
    const QVariant x = field.get(a);
    const QVariant y = field.get(b);
    switch (field.kind) {
    case K::Text:
        // This compares by UTF-16 code unit, so "Z" sorts before "a".
        return x.toString().compare(y.toString(), Qt::CaseSensitive);
    case K::Integer: {
        const int i = x.toInt();
        const int j = y.toInt();
        return i < j ? -1 : i > j ? 1 : 0;
    }
    case K::Money: {
        const Money m = x.value<Money>();
        const Money n = y.value<Money>();
        return m < n ? -1 : m > n ? 1 : 0;
    }
    case K::OptionalMoney: {
        // In std::optional comparison an empty value sorts before any amount.
        const auto m = x.value<std::optional<Money>>();
        const auto n = y.value<std::optional<Money>>();
        return m < n ? -1 : m > n ? 1 : 0;
    }
    }
    // Reached only for a kind outside the four handled.
    return 0;
}

} // namespace orders
