/*
 * Runs the shortage import. The library writes shortage orders into `pedidos.xml` of the program
 * folder, then reads them back and hands each to storeOrder, which stores it as a `PEDIDO` row
 * with its items under a key taken from the order counter. Everything between reading the counter
 * and writing it back sits under one savepoint. That savepoint is rolled back on any failure, when
 * the user declines, or when every order is left out. m_infoped, m_leftOut, m_counter and
 * m_keyClash carry state between ImportShortageOrders and store and are reset on each attempt.
 */
#include "exchange/shortageimport/ShortageImport.h"

#include "platform/os/Clock.h"
#include "core/database/Database.h"
#include "core/database/IdCounter.h"
#include "core/directives/TDiretivas.h"
#include "core/routines/Routines.h"
#include "core/schema/ProcedureCatalogue.h"
#include "exchange/shortageimport/BrevantoDll.h"
#include "orders/shortage/ShortageItems.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WaitPanel.h"
#include "plugins/CallTexts.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace exchange {

using platform::db::Statement;

namespace {

// The title of the wait panel during the import.
const QString Title = QStringLiteral("IMPORTAÇÃO DE PEDIDOS");

// Hides the wait panel and unloads the library on every way out.
class ImportRun
{
public:
    ImportRun() = default;
    ~ImportRun()
    {
        platform::ui::WaitPanel::current().setText(QString());
        platform::ui::WaitPanel::current().hide();
        m_dll.unload();
    }
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    BrevantoDll& dll() { return m_dll; }

private:
    BrevantoDll m_dll;
};

// Every box comes with the wait panel out of its way.
void failed(const QString& reason)
{
    platform::ui::WaitPanel::current().hide();
    // The reason follows the fixed sentence on its own line, separated by "\r".
    platform::ui::error(QStringLiteral("Não foi possível importar os pedidos de faltas.\r%1").arg(reason));
}

void inform(const QString& text)
{
    platform::ui::WaitPanel::current().hide();
    platform::ui::information(text);
}

} // namespace

ShortageImportOptions ShortageImportOptions::from(int rgfaturamento, const QString& edfat, const QString& branchItem)
{
    // Example: `rgfaturamento` 1 with `edfat` "5" gives condition "5"; `rgfaturamento` 0 gives an
    // empty condition even when text was typed. The branch code is what extractCodeBeforeHyphen
    // takes from the listed item.
    return {rgfaturamento == 1 ? edfat : QString(), branchItem, core::extractCodeBeforeHyphen(branchItem)};
}

ShortageImport::ShortageImport(platform::db::Connection& db, platform::db::Transaction& sessao,
                               const core::TDiretivas& directives, const core::PriceCipher* cipher, ShortageImportHooks hooks)
    : m_db(db), m_sessao(sessao), m_directives(directives), m_cipher(cipher), m_hooks(std::move(hooks))
{
}

QStringList ShortageImport::branchItems(platform::db::Connection& db, platform::db::Transaction& sessao)
{
    // The query needs an open transaction; rows come in whatever order the query returns them, as
    // there is no ORDER BY.
    core::StartTransactionIfNeeded(sessao);
    QStringList items;
    Statement all(db, sessao, QStringLiteral("SELECT CODIGO, RAZAO FROM FILIAIS"));
    for (all.execute(); !all.eof(); all.next())
        items << all.field(0).asString() + QStringLiteral(" - ") + all.field(1).asString();
    return items;
}

// The C callback the library calls for each order. A std::exception is turned into a 0 answer,
// with its message copied into the library's buffer, so it does not cross into the library; 1
// means stored. `context` must be the ShortageImport passed to INSERTPEDIDOIB.
int ShortageImport::storeOrder(void* context, const BrevantoOrder* order, char* error, int errorSize)
{
    try {
        static_cast<ShortageImport*>(context)->store(*order);
        return 1;
    } catch (const std::exception& e) {
        plugins::copyOut(QString::fromUtf8(e.what()), error, errorSize);
        return 0;
    }
}

void ShortageImport::store(const BrevantoOrder& received)
{
    // A copy, so a missing condition or term can be filled in without touching the library's
    // structure.
    BrevantoOrder order = received;
    const QString billedNumber = QString::fromUtf8(order.pedidoorig).trimmed();
    // The billed order, found by its number in the other order program or, without one, by its
    // key: its condition and term where the return leaves them out, and its one shortage order.
    const std::optional<orders::BilledOrder> billed = orders::billedOrderByNumber(m_db, m_sessao, order.cliente, billedNumber);
    // A negative condition or term means the return left it out, and only then is the billed order
    // required. Example: faturamento -1, prazo 30 and billed condition 4 give faturamento 4 and
    // prazo 30.
    if (order.faturamento < 0 || order.prazo < 0) {
        if (!billed) {
            // Recorded for the user; returning here consumes no order number.
            m_leftOut << QStringLiteral("Pedido faturado %1 do cliente %2 não encontrado: suas faltas ficaram de fora.")
                             .arg(billedNumber)
                             .arg(order.cliente);
            return;
        }
        if (order.faturamento < 0)
            order.faturamento = int(billed->header.condition);
        if (order.prazo < 0)
            order.prazo = int(billed->header.term);
    }
    if (billed) {
        // A billed order that already has a shortage order gets no second one; again no number is
        // consumed.
        if (const QString made = orders::existingShortageOrder(m_db, m_sessao, billed->ID); !made.isEmpty()) {
            m_leftOut << orders::shortageOrderExistsMessage(billedNumber, made) + QStringLiteral(" Suas faltas ficaram de fora.");
            return;
        }
    }
    // The orders stored take the counter's next numbers: one the library numbered but that is left
    // out takes none, so no number is skipped.
    const QString key = QString::number(m_counter + 1).rightJustified(8, u'0');
    ++m_counter;
    // One timestamp for both dates, so creation and last update match.
    const QDateTime now = platform::os::Clock::now();
    Statement insert(m_db, m_sessao,
                     QStringLiteral("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, DTCRIACAO, DTULTATU, "
                                    "ENVIADO, FATURADO) VALUES (:ID, :CLIENTE, :CODDESTINO, :FATURAMENT, :PRAZO, :DTCRIACAO, "
                                    ":DTULTATU, 'N', 'N')"));
    insert.param(QStringLiteral("ID")).setString(key);
    insert.param(QStringLiteral("CLIENTE")).setInteger(order.cliente);
    insert.param(QStringLiteral("CODDESTINO")).setString(QString::number(order.filial));
    insert.param(QStringLiteral("FATURAMENT")).setInteger(order.faturamento);
    insert.param(QStringLiteral("PRAZO")).setInteger(order.prazo);
    insert.param(QStringLiteral("DTCRIACAO")).setDateTime(now);
    insert.param(QStringLiteral("DTULTATU")).setDateTime(now);
    try {
        insert.execute();
    } catch (const platform::db::DbError& e) {
        // The flag lets the catch in ImportShortageOrders tell a taken number from other failures.
        // Any other database error sets it back to false.
        m_keyClash = e.isKeyViolation();
        if (m_keyClash)
            throw std::runtime_error(QStringLiteral("O pedido nº %1 já existe.").arg(key).toStdString());
        throw;
    }
    // Links the new order to its billed order, so existingShortageOrder finds it on a later
    // import.
    if (billed)
        orders::recordShortageOrder(m_db, m_sessao, key, billed->ID);

    QVector<orders::ShortageLine> lines;
    // `itensHigh` is the last index, inclusive: 2 gives three lines and -1 gives none.
    for (int i = 0; i <= order.itensHigh; ++i)
        lines.push_back({order.itens[i].produto, order.itens[i].quantidade});
    // The count stored goes into the result row; items that cannot be stored add their messages to
    // m_leftOut.
    const int stored = orders::storeShortageItems(m_db, m_sessao, m_directives, m_cipher, key,
                                          {order.cliente, order.filial, order.faturamento, order.prazo}, lines, m_leftOut);
    m_infoped.push_back({key, order.faturamento, order.cliente, stored, QString::fromUtf8(order.pedidoorig)});
}

void ShortageImport::ImportReceivedShortages()
{
    // The default return file, resolved from the program's relative path, with no extra text.
    ImportShortageOrders(platform::os::Paths::resolve(u"retornos\\retorno.xml"), QString());
}

void ShortageImport::ImportShortageOrders(const QString& returnFile, const QString& extra)
{
    ImportRun run;
    // A path from setLibraryPath wins. Without one and without a library in the program folder the
    // path is empty, and load refuses it.
    const QString library = m_libraryPath.isEmpty() ? BrevantoDll::programFolderLibrary() : m_libraryPath;
    if (!run.dll().load(library)) {
        failed(QStringLiteral("A biblioteca de faltas %1 não pôde ser carregada.").arg(BrevantoDll::fileName()));
        return;
    }
    // The options dialog first: the wait panel would cover it.
    const std::optional<ShortageImportOptions> options = m_hooks.askOptions ? m_hooks.askOptions() : std::nullopt;
    // A cancelled dialog, or no dialog hook at all, ends the import silently.
    if (!options)
        return;
    // Checked before the wait panel shows. A missing INSERTPEDIDOIB is found only later, inside
    // the savepoint, and fails the import there.
    if (!run.dll().has("PEdidodefaltasXML")) {
        failed(QStringLiteral("A biblioteca de faltas %1 não oferece PEdidodefaltasXML.").arg(BrevantoDll::fileName()));
        return;
    }
    platform::ui::WaitPanel::current().show(Title, QStringLiteral("Convertendo arquivos..."));
    platform::os::pause(200);

    const QString folder = platform::os::ProgramFolder::path();
    const QString target = folder + QStringLiteral("/pedidos.xml");
    static const QString Savepoint = QStringLiteral("FALTAS_IMPORTADAS");
    // Rolls back and releases the savepoint and empties m_infoped, so infoped() lists nothing
    // after an undone import. m_leftOut is kept for the messages that follow.
    const auto undo = [this] {
        m_sessao.rollbackToSavepoint(Savepoint);
        m_sessao.releaseSavepoint(Savepoint);
        m_infoped.clear();
    };
    // At most two passes: attempt 1 runs only after a key clash on attempt 0 and the counter
    // repair.
    for (int attempt = 0;; ++attempt) {
        core::StartTransactionIfNeeded(m_sessao);
        // Read afresh on each pass, so the retry numbers from the repaired counter.
        const int firstCounter = core::ReadIdCounter(m_db, m_sessao);
        int counter = firstCounter;
        const auto written = run.dll().PEdidodefaltasXML(
            {returnFile, target, options->condition, extra, options->branchItem, options->branchCode}, counter);
        // Both early exits come before the savepoint, so there is nothing to undo.
        if (!written) {
            failed(written.error());
            return;
        }
        if (!written.value()) {
            inform(QStringLiteral("Não há faltas para gerar pedido de faltas."));
            return;
        }

        // Each pass starts from empty lists, no clash and the counter just read.
        m_infoped.clear();
        m_leftOut.clear();
        m_keyClash = false;
        m_counter = firstCounter;
        // The counter and every order go in together, or not at all.
        m_sessao.savepoint(Savepoint);
        try {
            platform::ui::WaitPanel::current().setText(QStringLiteral("convertendo arquivos..."));
            platform::os::pause(200);
            // The library must have written the target file; its absence is a failure handled like
            // any other inside the savepoint.
            if (!QFileInfo(target).isFile())
                throw std::runtime_error(QStringLiteral("A biblioteca não escreveu %1.").arg(QFileInfo(target).fileName()).toStdString());
            const auto stored = run.dll().INSERTPEDIDOIB(&ShortageImport::storeOrder, this, folder + QStringLiteral("/DB/"),
                                                         target, folder + QStringLiteral("/tmp/"));
            if (!stored)
                throw std::runtime_error(stored.error().toStdString());
            // The counter as far as the stored orders took it.
            Statement store(m_db, m_sessao, QStringLiteral("UPDATE ID SET ID = :ID"));
            store.param(QStringLiteral("ID")).setInteger(m_counter);
            store.execute();
            if (store.rowsAffected() == 0) {
                Statement first(m_db, m_sessao, QStringLiteral("INSERT INTO ID (ID) VALUES (:ID)"));
                first.param(QStringLiteral("ID")).setInteger(m_counter);
                first.execute();
            }
            // The savepoint stays open: it is released only once the user keeps the import.
            break;
        } catch (const std::exception& e) {
            undo();
            // The repair runs after undo has released the savepoint, and commitRetaining makes it
            // permanent even if the second pass fails.
            if (m_keyClash && attempt == 0) {
                // The counter is behind the stored orders (orders imported, a copied database): it
                // is repaired and the orders numbered again, once.
                Statement repair(m_db, m_sessao, core::procedureContract(core::Procedure::CORRIGE_IDPEDIDO).execute());
                repair.execute();
                m_sessao.commitRetaining();
                continue;
            }
            failed(QString::fromUtf8(e.what()));
            return;
        }
    }

    platform::ui::WaitPanel::current().hide();
    // Rolling back also restores the counter; the return file is not removed, so the same return
    // can be imported again.
    if (m_infoped.isEmpty()) {
        // Every order was left out (a shortage order of its billed order exists, the billed order
        // is not here): nothing changes, the return and the counter included, and the user is
        // told why.
        undo();
        // The fixed sentence first, then each reason, one per line.
        inform(QStringList(QStringList{QStringLiteral("Nenhum pedido de faltas foi importado.")} + m_leftOut).join(u'\r'));
        return;
    }
    const platform::ui::Answer keep = platform::ui::Dialogs::current().show(
        platform::ui::Message{QStringLiteral("Deseja incluir pedidos importados para gerenciador de pedidos?"),
                              QStringLiteral("Confirmação"), platform::ui::Icon::Question, platform::ui::Buttons::YesNo,
                              platform::ui::Answer::Yes, true});
    if (keep != platform::ui::Answer::Yes) {
        // Declined: the import leaves nothing behind, the counter included.
        undo();
        return;
    }
    // Releasing the savepoint and committing makes the orders and the counter permanent together.
    m_sessao.releaseSavepoint(Savepoint);
    m_sessao.commitRetaining();
    // The return is used up: a second click would store the same shortage orders again. The
    // shortage list itself stays archived as it arrived (RETORNOS\F<stamp>.txt).
    if (QFileInfo(returnFile).isFile() && !QFile::remove(returnFile))
        qWarning("Tessora: the imported return %s was not removed", qPrintable(QFileInfo(returnFile).fileName()));
    // Orders left out are reported even when others were imported.
    if (!m_leftOut.isEmpty())
        inform(m_leftOut.join(u'\r'));
    if (m_hooks.showResult)
        m_hooks.showResult(m_infoped);
    // Removed only after a kept import, and only when it exists.
    if (const QString received = platform::os::Paths::resolve(u"RECEBER\\PEDIDO\\pedido.xml"); QFileInfo(received).isFile())
        QFile::remove(received);
}

} // namespace exchange
