#pragma once

#include "platform/os/Money.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

namespace orders {

using platform::os::Money;

// One product of the product list (MemoriaProduto): what the product query delivers, what the
// user types (QTDE) and what the pricing writes back (tiers, calculated columns). Money and
// percentages are exact; an optional money column is empty until it has a value.
struct ProductRow
{
    QString CODIGO;
    QString DESCRICAO;
    QString VENDA;
    int CAIXA = 0;
    QString FABRICANTE;
    int QTDE = 0;
    // The quantity the order held of the row's product (in its unit) when the row was listed or
    // last committed: a QTDE equal to it is no quantity typed by the user.
    int QTDE_PEDIDA = 0;
    Money PRECO;
    int PRAZO = 0;
    Money DESCONTO;
    int ESTOQUE = 0;
    QString ESTOQUET;
    int ACHOU = 0;
    QString principio;
    QString REFERENCIA;
    std::array<int, 8> qtde{};   // qtde1 ... qtde8
    std::array<Money, 8> desc{}; // desc1, DESC2 ... DESC8
    QString QTDEPROD;
    QString PRINCIPAL;
    int COD_FORN = 0;
    int PROMO = 0;
    Money PRECO_IVA;
    Money PRECO_PMC;
    Money PRECO_FP;
    Money ALIQUOTAICMSRET;
    Money ALIQUOTAICMS;
    Money BASEICMSRET;
    Money BASEICMSNOR;
    Money REDUTORBASEICMSRET;
    int ID_TRIBUTACAO = 0;
    Money DESCTOPADR;
    int DESTACA_PROGR_FILHA = 0;
    int ID_COND_ORIG = 0;
    QString VALIDADEPROD;
    QString EXIBEVALIDADE;
    QString VENCIDO;
    int CDLINHA = 0;
    int ID_COND_ITEM = 0;
    Money PRECO_FABRICA;
    QString DESC_OUTRA_COND;
    int MULTIPLO = 0;
    int QTDE_MAX_PROD = 0;
    int QTDE_MIN_PROD = 0;
    std::optional<Money> MELHOR_PRECO;
    QString EAN13;
    QString COMPRADO_KIT;
    QString NOMEKIT;
    Money ID_TRIBUTACAO_SUB;
    int ORDEM = 0;
    Money PMC;
    QString DESCRICAO_COMPLETA;
    // Added when the window is created.
    QString TIPODESC;
    std::array<Money, 8> VLST{}; // VLST1 ... VLST8: the ST of each of the eight tier slots
    Money ST_BKP;
    Money STFIX;
    // Calculated per row by the selected-product detail; empty until computed.
    std::optional<Money> VRUNIT;
    std::optional<Money> ST;
    std::optional<Money> VRLIQ;
    std::optional<Money> PER_DESC_PRECO_FABRICA;
};

// How a column of the product list holds its value.
enum class ProductFieldKind { Text, Integer, Money, OptionalMoney };

// One column of the product list, found by its name without regard to case.
struct ProductField
{
    QString name;
    ProductFieldKind kind;
    // Display pattern of money columns ("###,##0.00" ...); empty for the others.
    QString displayFormat;
    QVariant (*get)(const ProductRow&);
    // A money amount (a price, an ST, a value), as opposed to a percentage or a tax rate: shown
    // the way the totals count it.
    bool amount;
};

// Every column of the product list in the order of its definition.
const QList<ProductField>& productFields();
// nullptr for a name that is not a column.
const ProductField* findProductField(const QString& name);

// Orders two rows by one column: numbers by value, texts by their characters (letter case
// significant), an empty optional before any value. Negative, zero or positive.
int compareProductRows(const ProductRow& a, const ProductRow& b, const ProductField& field);

} // namespace orders
