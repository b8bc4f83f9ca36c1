#pragma once

#include "platform/sheet/Sheet.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace core {
class PriceCipher;
}

namespace orders {
class OrderSession;
}

namespace orders::items {

// A sheet row that did not become an item, with the reason the log gives for it.
struct RejectedRow
{
    QString barcode;
    int row = 0;
    QString reason;  // known at once for a bad quantity; else worked out after the import
};

// ImportItemsFromSpreadsheet from the chosen file on: the first sheet's rows under the titles
// "codbarras" and "qtde" become items bought on their own, priced by the product query with the
// best tier discount the row's quantity reaches. Every row from the second to the sheet's last
// used row is a product. A row that cannot be imported (unknown barcode, one longer than any
// product's or with a character the database cannot hold, a quantity of 0 or less or beyond what
// an item holds, a quantity the product's rules refuse, a product already in the order, no stock
// when items without stock are refused) is left out and written with its reason to
// InconsistenciaPlanilha.log in the program folder; the other rows are imported all together in
// one step of the session's transaction. A quantity cell that does not show a whole number (a
// date, a decimal, nothing) or any other failure stops the import there as an error: the rows
// taken before it are imported, no log is written. A log that cannot be written once the rows
// are stored is a warning after the import's result, which then names no log.
//
// Messages and questions go through the current dialogs, the progress through the current wait
// panel; what only the window can do comes in through the hooks.
class SheetImport
{
public:
    struct Hooks
    {
        std::function<void(bool on)> dimWindow;  // the order window's wait box without a text
        // ShowResultDialog: the choice made (0 "Finalizar", 1 "Mostrar na pasta", 2 "Abrir arquivo"; -1 none).
        std::function<int(const QString& message, const QString& caption, bool warning, bool withChoices)> resultDialog;
        std::function<void(const QString& logFile)> showInFolder;
        std::function<void(const QString& logFile)> openLog;
    };

    struct Outcome
    {
        int found = 0;                 // rows of the sheet below the titles, down to its last used row
        int imported = 0;              // items written
        QDateTime stamp;               // the order's new DTULTATU, when items were written
        QList<RejectedRow> rejected;
        bool confirmed = false;        // the user confirmed the import
        QString error;                 // the failure that stopped it (already shown)
        QString logError;              // why the log could not be written (shown as a warning)
    };

    SheetImport(OrderSession& session, const core::PriceCipher* cipher, QString programFolder);

    Hooks& hooks() { return m_hooks; }
    void setLimits(const platform::sheet::Limits& limits) { m_limits = limits; }

    // Never throws; every outcome has been shown to the user when it returns.
    Outcome run(const QString& file);

    static QString logName() { return QStringLiteral("InconsistenciaPlanilha.log"); }
    QString logPath() const;

    // The log line of a rejected row.
    static QString logLine(const RejectedRow& row);

private:
    struct Columns
    {
        int barcode = 0;
        int quantity = 0;
    };
    void importRows(const platform::sheet::Sheet& sheet, const Columns& columns, bool withoutStock, Outcome& outcome,
                    std::optional<QString>& currentBarcode);
    QString reasonFor(const QString& barcode, bool withoutStock);
    // Empty when the log was written (or there was nothing to log); else why not.
    QString writeLog(Outcome& outcome, bool withoutStock);
    void report(const Outcome& outcome);

    OrderSession& m_session;
    const core::PriceCipher* m_cipher;
    QString m_programFolder;
    Hooks m_hooks;
    platform::sheet::Limits m_limits;
};

} // namespace orders::items
