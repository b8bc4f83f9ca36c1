#include "core/routines/TTabelaAsc2.h"

#include <initializer_list>
#include <utility>

namespace core {

const std::array<TTabelaAsc2, 48>& tabelaAsc2()
{
    static const std::array<TTabelaAsc2, 48> table = [] {
        // Ranges of code points; the letters between them (Å, Æ, Ð, ×, Ø, Ý, Þ, ß, å, æ, ð, ÷,
        // ø, ý, þ, ÿ) have no code.
        const std::initializer_list<std::pair<int, int>> ranges{
            {192, 196}, {199, 207}, {209, 214}, {217, 220},
            {224, 228}, {231, 239}, {241, 246}, {249, 252},
        };
        std::array<TTabelaAsc2, 48> rows;
        std::size_t i = 0;
        for (const auto& [first, last] : ranges)
            for (int codePoint = first; codePoint <= last; ++codePoint)
                rows.at(i++) = {QStringLiteral("#%1;").arg(codePoint), QChar(codePoint)};
        return rows;
    }();
    return table;
}

} // namespace core
