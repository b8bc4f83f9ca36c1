/*
 * Turns order files from other programs into one file of orders waiting to be sent in enviar,
 * storing each converted order and its items in the database along the way. ConvertExternalOrders
 * is the entry point. convertOrders loads the paths, removes repeated items from foreign files,
 * and has the conversion library write the converted file and a list of the files it consumed.
 * ConvertedImporter then stores the orders under one savepoint, so a failure undoes the whole
 * file. Finally the new orders are merged with those already waiting and with an unconfirmed
 * package's, written back, and the consumed sources are removed.
 */
#include "exchange/connect/ConvertedOrders.h"

#include "exchange/connect/WaitingOrders.h"

#include "platform/os/Clock.h"
#include "core/cipher/PriceCipher.h"
#include "core/convertdll/ConvertDll.h"
#include "core/database/Database.h"
#include "core/directives/TDiretivas.h"
#include "core/config/ProgramPaths.h"
#include "orders/items/PricedItem.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/os/Formats.h"
#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/os/ReplacingFile.h"
#include "platform/os/StepHold.h"
#include "platform/os/QuotedPart.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <optional>

namespace exchange {

using platform::db::DbError;
using platform::db::Statement;
using platform::os::LineFile;
using platform::os::Money;
using platform::os::Paths;
using platform::os::Result;
using platform::os::Status;

namespace {

// Where the conversion library writes the converted orders before they join those waiting in
// enviar.
const char16_t ConvertedFileName[] = u"tessped.convertido";

// Parses the trimmed text as a whole integer. Empty, blank or non-numeric text such as "12a" gives
// nullopt, which callers turn into 0 or a rejected line.
std::optional<qint64> integerOf(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The PEDIDO key is the counter in decimal, left-padded with zeros to eight characters, so 42
// gives "00000042". rightJustified does not truncate, so a counter past eight digits gives a
// longer key.
QString orderKey(qint64 counter)
{
    return QString::number(counter).rightJustified(8, u'0');
}

// An item line's identity is the ten characters after the line type, then the ten after "KIT" (or
// "N"), then the one after "BON" (or "N"). A line "7" + "0000012345" with neither marker gives
// "0000012345NN", so the same product as a kit or a bonus counts as a different item.
QString itemKey(const QString& line)
{
    QString key = line.mid(1, 10);
    const qsizetype kit = line.indexOf(u"KIT");
    key += kit >= 0 ? line.mid(kit + 3, 10) : QStringLiteral("N");
    const qsizetype bonus = line.indexOf(u"BON");
    key += bonus >= 0 ? line.mid(bonus + 3, 1) : QStringLiteral("N");
    return key;
}


// The fields of one converted order header; each numeric field stays 0 when its text does not
// parse.
struct Header
{
    qint64 customer = 0;
    qint64 condition = 0;
    qint64 term = 0;
    qint64 secondTerm = 0;
    qint64 branch = 0;
    QString number;
};

// The '1' line gives the customer (columns 1–8), condition (9–16), term (19–24) and, after an "@@"
// marker, a six-digit second term. The next line gives the order number and the one after it the
// branch (columns 1–10). The caller ensures lines at+1 and at+2 exist.
Header readHeader(const QStringList& lines, qsizetype at)
{
    const QString& line = lines[at];
    Header h;
    h.customer = integerOf(line.mid(1, 8)).value_or(0);
    h.condition = integerOf(line.mid(9, 8)).value_or(0);
    h.term = integerOf(line.mid(19, 6)).value_or(0);
    if (const qsizetype marks = line.indexOf(u"@@"); marks >= 0)
        h.secondTerm = integerOf(line.mid(marks + 2, 6)).value_or(0);
    h.number = convertedOrderNumber(lines[at + 1]);
    h.branch = integerOf(lines[at + 2].mid(1, 10)).value_or(0);
    return h;
}

// Imports one converted file into PEDIDO and its items over the caller's connection and
// transaction. It owns neither, and run is its only entry point.
class ConvertedImporter
{
public:
    ConvertedImporter(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& directives,
                      const core::PriceCipher* cipher)
        : m_db(db), m_sessao(sessao), m_directives(directives), m_cipher(cipher)
    {
    }

    Result<ConvertedImport> run(const QString& path, bool duplicateTest);

private:
    qint64 maxCounter();
    void insertOrder(const QString& key, const Header& h);
    bool insertOrderRepairingClash(QString& key, qint64& counter, const Header& h, int order);
    Status importItem(QString& line, const QString& key, const Header& h, bool import, ConvertedImport& result);

    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
    const core::TDiretivas& m_directives;
    const core::PriceCipher* m_cipher;
};

// Returns the highest value in the ID table, which is the order counter. It gives 0 when the table
// is empty or holds NULL, so the first key becomes "00000001".
qint64 ConvertedImporter::maxCounter()
{
    Statement max(m_db, m_sessao, QStringLiteral("SELECT MAX(ID) ID FROM ID"));
    max.execute();
    return max.eof() || max.field(0).isNull() ? 0 : max.field(0).asInt64();
}

void ConvertedImporter::insertOrder(const QString& key, const Header& h)
{
    // PRAZO2 is written only under these two SEPARA_LINHA settings, and its column and parameter
    // are added together so columns and values stay paired. One timestamp fills both DTCRIACAO and
    // DTULTATU, so a fresh order has them equal.
    const bool secondTerm = m_directives.SEPARA_LINHA == u"S" || m_directives.SEPARA_LINHA == u"O";
    Statement insert(m_db, m_sessao,
                     QStringLiteral("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, PEDORIGINA, DTCRIACAO, "
                                    "DTULTATU, ENVIADO, FATURADO, TMP, MANIPULOU%1) VALUES (:ID, :CLIENTE, :CODDESTINO, "
                                    ":FATURAMENT, :PRAZO, :PEDORIGINA, :DTCRIACAO, :DTULTATU, 'N', 'N', 'S', 'NAO'%2)")
                         .arg(secondTerm ? QStringLiteral(", PRAZO2") : QString(),
                              secondTerm ? QStringLiteral(", :PRAZO2") : QString()));
    const QDateTime now = platform::os::Clock::now();
    insert.param(QStringLiteral("ID")).setString(key);
    insert.param(QStringLiteral("CLIENTE")).setInteger(h.customer);
    insert.param(QStringLiteral("CODDESTINO")).setString(QString::number(h.branch));
    insert.param(QStringLiteral("FATURAMENT")).setInteger(h.condition);
    insert.param(QStringLiteral("PRAZO")).setInteger(h.term);
    insert.param(QStringLiteral("PEDORIGINA")).setString(h.number);
    insert.param(QStringLiteral("DTCRIACAO")).setDateTime(now);
    insert.param(QStringLiteral("DTULTATU")).setDateTime(now);
    if (secondTerm)
        insert.param(QStringLiteral("PRAZO2")).setInteger(h.secondTerm);
    insert.execute();
}

// Each order gets its own savepoint, numbered by its place in the file, so a key clash undoes only
// this insert and not the orders already stored under the file's savepoint.
bool ConvertedImporter::insertOrderRepairingClash(QString& key, qint64& counter, const Header& h, int order)
{
    const QString savepoint = QStringLiteral("PEDIDO_CONVERTIDO_%1").arg(order);
    m_sessao.savepoint(savepoint);
    try {
        insertOrder(key, h);
        return true;
    } catch (const DbError& e) {
        if (!e.isKeyViolation())
            throw;
        // The key is taken: the counter is repaired and the order stored under the new maximum.
        m_sessao.rollbackToSavepoint(savepoint);
        // After the procedure runs, the counter is read again and the key rebuilt from it. Both go
        // back through the references, so the following orders count on from there. A clash on the
        // second insert propagates to run, which undoes the whole file.
        Statement repair(m_db, m_sessao, QStringLiteral("EXECUTE PROCEDURE CORRIGE_IDPEDIDO"));
        repair.execute();
        counter = maxCounter();
        key = orderKey(counter);
        insertOrder(key, h);
        return true;
    }
}

// Reads the product and quantity of one '7' line in one of three layouts and prices it; with
// `import` set it also inserts the item under `key`. An unknown barcode or unreadable number only
// adds text to rejectedLines and returns success, so one bad item never undoes the file. The line
// may gain the discount in place, and run writes it back.
Status ConvertedImporter::importItem(QString& line, const QString& key, const Header& h, bool import,
                                     ConvertedImport& result)
{
    QString productText;
    QString quantityText;
    QString codigoT;
    // TCP1: a 13-character product code at column 1 and a 7-digit quantity at column 14.
    if (line.contains(u"TCP1")) {
        productText = line.mid(1, 13);
        quantityText = line.mid(14, 7);
    } else if (line.contains(u"TCP2")) {
        quantityText = line.mid(14, 7);
        // TCP2: the 13 characters are an EAN13 barcode looked up in PRODUTO; the quantity sits
        // where TCP1 has it.
        Statement ean(m_db, m_sessao, QStringLiteral("SELECT COD_PROD FROM PRODUTO WHERE EAN13 = :EAN13"));
        ean.param(QStringLiteral("EAN13")).setString(line.mid(1, 13).trimmed());
        ean.execute();
        if (ean.eof()) {
            // Never the product of the line before: the line is left out and said so.
            result.rejectedLines << QStringLiteral("Pedido %1: código de barras %2 não encontrado: %3")
                                        .arg(h.number, line.mid(1, 13).trimmed(), line.trimmed());
            return {};
        }
        productText = ean.field(0).asString();
    } else {
        // Plain layout: a 10-character product at column 1, a 5-digit quantity at 11 and codigoT
        // at 16. Only this layout passes codigoT on.
        productText = line.mid(1, 10);
        quantityText = line.mid(11, 5);
        codigoT = line.mid(16, 10).trimmed();
    }
    const auto product = integerOf(productText);
    const auto quantity = integerOf(quantityText);
    if (!product || !quantity) {
        result.rejectedLines << QStringLiteral("Pedido %1: item ilegível: %2").arg(h.number, line.trimmed());
        return {};
    }

    Money discount;
    // Items of skipped orders (import false) are still priced, so their discount can be recorded
    // on the line.
    if (import)
        discount = orders::items::InsertPricedItem(m_db, m_sessao, m_directives, m_cipher, key, *product, *quantity, codigoT,
                                    {h.customer, h.branch, h.condition, h.term});
    else
        discount = orders::items::PriceItem(m_db, m_sessao, *product, {h.customer, h.branch, h.condition, h.term}).discount;
    // Unless GRAVA_INFO_DESC is "N", "DES" plus the two-decimal discount padded to six characters
    // is appended, so an amount that formats to four characters gains two leading spaces.
    if (m_directives.GRAVA_INFO_DESC != u"N")
        line += QStringLiteral("DES") + platform::os::Formats::twoDecimals(discount).rightJustified(6, u' ');
    return {};
}

// '1' lines start an order header, '7' lines are items of the current order, and all other lines
// are passed over. All inserts share one file savepoint: any exception rolls it back, so either
// every order of the file is stored or none is.
Result<ConvertedImport> ConvertedImporter::run(const QString& path, bool duplicateTest)
{
    ConvertedImport result;
    // A missing file is not an error; nothing is imported.
    if (!QFileInfo(path).isFile())
        return result;
    auto read = LineFile::read(path);
    if (!read)
        return Result<ConvertedImport>::failure(read.error());
    QStringList lines = std::move(read).value();
    // This untouched copy later tells whether any line got a discount appended and the file must
    // be rewritten.
    const QStringList original = lines;

    // Earlier work of the session is committed first, so the rollback on failure reaches back only
    // to this file's start.
    if (m_sessao.isActive())
        m_sessao.commitRetaining();
    core::StartTransactionIfNeeded(m_sessao);
    static const QString FileSavepoint = QStringLiteral("PEDIDOS_CONVERTIDOS");
    m_sessao.savepoint(FileSavepoint);
    try {
        // Keys are handed out upward from the stored maximum, one per header.
        qint64 counter = maxCounter();
        bool import = false;
        QString key;
        Header header;
        int orders = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString& line = lines[i];
            if (line.startsWith(u'1')) {
                import = false;
                // A header needs the two lines readHeader reads plus the line checked below; a
                // truncated header fails the whole file.
                if (i + 3 >= lines.size())
                    throw std::runtime_error(QStringLiteral("Cabeçalho de pedido incompleto no fim do arquivo: %1")
                                                 .arg(platform::os::quotedPart(line.trimmed())).toStdString());
                // A header whose fourth line starts with "4@" ends the import: neither that header
                // nor anything after it is read.
                if (lines[i + 3].startsWith(u"4@"))
                    break;
                import = true;
                header = readHeader(lines, i);
                // With duplicateTest on, an order number already stored with TMP='S' is not
                // inserted again. Its items are still priced but not stored.
                if (duplicateTest) {
                    Statement before(m_db, m_sessao,
                                     QStringLiteral("SELECT PEDORIGINA FROM PEDIDO WHERE (PEDORIGINA=:PEDIDO) AND (TMP='S')"));
                    before.param(QStringLiteral("PEDIDO")).setString(header.number);
                    before.execute();
                    if (!before.eof())
                        import = false;
                }
                // The counter advances for every header, imported or not, so a skipped order still
                // uses up a key.
                key = orderKey(++counter);
                if (import) {
                    insertOrderRepairingClash(key, counter, header, ++orders);
                    ++result.ordersImported;
                }
            } else if (line.startsWith(u'7')) {
                // Items before the first header are priced with an empty key and a zeroed header
                // and are never inserted, since import starts false.
                if (Status item = importItem(line, key, header, import, result); !item)
                    throw std::runtime_error(item.error().toStdString());
            }
        }
        // The counter is written back to ID so the next import's maxCounter starts above the keys
        // used here.
        if (import) {
            Statement store(m_db, m_sessao, QStringLiteral("UPDATE ID SET ID=:ID"));
            store.param(QStringLiteral("ID")).setInteger(counter);
            store.execute();
        }
        // Releasing the savepoint and committing retaining makes the orders durable while keeping
        // the transaction open for the caller.
        m_sessao.releaseSavepoint(FileSavepoint);
        m_sessao.commitRetaining();
    } catch (const std::exception& e) {
        // Undoes every insert of this file, then commits so the session ends in the same committed
        // state as on success. The exception's text becomes the failure.
        m_sessao.rollbackToSavepoint(FileSavepoint);
        m_sessao.releaseSavepoint(FileSavepoint);
        m_sessao.commitRetaining();
        return Result<ConvertedImport>::failure(QString::fromUtf8(e.what()));
    }
    // The file is rewritten only when discounts were appended. If the write fails, the orders stay
    // stored and only the failure is returned.
    if (lines != original) {
        if (Status saved = LineFile::write(path, lines); !saved)
            return Result<ConvertedImport>::failure(saved.error());
    }
    return result;
}

// A name containing * or ? is a mask and exists when any file in its folder matches it; otherwise
// the path must be a file.
bool sourceExists(const QString& source)
{
    const QString name = QFileInfo(source).fileName();
    if (name.contains(u'*') || name.contains(u'?'))
        return !Paths::list(QFileInfo(source).absolutePath(), name).isEmpty();
    return QFileInfo(source).isFile();
}

} // namespace

// Collects every customer's code and CPF/CNPJ, in query order, for the conversion library to match
// orders against.
QVector<core::ConvertCustomer> BuildCustomerArray(platform::db::Connection& db, platform::db::Transaction& sessao)
{
    QVector<core::ConvertCustomer> customers;
    Statement all(db, sessao, QStringLiteral("SELECT COD_CLI,CPF_CNPJ FROM CLIENTE"));
    for (all.execute(); !all.eof(); all.next())
        customers.push_back({all.field(0).asString(), all.field(1).asString()});
    return customers;
}

QVector<core::ConvertBranch> BuildBranchArray(platform::db::Connection& db, platform::db::Transaction& sessao)
{
    QVector<core::ConvertBranch> branches;
    Statement all(db, sessao, QStringLiteral("SELECT RAZAO, COD_FILIAL FROM FILIAL"));
    for (all.execute(); !all.eof(); all.next())
        branches.push_back({all.field(0).asString(), all.field(1).asString()});
    // With no branch stored, the library still gets one entry named FILIAL with code 0.
    if (branches.isEmpty())
        branches.push_back({QStringLiteral("FILIAL"), QStringLiteral("0")});
    return branches;
}

// Appends the pieces between separators to list without clearing it. A trailing separator adds no
// empty piece, but leading or doubled ones do: "a||b|" gives a, an empty piece, b. Empty text adds
// nothing.
void SplitToList(const QString& text, QChar separator, QStringList& list)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0) {
            list << text.mid(start);
            return;
        }
        list << text.mid(start, at - start);
        start = at + 1;
    }
}

// For every file matching the mask, drops repeated items within each block of consecutive '7'
// lines, keeping the first; any other line starts a new block, so the same item under two orders
// survives. A file is rewritten only when something was removed. The first read or write failure
// stops the loop and leaves files already rewritten as they are.
Status RemoveDuplicatePedItems(const QString& pathOrMask)
{
    const QFileInfo info(pathOrMask);
    const QString folder = info.absolutePath();
    for (const QString& name : Paths::list(folder, info.fileName())) {
        const QString path = folder + u'/' + name;
        auto read = LineFile::read(path);
        if (!read)
            return Status::failure(read.error());
        QStringList lines = std::move(read).value();
        QSet<QString> keys;
        bool removed = false;
        for (qsizetype i = 0; i + 1 < lines.size();) {
            const QString& line = lines[i];
            if (!line.startsWith(u'7')) {
                keys.clear();
                ++i;
                continue;
            }
            const QString key = itemKey(line);
            if (keys.contains(key)) {
                // After removeAt the next line has moved to index i, so i does not advance.
                lines.removeAt(i);
                removed = true;
                continue;
            }
            keys.insert(key);
            ++i;
        }
        if (removed) {
            if (Status saved = LineFile::write(path, lines); !saved)
                return saved;
        }
    }
    return {};
}

Result<ConvertedImport> ImportConvertedOrders(platform::db::Connection& db, platform::db::Transaction& sessao,
                                              const core::TDiretivas& directives, const core::PriceCipher* cipher,
                                              const QString& path, bool duplicateTest)
{
    return ConvertedImporter(db, sessao, directives, cipher).run(path, duplicateTest);
}

// An existing file whose bytes contain "NRPEDCLI" counts as the program's own order file; a mask
// or a missing path does not. The whole file is read into memory.
bool isOwnOrderFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("NRPEDCLI");
}

namespace {

// Has the library write `target` with the converted orders and `listFile` with the consumed file
// names, then imports the orders. Every failure is shown to the user before Failed returns.
ConvertOutcome convertOrders(ConvertContext& c, const QString& target, const QString& listFile)
{
    // Paths are reloaded from the database on each call, so DIRPEDIDO and ARQPEDIDO follow the
    // stored settings.
    core::LoadProgramPaths(c.db, c.sessao, c.paths);
    const QString dirPedido = c.paths.DIRPEDIDO.trimmed();
    if (dirPedido.isEmpty() || !Paths::isFolder(dirPedido)) {
        platform::ui::Dialogs::current().show(platform::ui::Message{
            QStringLiteral("O diretório %1 de pedidos não existe.\rÉ necessário que ele exista para continuar.").arg(dirPedido),
            QStringLiteral("Atenção"), platform::ui::Icon::Error, platform::ui::Buttons::Ok, platform::ui::Answer::None, true});
        return ConvertOutcome::Failed;
    }
    const QString source = c.paths.orderFiles();
    if (source.isEmpty()) {
        platform::ui::error(QStringLiteral("O nome do arquivo de pedidos \"%1\" não é um nome de arquivo.").arg(c.paths.ARQPEDIDO));
        return ConvertOutcome::Failed;
    }

    // Foreign order files are cleaned of repeated items before conversion, while the program's own
    // file is left alone. A mask never counts as own, so it is always cleaned.
    if (!isOwnOrderFile(source)) {
        if (Status deduplicated = RemoveDuplicatePedItems(source); !deduplicated) {
            platform::ui::error(deduplicated.error());
            return ConvertOutcome::Failed;
        }
    }
    // Cleared before converting, so a failed or empty run never leaves the previous run's list
    // behind.
    c.consumedOrderFiles.clear();

    // Reached from ConvertExternalOrders, the target has just been removed, so this returns
    // NothingToSend exactly when no source file exists.
    if (!sourceExists(source) && !QFileInfo(target).isFile())
        return ConvertOutcome::NothingToSend;
    const Status converted = c.convertDll.convertPedido(c.paths.DLLFUNC, source, target, Paths::resolve(dirPedido),
                                                        BuildCustomerArray(c.db, c.sessao), BuildBranchArray(c.db, c.sessao), listFile);
    // A fixed 350 ms pause follows the library call before its result and files are used.
    platform::os::pause(350);
    if (!converted) {
        platform::ui::error(converted.error());
        return ConvertOutcome::Failed;
    }
    // The list's lines are rejoined with CRLF before splitting on '|', so names may carry line
    // breaks, which the consumer trims. An unreadable list leaves consumedOrderFiles empty.
    if (QFileInfo(listFile).isFile()) {
        if (auto listed = LineFile::read(listFile))
            SplitToList(listed->join(QStringLiteral("\r\n")), u'|', c.consumedOrderFiles);
    }
    if (!QFileInfo(target).isFile())
        return ConvertOutcome::NothingToSend;
    // duplicateTest is on, so order numbers already stored with TMP='S' are not inserted twice.
    auto imported = ImportConvertedOrders(c.db, c.sessao, c.directives, c.priceCipher, target, true);
    if (!imported) {
        platform::ui::Dialogs::current().show(platform::ui::Message{
            QStringLiteral("Ocorreu um erro no armazenamento do(s) pedido(s).\rFavor entrar em contato com a distribuidora!"
                           "\r\rErro: ") + imported.error(),
            QStringLiteral("Erro no pedido!"), platform::ui::Icon::Error});
        return ConvertOutcome::Failed;
    }
    // Rejected items only produce a warning; the orders still count as converted.
    if (!imported->rejectedLines.isEmpty())
        platform::ui::warning(QStringLiteral("Itens não importados:\r") + imported->rejectedLines.join(u'\r'));
    return ConvertOutcome::Converted;
}

} // namespace

// Returns NothingToSend when there are neither new nor waiting orders, Failed after an error has
// been shown, and otherwise Converted, even when only waiting orders remain.
ConvertOutcome ConvertExternalOrders(ConvertContext& c)
{
    // The orders waiting in enviar stay there, as they are, until the file that holds them and
    // the new ones has replaced theirs: the conversion writes beside the program, never in
    // enviar, whose every file Vandrel packs.
    const QString target = Paths::resolve(u"enviar\\tessped.ped");
    const QString converted = Paths::resolve(ConvertedFileName);
    const QString listFile = Paths::resolve(u"tmplistarq.txt");
    // Leftovers of an earlier run are removed, so the converted file and the list describe only
    // this run.
    for (const QString& stale : {Paths::resolve(u"enviar\\pedido.xml"), listFile, converted})
        QFile::remove(stale);
    // The converted file is removed on every return path, failures included.
    const auto removeConverted = qScopeGuard([&converted] { QFile::remove(converted); });
    const ConvertOutcome outcome = convertOrders(c, converted, listFile);
    if (outcome == ConvertOutcome::Failed)
        return outcome;
    platform::os::StepHold::at(u"orders: converted");

    const auto failed = [](const QString& text) {
        platform::ui::error(text);
        return ConvertOutcome::Failed;
    };
    ConvertedOrderFile added;
    // NothingToSend leaves added empty, so the package below is not opened and only the waiting
    // file is rewritten.
    if (outcome == ConvertOutcome::Converted) {
        const auto lines = LineFile::read(converted);
        if (!lines)
            return failed(QStringLiteral("Não foi possível ler os pedidos convertidos em %1: %2").arg(converted, lines.error()));
        added = ConvertedOrderFile::parse(lines.value());
    }
    ConvertedOrderFile merged;
    if (QFileInfo(target).isFile()) {
        const auto lines = LineFile::read(target);
        if (!lines)
            return failed(QStringLiteral("Não foi possível ler os pedidos que aguardam envio em %1: %2").arg(target, lines.error()));
        merged = ConvertedOrderFile::parse(lines.value());
    }
    // Orders packed by an exchange whose upload the server never confirmed go with the new ones,
    // in one package: a new version of one of them replaces it, and none goes twice.
    const QString package = Paths::resolve(u"enviar\\PEDIDO.ZIP");
    bool unpacked = false;
    // The merge runs in this order: the package's orders first, then the waiting file's on top,
    // then the new ones.
    if (!added.isEmpty() && QFileInfo(package).isFile()) {
        const auto packed = ordersInPackage(package);
        if (!packed)
            return failed(QStringLiteral("Não foi possível ler os pedidos que aguardam envio em %1: %2").arg(package, packed.error()));
        if (packed.value()) {
            ConvertedOrderFile oldest = *packed.value();
            oldest.merge(merged);
            merged = oldest;
            unpacked = true;
        }
    }
    merged.merge(added);
    if (merged.count() == 0)
        return ConvertOutcome::NothingToSend;
    // The merged file is written before the package is removed, so a failed write leaves the
    // package and its orders in place.
    if (const Status kept = LineFile::write(target, merged.lines()); !kept)
        return failed(QStringLiteral("Os pedidos que aguardam envio não puderam ser gravados em %1.\r%2").arg(target, kept.error()));
    if (unpacked && !QFile::remove(package))
        return failed(QStringLiteral("Não foi possível apagar %1: os pedidos que ele guarda iriam duas vezes.").arg(package));
    // Tessora's own order file has handed its orders to the file that waits in enviar until the
    // server confirms them: left in its folder, every later send would convert them again. In
    // enviar itself it goes out with them when Vandrel packs enviar whole, and is removed there;
    // what Vandrel leaves of it is removed after the exchange (`jvExecVandrelTerminate`). The
    // other programs' files stay theirs.
    if (!added.isEmpty()) {
        // Canonical paths compare each consumed file's folder with enviar however either path was
        // spelled; relative names are skipped.
        const QString outgoing = QFileInfo(Paths::resolve(u"enviar")).canonicalFilePath();
        for (const QString& file : std::as_const(c.consumedOrderFiles)) {
            const QFileInfo consumed(file.trimmed());
            if (!consumed.isAbsolute() || consumed.canonicalPath() == outgoing || !isOwnOrderFile(consumed.filePath()))
                continue;
            if (!QFile::remove(consumed.filePath()))
                return failed(QStringLiteral("Não foi possível apagar %1: os pedidos que ele guarda iriam duas vezes.").arg(consumed.filePath()));
        }
    }
    // The waiting orders go even when nothing new was converted.
    return ConvertOutcome::Converted;
}

} // namespace exchange
