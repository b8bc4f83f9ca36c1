#pragma once

#include "core/cipher/PriceCipher.h"

#include <QString>

#include <optional>

namespace core {

// The start-up work of the main window's creation, in its order: pending archives, crash
// marker, folders, the one-shot script and the schema upgrade, the directives, the price cipher
// tables and the empty page. It owns what the whole program shares at run time.
//
// The database is the one thing Tessora cannot run without: when it cannot be opened the
// creation fails with a message. Every other step is guarded on its own: its failure is shown
// and the next step runs.
class MainWindowCreation
{
public:
    bool run();

    // The colour text of the main screen (directive COR_TELA_PRINCIPAL).
    QString mainColourText() const { return m_mainColour; }
    // The price cipher, when its tables could be built.
    const std::optional<PriceCipher>& priceCipher() const { return m_priceCipher; }

private:
    void buildPriceCipher();
    void writeEmptyPage();

    QString m_mainColour = QStringLiteral("$C0DCC0");
    std::optional<PriceCipher> m_priceCipher;
};

} // namespace core
