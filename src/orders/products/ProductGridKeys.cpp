/*
 * Decides what a key in the product grid does, and whether a row or a quantity text may take
 * typing, without touching any widget; the window carries out the returned action. productGridKey
 * consults quantityRefusal (stock, then kit) before the column rules.
 */
#include "orders/products/ProductGridKeys.h"

#include "core/routines/TStr.h"

#include <QtCore/qnamespace.h>

namespace orders {

QuantityRefusal quantityRefusal(const ProductRow& row, const core::TDiretivas& directives)
{
    if (directives.ITEM_SEM_ESTQ == QLatin1String("N") && row.ESTOQUE == 0)
        return {QStringLiteral("Item sem estoque!"), QStringLiteral("Info. estoque")};
    if (directives.PERMITE_ITEM_KIT_AVULSO == QLatin1String("N") && row.COMPRADO_KIT == QLatin1String("S"))
        return {core::TStr::formatTemplate(QStringLiteral("Item já inserido com o kit:\r- \"{0}\""), {row.NOMEKIT}),
                QStringLiteral("Item de kit")};
    return {};
}

std::optional<int> quantityFromText(const QString& text)
{
    // The length check comes first, so the value is at most 999999 and cannot overflow int. Empty
    // text gives 0, "0042" gives 42, and non-ASCII digits are refused.
    if (text.size() > 6)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

GridKeyResult productGridKey(int key, const QString& text, const ProductRow* row, const QString& field,
                             const core::TDiretivas& directives)
{
    // F4 and F6 are checked before the row rules, so they work even on a refused row.
    if (key == Qt::Key_F4)
        return {GridKeyAction::WideSearch, {}, {}};
    if (key == Qt::Key_F6)
        return {GridKeyAction::ReferenceSearch, {}, {}};
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool esc = key == Qt::Key_Escape;
    const bool digit = text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
    // Enter skips the refusal so that it can still move to or close the quantity. On a refused row
    // a digit is dropped with the message, and Backspace is dropped silently.
    if (row && !enter) {
        // Stock, then kit: every key but Enter is dropped; a digit says why.
        const QuantityRefusal refusal = quantityRefusal(*row, directives);
        if (refusal.refused())
            return digit ? GridKeyResult{GridKeyAction::Drop, refusal.message, refusal.caption}
                         : GridKeyResult{GridKeyAction::Drop, {}, {}};
    }
    const bool quantity = field.compare(QLatin1String("QTDE"), Qt::CaseInsensitive) == 0;
    if (enter || esc)
        return {quantity ? GridKeyAction::CheckQuantityAndClose : GridKeyAction::MoveToQuantity, {}, {}};
    // In the quantity column a printable non-digit is dropped; Backspace and keys that type
    // nothing go on to the editor.
    if (quantity && !text.isEmpty() && !digit && key != Qt::Key_Backspace)
        return {GridKeyAction::Drop, {}, {}};
    // Only the quantity takes typing: a digit typed on another column of the row is its first
    // digit, not a key lost.
    if (!quantity && digit)
        return {GridKeyAction::TypeIntoQuantity, {}, {}};
    return {};
}

} // namespace orders
