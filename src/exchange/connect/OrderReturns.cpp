/*
 * Applies the server's order returns. parseReturnLine splits a "order|B@path*customer;R" line.
 * ApplyOrderReturns reads receber\PEDIDO\RETORNOS.ini and, for each usable line, runs up to four
 * guarded updates of PEDIDO, committing after each one. It then rotates RETORNO.ini to
 * RETORNO.old. DeleteReturnedOrderFiles reads the same RETORNOS.ini on its own and removes the
 * billed order files it names.
 */
#include "exchange/connect/OrderReturns.h"

#include "core/database/Database.h"
#include "core/routines/Routines.h"
#include "platform/db/Statement.h"
#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"

#include <QFile>
#include <QFileInfo>

namespace exchange {

using platform::db::Statement;
using platform::os::LineFile;
using platform::os::Paths;
using platform::os::Status;

// Example: "00123|S@C:\docs\nf1.pdf*000456" gives order "00123", billed "S", file "nf1.pdf",
// customer "000456" and reopen false. Billed is the single character after the bar. The customer
// is at most the 9 characters after the star.
std::optional<ReturnLine> parseReturnLine(const QString& line)
{
    const qsizetype bar = line.indexOf(u'|');
    if (bar < 0)
        return std::nullopt;
    ReturnLine r;
    r.order = line.left(bar);
    r.billed = line.mid(bar + 1, 1);
    const qsizetype at = line.indexOf(u'@');
    const qsizetype star = line.indexOf(u'*');
    if (at >= 0) {
        const QString path = star > at ? line.mid(at + 1, star - at - 1) : line.mid(at + 1);
        // When neither kind of slash is present, both searches return -1 and the whole path is
        // kept as the file name.
        const qsizetype slash = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
        r.file = path.mid(slash + 1).left(30);
    }
    if (star >= 0)
        r.customer = line.mid(star + 1, 9).trimmed();
    const qsizetype semicolon = line.indexOf(u';');
    r.reopen = semicolon >= 0 && line.mid(semicolon + 1, 1) == u"S";
    return r;
}

namespace {

// byKey matches the order's own ID, but only for orders that carry no PEDORIGINA; otherwise the
// number is matched against PEDORIGINA. A non-reopening pass only touches orders that are not
// billed yet. A reopening pass only touches orders billed 'S' and sets them back to 'N'. Each
// update is committed at once with commitRetaining.
void update(platform::db::Connection& db, platform::db::Transaction& sessao, const ReturnLine& r, bool byKey,
            bool reopening, const QString& archivedPage)
{
    QString sql = QStringLiteral("UPDATE PEDIDO SET ARQUIVO = :ARQUIVO, FATURADO = :FATURADO, TMP = 'N', ENVIADO = 'N'");
    if (!archivedPage.isEmpty())
        sql += QStringLiteral(", ARQRETORNO = :ARQRETORNO");
    sql += QStringLiteral(" WHERE ");
    sql += byKey ? QStringLiteral("ID = :PEDIDO AND (PEDORIGINA IS NULL OR TRIM(PEDORIGINA) = '')")
                 : QStringLiteral("PEDORIGINA = :PEDIDO");
    // A null or blank FATURADO counts as 'N', so such an order is updated.
    sql += reopening ? QStringLiteral(" AND FATURADO = 'S'") : QStringLiteral(" AND COALESCE(NULLIF(TRIM(FATURADO), ''), 'N') <> 'S'");
    if (!r.customer.isEmpty())
        sql += QStringLiteral(" AND CLIENTE = :CLIENTE");
    Statement s(db, sessao, sql);
    s.param(QStringLiteral("ARQUIVO")).setString(r.file);
    if (!archivedPage.isEmpty())
        s.param(QStringLiteral("ARQRETORNO")).setString(archivedPage);
    s.param(QStringLiteral("FATURADO")).setString(reopening ? QStringLiteral("N") : r.billed);
    s.param(QStringLiteral("PEDIDO")).setString(r.order);
    if (!r.customer.isEmpty())
        s.param(QStringLiteral("CLIENTE")).setInteger(r.customer.toLongLong());
    s.execute();
    sessao.commitRetaining();
}

} // namespace

Status ApplyOrderReturns(platform::db::Connection& db, platform::db::Transaction& sessao, const QString& archivedPage)
{
    const QString path = Paths::resolve(u"receber\\PEDIDO\\RETORNOS.ini");
    if (!QFileInfo(path).isFile())
        return {};
    auto lines = LineFile::read(path);
    if (!lines)
        return Status::failure(lines.error());
    for (const QString& line : lines.value()) {
        auto r = parseReturnLine(line);
        if (!r)
            continue;
        bool numericCustomer = false;
        // toLongLong reports failure on an empty string too, so the emptiness test below keeps
        // lines that name no customer.
        r->customer.toLongLong(&numericCustomer);
        if (!r->customer.isEmpty() && !numericCustomer)
            continue; // a line naming no customer this system can have changes nothing
        // Commits whatever is pending before each line, so a line's updates start from committed
        // state.
        if (sessao.isActive())
            sessao.commitRetaining();
        core::StartTransactionIfNeeded(sessao);
        update(db, sessao, *r, true, false, archivedPage);
        update(db, sessao, *r, false, false, archivedPage);
        // The reopening passes run after the normal ones and see the 'S' those may have just
        // written. A line with R "S" therefore leaves its orders unbilled whatever B said.
        if (r->reopen) {
            update(db, sessao, *r, true, true, archivedPage);
            update(db, sessao, *r, false, true, archivedPage);
        }
    }
    const QString old = Paths::resolve(u"receber\\PEDIDO\\RETORNO.old");
    const QString previous = Paths::resolve(u"receber\\PEDIDO\\RETORNO.ini");
    // QFile::rename does not replace an existing target, so the old copy is removed first.
    // RETORNOS.ini itself is left where it is, and rename failures do not change the returned
    // status.
    if (QFileInfo(previous).isFile()) {
        QFile::remove(old);
        QFile::rename(previous, old);
    }
    return {};
}

// Only lines billed "S" that carry a star are used. Here the file name is everything after the
// star plus ".PED", not the 9-character customer of parseReturnLine. dirPedido is joined to the
// name as it is, so it has to end with a separator.
void DeleteReturnedOrderFiles(const QString& dirPedido)
{
    const QString path = Paths::resolve(u"receber\\PEDIDO\\RETORNOS.ini");
    if (!QFileInfo(path).isFile())
        return;
    const auto lines = LineFile::read(path);
    if (!lines)
        return;
    for (const QString& line : lines.value()) {
        const qsizetype bar = line.indexOf(u'|');
        const qsizetype star = line.indexOf(u'*');
        if (bar < 0 || star < 0 || line.mid(bar + 1, 1) != u"S")
            continue;
        const QString name = line.mid(star + 1) + QStringLiteral(".PED");
        // The name comes from the server: only a file directly in the order folder.
        if (!Paths::isBareName(name))
            continue;
        const QString file = Paths::resolve(QString(dirPedido + name));
        if (!QFileInfo(file).isFile() || QFileInfo(file).isSymLink())
            continue;
        // The file is removed at the first line starting with '2' that contains this number
        // anywhere. A file that cannot be read stays.
        const QString order = core::stripLeadingZeros(line.left(bar));
        const auto content = LineFile::read(file);
        if (!content)
            continue;
        for (const QString& l : content.value()) {
            if (l.startsWith(u'2') && l.contains(order)) {
                QFile::remove(file);
                break;
            }
        }
    }
}

} // namespace exchange
