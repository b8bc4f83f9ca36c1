#include "orders/items/SheetImport.h"

#include "orders/OrderSession.h"
#include "orders/items/ItemCommit.h"
#include "orders/items/ItemList.h"
#include "orders/pricing/PriceMath.h"
#include "orders/pricing/QuantityRules.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/os/LineFile.h"
#include "platform/os/QuotedPart.h"
#include "platform/os/SystemTexts.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WaitPanel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <exception>

namespace orders::items {

using platform::db::Statement;
using platform::sheet::ReadError;
using platform::ui::Answer;
using platform::ui::Icon;

namespace {

const QString failureCaption = QStringLiteral("Falha na importação");
const QString requiredColumns = QStringLiteral("\"codbarras\"\r\"qtde\"");
const QString notRegistered = QStringLiteral("Produto não cadastrado com o código de barras informado");

// The largest quantity an item holds (the items grid takes seven digits).
constexpr int maxQuantity = 9999999;

void showError(const QString& text)
{
    platform::ui::Message m;
    m.text = text;
    m.caption = failureCaption;
    m.icon = Icon::Error;
    platform::ui::Dialogs::current().show(m);
}

// The longest barcode the products hold; a longer one names no product.
constexpr int maxBarcode = 13;

// A quantity cell that does not show a whole number stops the import at its row.
struct BadQuantity : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The quantity a row's cell shows, as a whole number: digits, maybe a sign, maybe the
// thousands points a "#,##0" format shows ("1.000"). Anything else (a date, a time, a
// decimal, a percentage, nothing) is no quantity.
std::optional<qint64> wholeNumber(const QString& shown)
{
    QString t = shown.trimmed();
    const bool negative = t.startsWith(u'-');
    if (negative || t.startsWith(u'+'))
        t.remove(0, 1);
    if (t.contains(u'.')) {
        const QStringList groups = t.split(u'.');
        for (qsizetype i = 0; i < groups.size(); ++i)
            if (groups[i].size() != 3 && !(i == 0 && groups[i].size() >= 1 && groups[i].size() <= 3))
                return std::nullopt;
        t.remove(u'.');
    }
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const qint64 value = t.toLongLong();
    return negative ? -value : value;
}

// The barcode as one line of the log: a cell holding line breaks keeps them as spaces.
QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85))
            c = u' ';
    return text;
}

QString quantityRuleReason(const pricing::InvalidQuantity& refusal)
{
    if (refusal.kind == pricing::InvalidQuantity::Kind::Multiple)
        return QStringLiteral("Quantidade não múltipla de %1").arg(refusal.multiple);
    return QStringLiteral("Quantidade acima do limite de %1 unidades").arg(refusal.limit);
}

QString badQuantityReason(const QString& text)
{
    return QStringLiteral("Quantidade inválida (%1)").arg(platform::os::quotedPart(text.trimmed()));
}

// One row query on the barcode (and the header values it names): true when it returns a row.
bool anyRow(OrderSession& s, const QString& sql, const QString& barcode)
{
    Statement q(s.db(), s.Sessao(), sql);
    auto& params = q.params();
    params.byName(QStringLiteral("P_EAN13")).setString(barcode);
    if (auto* p = params.find(QStringLiteral("P_COND")))
        p->setInteger(s.rowValue(HeaderRow::Condition).value_or(0));
    if (auto* p = params.find(QStringLiteral("P_CLI")))
        p->setInteger(s.rowValue(HeaderRow::Customer).value_or(0));
    if (auto* p = params.find(QStringLiteral("P_FIL")))
        p->setInteger(s.rowValue(HeaderRow::Branch).value_or(0));
    if (auto* p = params.find(QStringLiteral("P_PEDIDO")))
        p->setString(s.orderKey());
    q.execute();
    return !q.eof();
}

} // namespace

SheetImport::SheetImport(OrderSession& session, const core::PriceCipher* cipher, QString programFolder)
    : m_session(session), m_cipher(cipher), m_programFolder(std::move(programFolder))
{
}

QString SheetImport::logPath() const
{
    return QDir(m_programFolder).filePath(logName());
}

QString SheetImport::logLine(const RejectedRow& row)
{
    return QStringLiteral("Cd.Barra: ") + platform::os::quotedPart(oneLine(row.barcode)) + QStringLiteral("; Motivo: ") + oneLine(row.reason)
         + QStringLiteral("; Linha: ") + QString::number(row.row);
}

SheetImport::Outcome SheetImport::run(const QString& file)
{
    Outcome outcome;
    OrderSession& s = m_session;
    const QString fileName = QFileInfo(file).fileName();
    s.ResultChoice = -1;
    if (m_hooks.dimWindow)
        m_hooks.dimWindow(true);
    platform::ui::WaitPanel& wait = platform::ui::WaitPanel::current();
    bool waitShown = false;
    std::optional<QString> currentBarcode;  // the row being imported
    bool withoutStock = false;

    try {
        // The file is read whole and closed again here; nothing below holds it open.
        const platform::sheet::ReadOutcome read = platform::sheet::readFirstSheet(file, m_limits);
        if (read.error == ReadError::NoWorksheet) {
            showError(QStringLiteral("Planilha deve conter apenas 1 aba \rcontendo as colunas obrigatórias:\r")
                      + requiredColumns);
        } else if (!read.ok()) {
            throw std::runtime_error(read.message.toStdString());
        } else {
            const platform::sheet::Sheet& sheet = read.sheet;
            Columns columns;
            for (int c = 1; c <= sheet.lastColumn(); ++c) {
                const QString title = sheet.text(1, c);
                if (title == u"codbarras")
                    columns.barcode = c;
                if (title == u"qtde")
                    columns.quantity = c;
            }
            // Every row under the titles down to the sheet's last used row is a product.
            outcome.found = std::max(0, sheet.lastRow() - 1);
            if (!columns.barcode || !columns.quantity) {
                showError(QStringLiteral("Não foram detectadas todas as colunas obrigatórias para a importação da "
                                         "planilha.\rFavor verificar a nomenclatura correta.\rColunas obrigatórias:\r")
                          + requiredColumns);
            } else if (outcome.found == 0) {
                showError(QStringLiteral("Planilha deve conter pelo menos 1 item!"));
            } else if (platform::ui::ask(QStringLiteral("Foram encontrados %1 produtos.\rConfirma a importação?")
                                             .arg(outcome.found),
                                         QStringLiteral("Confirmação"))
                       == Answer::Yes) {
                withoutStock = platform::ui::ask(QStringLiteral("Importar itens sem estoque?"),
                                                 QStringLiteral("Confirmação"), platform::ui::Buttons::YesNo, Answer::No)
                            == Answer::Yes;
                outcome.confirmed = true;
                wait.show(QStringLiteral("IMPORTANDO DE \"%1\"").arg(fileName), QString());
                wait.setProgress(0, outcome.found);
                waitShown = true;
                importRows(sheet, columns, withoutStock, outcome, currentBarcode);
            }
        }
    } catch (const std::exception& e) {
        outcome.error = QString::fromUtf8(e.what());
    }

    // The rows are stored by now: a log that cannot be written takes nothing from them and is
    // told as a warning of its own after the result.
    if (outcome.error.isEmpty() && outcome.confirmed)
        outcome.logError = writeLog(outcome, withoutStock);
    if (waitShown)
        wait.hide();
    if (!outcome.error.isEmpty()) {
        // Shown once; the items written before the failure stay and are committed below.
        showError(QStringLiteral("Erro na importação de itens da planilha(") + fileName + u')'
                  + (currentBarcode ? QStringLiteral("\rCodigo de barras: ") + platform::os::quotedPart(*currentBarcode) : QString())
                  + QStringLiteral("\rDescrição: \r") + outcome.error);
    } else if (outcome.confirmed) {
        report(outcome);
    }
    if (m_hooks.dimWindow)
        m_hooks.dimWindow(false);
    try {
        if (s.Sessao().isActive())
            s.commitWork();
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    return outcome;
}

void SheetImport::importRows(const platform::sheet::Sheet& sheet, const Columns& columns, bool withoutStock,
                             Outcome& outcome, std::optional<QString>& currentBarcode)
{
    OrderSession& s = m_session;
    s.Sessao().startIfNeeded();
    const int customer = s.rowValue(HeaderRow::Customer).value_or(0);
    const int branch = s.rowValue(HeaderRow::Branch).value_or(0);
    const int condition = s.rowValue(HeaderRow::Condition).value_or(0);
    const int term = s.rowValue(HeaderRow::Term).value_or(0);

    // Only products the order does not hold yet.
    Statement product(s.db(), s.Sessao(),
                      QStringLiteral("SELECT CODIGO, DESCRICAO, COD_FORN, PRECO_1, PRAZO, DESCONTO, ESTOQUE, ST, ID_COND_ORIG, "
                                     "CDLINHA, MULTIPLO, QTDE_MAX_PROD "
                                     "FROM SP_CONSULTA_PRODUTO(:P_PEDIDO,:P_CLIENTE,:P_COD_EMPRESA,:P_COD_CONDICAO,:P_ID_PZ,"
                                     ":P_TIPO,:P_TEXTO,:P_UNID,0,0) CP WHERE (COALESCE(CP.QTDE_PEDIDA, 0) = 0)"));
    // The largest tier discount the quantity reaches above the product's standard one.
    Statement tier(s.db(), s.Sessao(),
                   QStringLiteral("SELECT FIRST 1 DESCONTO FROM SP_QT_DESC_PROGRESS(:P_PROD, :P_COND, :P_CLI, :P_FIL, :P_PZ) "
                                  "WHERE (:P_QT >= QT) AND (DESCONTO > :P_DESC_PADR) ORDER BY DESCONTO DESC"));

    // The products the order holds already (on their own or in a kit) are not bought again;
    // the product query's QTDE_PEDIDA says the same where the search kind fills it.
    QSet<int> taken;
    {
        Statement held(s.db(), s.Sessao(), QStringLiteral("SELECT DISTINCT CD_PROD FROM PEDIDO_ITEM WHERE ID_PEDIDO = :P_PEDIDO"));
        held.param(QStringLiteral("P_PEDIDO")).setString(s.orderKey());
        for (held.execute(); !held.eof(); held.next())
            taken.insert(held.fieldByName(QStringLiteral("CD_PROD")).asInteger());
    }
    // What the relative quantity limit weighs: the order's minimum and the value of its lines.
    Money orderMinimum;
    Money otherLines;
    if (const auto* list = dynamic_cast<const ItemList*>(&s.items())) {
        if (list->orderMinimum)
            orderMinimum = list->orderMinimum();
        for (int i = 0; i < list->count(); ++i)
            if (list->row(i).QTDE > 0)
                otherLines += pricing::itemSubtotal(list->row(i).QTDE, list->row(i).PRECO, list->row(i).DESCONTO,
                                                    list->row(i).ST, false);
    }
    QList<TypedLine> lines;
    // Every accepted row in one step: the items, the order's stamp and the working copy of
    // enciphered prices are committed together. The import reprices nothing else, so a header
    // change still waiting for its reprice stays waiting.
    auto write = [&] {
        const bool headerChanged = s.HeaderChanged;
        ItemCommit commit(s, m_cipher);
        commit.setConditionAlwaysWritten(true);
        const CommitOutcome written = commit.commit(lines);
        s.HeaderChanged = headerChanged;
        outcome.imported = written.written;
        outcome.stamp = written.stamp;
        if (!written.ok())
            throw std::runtime_error(written.error.toStdString());
    };
    platform::ui::WaitPanel& wait = platform::ui::WaitPanel::current();
    const auto takeRows = [&] {
        for (int r = 2; r <= sheet.lastRow(); ++r) {
            wait.setProgressStep(QStringLiteral("PROCESSANDO: %1 de %2").arg(r - 1).arg(outcome.found), r - 1,
                                 outcome.found);
            const QString barcode = sheet.text(r, columns.barcode).trimmed();
            currentBarcode = barcode;
            const QString quantityText = sheet.text(r, columns.quantity);
            const std::optional<qint64> shown = wholeNumber(quantityText);
            if (!shown) {
                throw BadQuantity(QStringLiteral("A quantidade da linha %1 (\"%2\") não é um número inteiro.")
                                      .arg(r)
                                      .arg(platform::os::quotedPart(oneLine(quantityText.trimmed())))
                                      .toStdString());
            }
            if (*shown < 1 || *shown > maxQuantity) {
                outcome.rejected << RejectedRow{barcode, r, badQuantityReason(quantityText)};
                continue;
            }
            const std::optional<int> quantity = int(*shown);
            if (barcode.size() > maxBarcode) {
                // No product holds such a code (a box code, a cell with more than a barcode).
                outcome.rejected << RejectedRow{barcode, r, notRegistered};
                continue;
            }

            product.close();
            product.params().clear();
            product.param(QStringLiteral("P_PEDIDO")).setString(s.orderKey());
            product.param(QStringLiteral("P_CLIENTE")).setInteger(customer);
            product.param(QStringLiteral("P_COD_EMPRESA")).setInteger(branch);
            product.param(QStringLiteral("P_COD_CONDICAO")).setInteger(condition);
            product.param(QStringLiteral("P_ID_PZ")).setInteger(term);
            product.param(QStringLiteral("P_TIPO")).setInteger(-13);
            product.param(QStringLiteral("P_TEXTO")).setString(barcode);
            product.param(QStringLiteral("P_UNID")).setString(QStringLiteral("T"));
            try {
                product.execute();
            } catch (const platform::db::DbError& e) {
                // A text the database's character set cannot hold (漢字, ✓, an emoji) is no
                // product's barcode.
                if (!e.hasGdsCode(platform::db::gds::transliterationFailed))
                    throw;
                product.close();
                outcome.rejected << RejectedRow{barcode, r, notRegistered};
                continue;
            }
            const int code = product.eof() ? 0 : product.fieldByName(QStringLiteral("CODIGO")).asInteger();
            // A product the sheet names twice is bought once: the later rows are rejected as
            // already in the order, as they are after the first was written.
            if (product.eof() || taken.contains(code)
                || (!withoutStock && product.fieldByName(QStringLiteral("ESTOQUE")).asInteger() < 1)) {
                outcome.rejected << RejectedRow{barcode, r, QString()};
                continue;
            }

            TypedLine line;
            line.QTDE = *quantity;
            line.CODIGO = code;
            line.COD_FORN = product.fieldByName(QStringLiteral("COD_FORN")).asInteger();
            // The price as the query gives it: the term factor of the search is not applied here.
            line.PRECO = product.fieldByName(QStringLiteral("PRECO_1")).asMoney();
            line.PRAZO = product.fieldByName(QStringLiteral("PRAZO")).asInteger();
            line.DESCONTO = product.fieldByName(QStringLiteral("DESCONTO")).asMoney();
            line.ST = product.fieldByName(QStringLiteral("ST")).asMoney();
            line.CDLINHA = product.fieldByName(QStringLiteral("CDLINHA")).asInteger();
            const auto& origin = product.fieldByName(QStringLiteral("ID_COND_ORIG"));
            if (!origin.isNull())
                line.ID_COND_ITEM = origin.asInteger();
            line.VENDA = QStringLiteral("UN");

            tier.close();
            tier.params().clear();
            tier.param(QStringLiteral("P_PROD")).setInteger(code);
            tier.param(QStringLiteral("P_COND")).setInteger(condition);
            tier.param(QStringLiteral("P_CLI")).setInteger(customer);
            tier.param(QStringLiteral("P_FIL")).setInteger(branch);
            tier.param(QStringLiteral("P_PZ")).setInteger(term);
            tier.param(QStringLiteral("P_QT")).setInteger(*quantity);
            tier.param(QStringLiteral("P_DESC_PADR")).setMoney(line.DESCONTO);
            tier.execute();
            if (!tier.eof())
                line.DESCONTO = tier.fieldByName(QStringLiteral("DESCONTO")).asMoney();

            line.VRUNIT = line.PRECO;
            line.VRLIQ = pricing::netUnitPrice(line.PRECO, line.DESCONTO);

            // The quantity rules the item list applies to every item it writes: a row they refuse
            // is left out like any other bad quantity.
            pricing::QuantityCheck check;
            check.quantity = line.QTDE;
            check.maximum = product.fieldByName(QStringLiteral("QTDE_MAX_PROD")).asInteger();
            check.multiple = product.fieldByName(QStringLiteral("MULTIPLO")).asInteger();
            check.code = QString::number(code);
            check.description = product.fieldByName(QStringLiteral("DESCRICAO")).asString();
            check.orderMinimum = orderMinimum;
            check.otherLines = otherLines;
            if (const auto refusal = pricing::checkQuantityRules(check, s.directives())) {
                outcome.rejected << RejectedRow{barcode, r, quantityRuleReason(*refusal)};
                continue;
            }
            otherLines += line.VRLIQ.times(line.QTDE);
            lines << line;
            taken.insert(code);
        }
    };
    try {
        takeRows();
    } catch (const std::exception& failure) {
        // The error stops the import at its row; the rows taken before it are imported.
        std::string unwritten;
        try {
            product.close();
            tier.close();
            write();
        } catch (const std::exception& e) {
            unwritten = e.what();
        }
        if (unwritten.empty())
            throw;
        throw std::runtime_error(std::string(failure.what()) + "\r" + unwritten);
    }
    product.close();
    tier.close();
    currentBarcode.reset();
    write();
}

QString SheetImport::reasonFor(const QString& barcode, bool withoutStock)
{
    OrderSession& s = m_session;
    if (!anyRow(s, QStringLiteral("SELECT FIRST 1 1 FROM PRODUTO P WHERE (P.EAN13 = :P_EAN13)"), barcode))
        return notRegistered;
    if (!anyRow(s,
                QStringLiteral(
                    "SELECT FIRST 1 1 FROM COND_PROD CP JOIN PRODUTO P ON (P.COD_PROD = CP.COD_PRODUTO) WHERE (P.EAN13 = "
                    ":P_EAN13) AND (CP.COD_COND = :P_COND) UNION ALL SELECT FIRST 1 1 FROM COND_PROD CP JOIN PRODUTO P ON "
                    "(P.COD_PROD = CP.COD_PRODUTO) AND (P.EAN13 = :P_EAN13) JOIN FATURAMENTO FAT ON (FAT.COD_COND = "
                    "CP.COD_COND) AND (FAT.FILHA = -1) WHERE EXISTS( SELECT FIRST 1 1 FROM FAT_CLIENTE FC WHERE "
                    "(FC.COD_CLIENTE = :P_CLI) AND (FC.COD_COND = FAT.COD_COND))"),
                barcode))
        return QStringLiteral("Produto não cadastrado para condição informada, nem para promoções liberadas para o "
                              "cliente informado");
    if (anyRow(s,
               QStringLiteral("SELECT FIRST 1 1 FROM PEDIDO_ITEM I JOIN PRODUTO P ON (P.COD_PROD=I.CD_PROD) WHERE "
                              "(P.EAN13 = :P_EAN13) AND (I.ID_PEDIDO = :P_PEDIDO) AND (COALESCE(I.CD_KIT, -1) = -1)"),
               barcode))
        return QStringLiteral("Produto já existe no pedido \"") + s.orderKey() + u'"';
    if (!withoutStock
        && !anyRow(s,
                   QStringLiteral("SELECT FIRST 1 1 FROM PRODUTO P CROSS JOIN FILIAL F WHERE (P.EAN13 = :P_EAN13) AND "
                                  "(F.COD_FILIAL = :P_FIL) AND (COALESCE((SELECT QTDE_EST FROM "
                                  "SP_GET_INFO_ESTOQUE(P.COD_PROD, F.POSICAO_ESTOQUE)), 0) > 0)"),
                   barcode))
        return QStringLiteral("Produto sem estoque.");
    return QStringLiteral("outro");
}

QString SheetImport::writeLog(Outcome& outcome, bool withoutStock)
{
    if (outcome.rejected.isEmpty()) {
        // Every row imported: a log of an earlier import would speak of rows that are fine now.
        QFile::remove(logPath());
        return {};
    }
    QString failure;
    try {
        // The reasons from the database as it stands after the import.
        QStringList lines;
        for (RejectedRow& row : outcome.rejected) {
            if (row.reason.isEmpty())
                row.reason = reasonFor(row.barcode, withoutStock);
            lines << logLine(row);
        }
        const platform::os::Status written = platform::os::LineFile::write(logPath(), lines);
        if (written)
            return {};
        failure = written.error();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The log of an earlier import would be taken for this one's.
    QFile::remove(logPath());
    return failure;
}

void SheetImport::report(const Outcome& outcome)
{
    const QString logNote = QStringLiteral("\rArquivo de log \"") + QDir::toNativeSeparators(logPath())
                          + QStringLiteral("\" foi gerado.");
    // The log's note and its choices only when there is a log to show.
    const bool logged = !outcome.rejected.isEmpty() && outcome.logError.isEmpty();
    int choice = -1;
    if (outcome.imported == 0) {
        const QString text = QStringLiteral("Nenhum produto foi inserido!") + (logged ? logNote : QString());
        choice = m_hooks.resultDialog ? m_hooks.resultDialog(text, QStringLiteral("Importação"), true, logged) : -1;
    } else {
        const QString text = QStringLiteral("Importação concluída.\rTotal de produtos inseridos no pedido: %1 de %2")
                                 .arg(outcome.imported)
                                 .arg(outcome.found)
                           + (logged ? logNote : QString());
        choice = m_hooks.resultDialog ? m_hooks.resultDialog(text, QStringLiteral("Importação"), false, logged) : -1;
    }
    if (!outcome.logError.isEmpty()) {
        // Why, in Portuguese alone when the system's reason is a known one (the log's path is
        // named already).
        const QString sentence = platform::os::SystemTexts::sentenceFor(outcome.logError);
        const qsizetype lines = outcome.rejected.size();
        platform::ui::warning(QStringLiteral("O arquivo de log \"%1\" com %2 não pôde ser gravado.\r%3")
                                  .arg(QDir::toNativeSeparators(logPath()),
                                       lines == 1 ? QStringLiteral("a 1 linha não importada")
                                                  : QStringLiteral("as %1 linhas não importadas").arg(lines),
                                       sentence.isEmpty() ? outcome.logError : sentence),
                              QStringLiteral("Importação"));
    }
    m_session.ResultChoice = choice;
    if (choice == 1 && m_hooks.showInFolder)
        m_hooks.showInFolder(logPath());
    else if (choice == 2 && m_hooks.openLog)
        m_hooks.openLog(logPath());
}

} // namespace orders::items
