/*
 * Turns search-box input into a query decision. Each typed or pasted character passes
 * searchBoxKey, which drops "%" and upper-cases a to z. On Enter, decideSearch either returns a
 * warning for an empty box of a kind that needs text, declines to run, or runs with the kind that
 * queryKindForText picks from the trimmed text.
 */
#include "orders/products/SearchKinds.h"

#include "orders/products/TextRules.h"

#include <algorithm>

namespace orders {

QChar searchBoxKey(QChar key)
{
    if (key == QLatin1Char('%'))
        return QChar();
    // upperAsciiLetters keeps the length, so a one-character string always has an index 0.
    return upperAsciiLetters(QString(key)).at(0);
}

QString searchBoxText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const QChar k = searchBoxKey(c);
        if (!k.isNull())
            out.append(k);
    }
    return out;
}

int queryKindForText(const QString& trimmed, int currentKind)
{
    // The "#P" prefix is tested before the digit rule, so "#P12" lists the order's items.
    if (trimmed.startsWith(QLatin1String("#P")))
        return SearchKind::OrderItems;
    // The emptiness check is needed because all_of is true on an empty range. "123456789" (9
    // digits) is a Code and "7891234567890" (13 digits) is a Barcode.
    if (!trimmed.isEmpty() &&
        std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return trimmed.size() <= 9 ? SearchKind::Code : SearchKind::Barcode;
    return currentKind;
}

SearchDecision decideSearch(const QString& boxText, int currentKind, bool orderHasItems, bool fromOtherSender)
{
    SearchDecision d;
    if (boxText.isEmpty()) {
        d.title = QStringLiteral("Pesquisa vazia!");
        // Only these three kinds warn on an empty box; for any other kind the title is cleared and
        // the checks go on.
        if (currentKind == SearchKind::Description)
            d.message = QStringLiteral("Descrição/código deve ser informado!");
        else if (currentKind == SearchKind::ActiveIngredient)
            d.message = QStringLiteral("Princípio ativo deve ser informado!");
        else if (currentKind == SearchKind::Supplier)
            d.message = QStringLiteral("Fornecedor deve ser informado!");
        if (!d.message.isEmpty())
            return d;
        d.title.clear();
    }
    const QString trimmed = boxText.trimmed();
    // Blank text still runs for Promotion and ConditionProducts, or from F5 when the order has
    // items; otherwise run stays false and there is no message.
    if (trimmed.isEmpty() && currentKind != SearchKind::Promotion && currentKind != SearchKind::ConditionProducts &&
        !(orderHasItems && fromOtherSender))
        return d;
    d.run = true;
    d.kind = queryKindForText(trimmed, currentKind);
    return d;
}

} // namespace orders
