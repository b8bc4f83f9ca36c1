/*
 * Runs the start-up steps in sequence. File preparation failures are listed one by one, and the
 * cipher and page steps are each guarded so that a throw from one does not stop the other. run
 * returns true as written.
 */
#include "core/mainwindow/MainWindowCreation.h"

#include "core/mainwindow/IndiceEmptyPage.h"
#include "core/mainwindow/StartFiles.h"
#include "platform/ui/Dialogs.h"

namespace core {

bool MainWindowCreation::run()
{
    for (const QString& failure : StartFiles::prepare())
        platform::ui::error(failure);
    platform::ui::guarded([this] { buildPriceCipher(); });
    platform::ui::guarded([this] { writeEmptyPage(); });
    return true;
}

void MainWindowCreation::buildPriceCipher()
{
    auto tables = buildPriceCipherTables();
    if (!tables)
        throw std::runtime_error(tables.error().toStdString());
    // Set only when the tables were built; a thrown failure leaves priceCipher() empty.
    m_priceCipher.emplace(std::move(tables).value());
}

void MainWindowCreation::writeEmptyPage()
{
    if (const auto written = IndiceEmptyPage::write(m_mainColour); !written)
        throw std::runtime_error(written.error().toStdString());
}

} // namespace core
