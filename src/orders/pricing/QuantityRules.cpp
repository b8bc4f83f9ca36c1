/*
 * Checks a typed quantity against a product's sale limit and sale multiple and builds the refusal
 * shown to the user. orderMinimum and relativeLimit supply the limit for the relative rule.
 * checkQuantityRules returns an InvalidQuantity whose methods fill the templates below, and
 * showInvalidQuantity joins them into one information dialog.
 */
#include "orders/pricing/QuantityRules.h"

#include "core/routines/Routines.h"
#include "core/routines/TStr.h"
#include "orders/pricing/ExactDecimal.h"
#include "platform/ui/Dialogs.h"

namespace orders::pricing {

namespace {

// The {0} to {3} placeholders are filled by formatTemplate, and \r breaks the dialog's lines.
const QString FixedLimitTemplate = QStringLiteral(
    "Atenção Quantidade Limitada!!!\rPrezado cliente, este item está limitado a \"{0}\" unidades.\r\r"
    "Agradecemos a parceria de sempre!!!");
const QString RelativeLimitTemplate = QStringLiteral(
    "Com o valor atual do pedido você pode comprar apenas\r\"{0}\" unidades deste produto.\r"
    "Caso queira uma quantidade maior,\ré necessário aumentar o valor do seu pedido nos demais itens disponíveis.");
const QString MultipleTemplate = QStringLiteral(
    "Este produto é vendido em quantidade múltiplas de \"{0}\",\rexemplo: \"{0}\" ou \"{1}\" ou \"{2}\" ou \"{3}\" "
    "e assim por diante.");

} // namespace

Money greaterMinimum(const HeaderMinimums& m)
{
    // Starting from a zero Money keeps the result at 0 when both minimums are zero or negative.
    Money out;
    if (m.condition > out)
        out = m.condition;
    if (m.term > out)
        out = m.term;
    return out;
}

Money orderMinimum(const HeaderMinimums& m, const core::TDiretivas& d)
{
    if (d.REGRA_MINIMO_MAIOR == QLatin1String("S"))
        return greaterMinimum(m);
    return d.TIPO_MIN == QLatin1String("P") ? m.term : m.condition;
}

int relativeLimit(int maximum, Money otherLines, Money orderMinimum)
{
    // Without an order minimum there is nothing to grow the limit against.
    if (!(orderMinimum > Money()) || !(otherLines > orderMinimum))
        return maximum;
    // Trunc(maximum x S / m), exactly: the units of S and m share their scale.
    const ExactDecimal::Wide grown = ExactDecimal::Wide(maximum) * otherLines.units();
    // The product is formed in the wide type before the truncating division. For example, maximum
    // 10 with other lines of 250.00 against a minimum of 100.00 gives Trunc(10 x 250 / 100) = 25.
    // Other lines at or below the minimum keep 10.
    return int(divideRounded(grown, orderMinimum.units(), platform::os::Rounding::Truncate));
}

QString InvalidQuantity::productLine() const
{
    return core::TStr::formatTemplate(QStringLiteral("Produto \"{0} - {1}\""), {code, description.trimmed()});
}

QString InvalidQuantity::message() const
{
    if (kind == Kind::Limit)
        return core::TStr::formatTemplate(messageTemplate, {QString::number(limit)});
    return core::TStr::formatTemplate(messageTemplate, {QString::number(multiple), QString::number(2 * multiple),
                                                        QString::number(3 * multiple), QString::number(4 * multiple)});
}

QString InvalidQuantity::typedLine() const
{
    return core::TStr::formatTemplate(QStringLiteral("Quantidade digitada: \"{0}\""), {QString::number(typedQuantity)});
}

std::optional<InvalidQuantity> checkQuantityRules(const QuantityCheck& c, const core::TDiretivas& d)
{
    // Every field is filled before any rule runs, so whichever rule refuses, the refusal carries
    // the product, the typed quantity, the multiple and the limit.
    InvalidQuantity refusal;
    refusal.code = c.code;
    refusal.description = c.description;
    refusal.multiple = c.multiple;
    refusal.typedQuantity = c.quantity;
    refusal.limit = c.maximum;
    // The limit rule applies only to a maximum and a quantity of at least 1. "R" swaps in the
    // relative limit, and any other value but "N" keeps the fixed one. The limit is checked first,
    // so an over-limit quantity is never reported as a wrong multiple.
    if (d.REGRA_LIMITE_PROD_VENDA != QLatin1String("N") && c.maximum >= 1 && c.quantity >= 1) {
        refusal.messageTemplate = FixedLimitTemplate;
        if (d.REGRA_LIMITE_PROD_VENDA == QLatin1String("R")) {
            refusal.limit = relativeLimit(c.maximum, c.otherLines, c.orderMinimum);
            refusal.messageTemplate = RelativeLimitTemplate;
        }
        if (c.quantity > refusal.limit) {
            refusal.kind = InvalidQuantity::Kind::Limit;
            return refusal;
        }
    }
    // A multiple of 0 or 1 never refuses.
    if (d.REGRA_QTDE_MULT == QLatin1String("S") && c.multiple > 1 && !core::isMultipleOf(c.quantity, c.multiple)) {
        refusal.kind = InvalidQuantity::Kind::Multiple;
        refusal.messageTemplate = MultipleTemplate;
        return refusal;
    }
    return std::nullopt;
}

void showInvalidQuantity(const InvalidQuantity& refusal)
{
    platform::ui::Message box;
    box.caption = InvalidQuantity::caption();
    box.icon = platform::ui::Icon::Information;
    // The product line, the message and the typed quantity are each separated by a blank line.
    box.text = refusal.productLine() + QStringLiteral("\r\r") + refusal.message() + QStringLiteral("\r\r") +
               refusal.typedLine();
    platform::ui::Dialogs::current().show(box);
}

} // namespace orders::pricing
