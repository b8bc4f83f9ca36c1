#pragma once

#include "core/directives/TDiretivas.h"
#include "platform/os/Money.h"

#include <QString>

#include <optional>

namespace orders::pricing {

using platform::os::Money;

// The minimums of the order header: the condition's and the term's MINIMO, the term's line
// minimums, the second term's line-2 minimum (two-term mode), and whether the term lookups show
// a term.
struct HeaderMinimums
{
    Money condition;
    Money term;
    Money termLine1;
    Money termLine2;
    Money term2Line2;
    bool termShown = true;
    bool term2Shown = true;
};

// GreaterMinimum: the greater of the condition's and the term's minimum, never below 0.
Money greaterMinimum(const HeaderMinimums& minimums);
// The order minimum: the condition's; the term's with TIPO_MIN "P"; GreaterMinimum with
// REGRA_MINIMO_MAIOR "S".
Money orderMinimum(const HeaderMinimums& minimums, const core::TDiretivas& directives);

// What CheckQuantityRules looks at, for a product row or an order item.
struct QuantityCheck
{
    int quantity = 0;
    int maximum = 0;  // QTDE_MAX_PROD
    int multiple = 0; // MULTIPLO
    QString code;
    QString description;
    Money orderMinimum;
    // The value of the order's other lines (quantity above 0, another product): row mode
    // QTDE x VRUNIT of each row, item mode each item's SUBTOTAL.
    Money otherLines;
};

// "Quantidade inválida!": why a quantity was refused.
struct InvalidQuantity
{
    enum class Kind { Limit, Multiple };
    Kind kind = Kind::Limit;
    QString code;
    QString description;
    QString messageTemplate;
    int limit = 0;
    int multiple = 0;
    int typedQuantity = 0;

    QString productLine() const;  // Produto "code - description"
    QString message() const;      // the template filled in
    QString typedLine() const;    // Quantidade digitada: "q"
    static QString caption() { return QStringLiteral("Quantidade inválida!"); }
};

// The result of the rules: nothing when the quantity passes every rule that is on.
std::optional<InvalidQuantity> checkQuantityRules(const QuantityCheck& check, const core::TDiretivas& directives);

// The limit for a relative rule: the maximum grown by the order's other lines against the
// order minimum. An order minimum of 0 leaves the maximum as it is.
int relativeLimit(int maximum, Money otherLines, Money orderMinimum);

// ShowInvalidQuantity through the current dialogs.
void showInvalidQuantity(const InvalidQuantity& refusal);

} // namespace orders::pricing
