/*
 * Fills empty directive fields from the field table, and builds the fallback record used when
 * PARAM_PE cannot be read.
 */
#include "core/directives/TDiretivas.h"

#include "core/directives/DirectiveFields.h"
#include "core/directives/LoadDateMarker.h"

namespace core {

void applyDirectiveDefaults(TDiretivas& directives)
{
    for (const DirectiveField& field : directiveTextFields()) {
        QString& value = directives.*field.member;
        if (value.isEmpty())
            value = field.defaultValue.toString();
    }
    // Zero, which includes a column left out or an empty table, becomes 10; a negative count is
    // kept.
    if (directives.LIMITEDIASDELPED == 0)
        directives.LIMITEDIASDELPED = LimitDaysDefault;
}

TDiretivas defaultDirectives()
{
    TDiretivas directives;
    applyDirectiveDefaults(directives);
    readLoadDateMarker(directives);
    return directives;
}

} // namespace core
