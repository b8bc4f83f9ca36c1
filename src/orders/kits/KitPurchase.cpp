/*
 * Lists the promotion kits that the order's header allows, gives the text of each cell of the kit
 * and product grids, and stores the kits bought as KIT_COMPRADO rows and PEDIDO_ITEM items.
 * loadKits fills m_kits from SP_GET_KIT_PROMOCAO with the customer, branch, condition, term and
 * order key; setQuantity changes a kit's QTDE once isKitAllowed agrees; kitText and productText
 * answer for the field names that kitColumns and productColumns list. confirm asks and calls save,
 * which writes every kit in m_kits under one savepoint and reads each bought kit's products again.
 * An optional screen-texts file replaces the questions, captions and column titles.
 */
#include "orders/kits/KitPurchase.h"
#include "core/directives/TDiretivas.h"

#include "core/routines/TStr.h"
#include "core/schema/ProcedureCatalogue.h"
#include "orders/OrderSession.h"
#include "orders/items/ItemPriceText.h"
#include "orders/items/ItemWrite.h"
#include "orders/items/TextPrices.h"
#include "orders/pricing/PriceMath.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/os/Formats.h"
#include "platform/ui/Dialogs.h"

#include <stdexcept>

namespace orders::kits {

using platform::db::Statement;
using platform::os::Formats;
using platform::os::Rounding;

namespace {

using core::isSOrO;

// Money with thousands grouping and two decimal places, as the kit and total columns show it.
QString twoPlaces(Money value)
{
    return Formats::formatFloat(u"###,###,##0.00", value);
}

} // namespace

// The same query and parameters as loadKits, but only tells whether a first row exists; a header
// value with no row is sent as 0. The two parameter lists are kept alike here.
bool kitPromotionsExist(OrderSession& session)
{
    auto& sessao = session.Sessao();
    sessao.startIfNeeded();
    Statement kits(session.db(), sessao, core::procedureContract(core::Procedure::SP_GET_KIT_PROMOCAO).selectAll());
    kits.param(QStringLiteral("P_CLI")).setInteger(session.rowValue(HeaderRow::Customer).value_or(0));
    kits.param(QStringLiteral("P_EMP")).setInteger(session.rowValue(HeaderRow::Branch).value_or(0));
    kits.param(QStringLiteral("P_COND")).setInteger(session.rowValue(HeaderRow::Condition).value_or(0));
    kits.param(QStringLiteral("P_PGTO")).setInteger(session.rowValue(HeaderRow::Term).value_or(0));
    kits.param(QStringLiteral("P_PEDIDO")).setString(session.orderKey());
    kits.execute();
    return !kits.eof();
}

QString noKitsMessage()
{
    return QStringLiteral("Não existem kits para os parâmetros informados!");
}

// The questions get their defaults before the file is read, so they stand when no path is given or
// the file cannot be read.
KitPurchase::KitPurchase(OrderSession& session, const core::PriceCipher* cipher, QString screenTextsPath)
    : m_session(session), m_cipher(cipher), m_dir(session.directives()),
      m_cancelQuestion(QStringLiteral("Deseja cancelar a compra de kits?")),
      m_confirmQuestion(QStringLiteral("Deseja finalizar compra de kits?"))
{
    if (screenTextsPath.isEmpty())
        return;
    // A broken file is reported by the order window when it opens; here it only gives no texts.
    auto texts = ScreenTexts::read(screenTextsPath);
    if (!texts)
        return;
    m_texts = std::move(texts).value();
    // A question the file leaves out keeps its default: a Yes/No box never comes up empty.
    m_cancelQuestion = m_texts->caption(QStringLiteral("MSGCANCEL")).value_or(m_cancelQuestion);
    m_confirmQuestion = m_texts->caption(QStringLiteral("MSGCONFIRMA")).value_or(m_confirmQuestion);
    // Unlike the questions, these captions stay without a value when the file leaves them out.
    m_listCaption = m_texts->caption(QStringLiteral("PANCABLSTKIT"));
    m_productsCaption = m_texts->caption(QStringLiteral("LABEL2"));
}

// The parameters every kit query shares; a header field without a value becomes 0.
KitPurchase::Header KitPurchase::header() const
{
    Header h;
    h.customer = m_session.rowValue(HeaderRow::Customer).value_or(0);
    h.branch = m_session.rowValue(HeaderRow::Branch).value_or(0);
    h.condition = m_session.rowValue(HeaderRow::Condition).value_or(0);
    h.term = m_session.rowValue(HeaderRow::Term).value_or(0);
    h.orderKey = m_session.orderKey();
    return h;
}

bool KitPurchase::loadKits()
{
    // Cleared first, so a reload that finds no rows leaves no kits from before and returns false.
    m_kits.clear();
    const Header h = header();
    auto& sessao = m_session.Sessao();
    sessao.startIfNeeded();
    Statement kits(m_session.db(), sessao, core::procedureContract(core::Procedure::SP_GET_KIT_PROMOCAO).selectAll());
    kits.param(QStringLiteral("P_CLI")).setInteger(h.customer);
    kits.param(QStringLiteral("P_EMP")).setInteger(h.branch);
    kits.param(QStringLiteral("P_COND")).setInteger(h.condition);
    kits.param(QStringLiteral("P_PGTO")).setInteger(h.term);
    kits.param(QStringLiteral("P_PEDIDO")).setString(h.orderKey);
    for (kits.execute(); !kits.eof(); kits.next()) {
        Kit k;
        k.ID_PEDIDO = kits.fieldByName(QStringLiteral("ID_PEDIDO")).asString();
        k.CD_KIT = kits.fieldByName(QStringLiteral("CD_KIT")).asInteger();
        k.DESCRICAO = kits.fieldByName(QStringLiteral("DESCRICAO")).asString();
        k.QTDE = kits.fieldByName(QStringLiteral("QTDE")).asInteger();
        k.QTDECALC = kits.fieldByName(QStringLiteral("QTDECALC")).asInteger();
        k.VRLIQ = kits.fieldByName(QStringLiteral("VRLIQ")).asMoney();
        k.VRLIQST = kits.fieldByName(QStringLiteral("VRLIQST")).asMoney();
        k.COMPRADO_AVULSO = kits.fieldByName(QStringLiteral("COMPRADO_AVULSO")).asString();
        m_kits.append(k);
    }
    return !m_kits.isEmpty();
}

// Uses a different parameter set from the kit list (no term, no order key). save calls this for
// each kit bought, so the items written carry the query's current values, not the rows shown in
// the grid.
QList<KitProduct> KitPurchase::loadKitProducts(int kitCode)
{
    QList<KitProduct> products;
    const Header h = header();
    auto& sessao = m_session.Sessao();
    sessao.startIfNeeded();
    Statement list(m_session.db(), sessao,
                   core::procedureContract(core::Procedure::SP_GET_KIT_PROMOCAO_PRODUTO).selectAll());
    list.param(QStringLiteral("P_CD_KIT")).setInteger(kitCode);
    list.param(QStringLiteral("P_COND")).setInteger(h.condition);
    list.param(QStringLiteral("P_EMPRESA")).setInteger(h.branch);
    list.param(QStringLiteral("P_CLIENTE")).setInteger(h.customer);
    for (list.execute(); !list.eof(); list.next()) {
        KitProduct p;
        p.CD_PROD = list.fieldByName(QStringLiteral("CD_PROD")).asInteger();
        p.DESCRICAO = list.fieldByName(QStringLiteral("DESCRICAO")).asString();
        p.CD_FORN = list.fieldByName(QStringLiteral("CD_FORN")).asInteger();
        p.FORN = list.fieldByName(QStringLiteral("FORN")).asString();
        p.PRECO = list.fieldByName(QStringLiteral("PRECO")).asMoney();
        p.BONIFICADO = list.fieldByName(QStringLiteral("BONIFICADO")).asInteger();
        p.UNID_PROM = list.fieldByName(QStringLiteral("UNID_PROM")).asString();
        p.QTDE_PROM = list.fieldByName(QStringLiteral("QTDE_PROM")).asInteger();
        p.PERC_DESC = list.fieldByName(QStringLiteral("PERC_DESC")).asMoney();
        const Money st = list.fieldByName(QStringLiteral("ST")).asMoney();
        // A negative ST is kept as zero, both for display and for the ST that save writes.
        p.ST = st.isNegative() ? Money() : st;
        const auto& stock = list.fieldByName(QStringLiteral("ESTQ"));
        // A null stock stays an empty text rather than "0".
        p.ESTQ = stock.isNull() ? QString() : QString::number(stock.asInteger());
        // With TIPO_INFO_ESTQ "P" the sign is worked out here (null or 0 gives "NÃO", 5 gives
        // "SIM"); with any other value the query's SINALESTOQUE is used as it comes.
        if (m_dir.TIPO_INFO_ESTQ != u"P")
            p.ESTQT = list.fieldByName(QStringLiteral("SINALESTOQUE")).asString();
        else
            p.ESTQT = stock.isNull() || stock.asInteger() < 1 ? QStringLiteral("NÃO") : QStringLiteral("SIM");
        p.VALIDADEPROD = list.fieldByName(QStringLiteral("VALIDADEPROD")).asString();
        products.append(p);
    }
    return products;
}

bool KitPurchase::stShown() const
{
    return isSOrO(m_dir.USA_ST);
}

Money KitPurchase::subtotal(const Kit& kit) const
{
    // A kit quantity above 1 is used as it stands; otherwise QTDECALC is used. For example QTDE 3
    // and VRLIQ 10.00 give 30.00, while QTDE 0 or 1 takes QTDECALC.
    const int multiplier = kit.QTDE > 1 ? kit.QTDE : kit.QTDECALC;
    return (stShown() ? kit.VRLIQST : kit.VRLIQ).times(multiplier);
}

Money KitPurchase::precoProm(const KitProduct& product)
{
    // The net unit price its item counts in the order's totals and shows in the items grid:
    // PRECO x (100 - PERC_DESC) / 100 computed exactly and cut to cents (no value is lifted
    // across a cent).
    return pricing::netUnitPrice(product.PRECO, product.PERC_DESC);
}

Money KitPurchase::vrliqST(const KitProduct& product) const
{
    // The ST cut to cents, as every total of the order counts it.
    return precoProm(product) + (stShown() ? pricing::shownAmount(product.ST) : Money());
}

// The item quantity save writes for this product: 2 kits with QTDE_PROM 3 give 6.
int KitPurchase::qtdeProporcional(const Kit& kit, const KitProduct& product)
{
    return kit.QTDE * product.QTDE_PROM;
}

// The net price with shown ST times the total quantity: 4.50 for 6 units gives 27.00.
Money KitPurchase::vrtot(const Kit& kit, const KitProduct& product) const
{
    return vrliqST(product).times(qtdeProporcional(kit, product));
}

QList<GridColumn> KitPurchase::kitColumns() const
{
    // The first value of each column is the field name kitText answers to; VRLIQST alone carries
    // the extra stShown() flag.
    QList<GridColumn> columns = {{QStringLiteral("CD_KIT"), QStringLiteral("Código")},
                                 {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
                                 {QStringLiteral("VRLIQ"), QStringLiteral("Vr.liq.Kit")},
                                 {QStringLiteral("VRLIQST"), QStringLiteral("Vr.liq.Kit+ST"), stShown()},
                                 {QStringLiteral("SUBTOTAL"), QStringLiteral("Subtotal")},
                                 {QStringLiteral("QTDE"), QStringLiteral("Qtde.")}};
    // Titles from the file's DBGLSTKITS section replace these defaults.
    if (m_texts)
        m_texts->applyColumnTitles(QStringLiteral("DBGLSTKITS"), columns);
    return columns;
}

QList<GridColumn> KitPurchase::productColumns() const
{
    // With ESTOQUE_FL "SINAL" the stock column shows ESTQT, the text sign, in place of the number
    // in ESTQ; the title stays "Estoque".
    const bool signs = m_dir.ESTOQUE_FL == u"SINAL";
    QList<GridColumn> columns = {
        {QStringLiteral("CD_PROD"), QStringLiteral("Código")},
        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
        {QStringLiteral("FORN"), QStringLiteral("Fabricante")},
        {QStringLiteral("VALIDADEPROD"), QStringLiteral("Validade do Item"), m_dir.EXIBE_VALIDADE_PRODUTO == u"S"},
        {QStringLiteral("BONIFICADO"), QStringLiteral("Bonif.")},
        {QStringLiteral("QTDE_PROM"), QStringLiteral("Qtde. kit")},
        {QStringLiteral("PRECO"), QStringLiteral("Preço")},
        {QStringLiteral("PERC_DESC"), QStringLiteral("% Desc.")},
        {QStringLiteral("PRECO_PROM"), QStringLiteral("Vr.liq.unit.")},
        {QStringLiteral("ST"), QStringLiteral("ST"), stShown()},
        {QStringLiteral("VRLIQST"), QStringLiteral("Vr.liq.+ST"), stShown()},
        {signs ? QStringLiteral("ESTQT") : QStringLiteral("ESTQ"), QStringLiteral("Estoque")},
        {QStringLiteral("VRTOT"), QStringLiteral("Vr. tot.")},
        {QStringLiteral("QTDE_PROPORCIONAL"), QStringLiteral("Qtde. tot.")}};
    if (m_texts)
        m_texts->applyColumnTitles(QStringLiteral("DBGPRDKIT"), columns);
    return columns;
}

// Each name matches one from kitColumns; any other field gives an empty text.
QString KitPurchase::kitText(const Kit& kit, const QString& field) const
{
    if (field == u"CD_KIT")
        return QString::number(kit.CD_KIT);
    if (field == u"DESCRICAO")
        return kit.DESCRICAO;
    if (field == u"VRLIQ")
        return twoPlaces(kit.VRLIQ);
    if (field == u"VRLIQST")
        return twoPlaces(kit.VRLIQST);
    if (field == u"SUBTOTAL")
        return twoPlaces(subtotal(kit));
    if (field == u"QTDE")
        return QString::number(kit.QTDE);
    return {};
}

QString KitPurchase::productText(const Kit& kit, const KitProduct& p, const QString& field) const
{
    if (field == u"CD_PROD")
        return QString::number(p.CD_PROD);
    if (field == u"DESCRICAO")
        return p.DESCRICAO;
    if (field == u"FORN")
        return p.FORN;
    if (field == u"VALIDADEPROD")
        return p.VALIDADEPROD;
    // A BONIFICADO of 0 shows "Não"; any other value shows "Sim".
    if (field == u"BONIFICADO")
        return p.BONIFICADO == 0 ? QStringLiteral("Não") : QStringLiteral("Sim");
    if (field == u"QTDE_PROM")
        return QString::number(p.QTDE_PROM);
    // Money amounts as the order's totals count them (cut to cents): the ST shown is the one
    // its value with ST adds.
    if (field == u"PRECO")
        return Formats::formatFloat(u"###,##0.00", pricing::shownAmount(p.PRECO));
    if (field == u"PERC_DESC")
        return Formats::formatFloat(u"##0.00", p.PERC_DESC);
    if (field == u"PRECO_PROM")
        return twoPlaces(precoProm(p));
    if (field == u"ST")
        return Formats::formatFloat(u"##0.00", pricing::shownAmount(p.ST));
    if (field == u"VRLIQST")
        return twoPlaces(vrliqST(p));
    if (field == u"ESTQ")
        return p.ESTQ;
    if (field == u"ESTQT")
        return p.ESTQT;
    if (field == u"VRTOT")
        return twoPlaces(vrtot(kit, p));
    if (field == u"QTDE_PROPORCIONAL")
        return QString::number(qtdeProporcional(kit, p));
    return {};
}

// A row outside m_kits is refused. A kit is blocked only when PERMITE_ITEM_KIT_AVULSO is exactly
// "N" and the query marked it COMPRADO_AVULSO "S"; for example the directive "S", or a kit marked
// "N", lets it through.
bool KitPurchase::isKitAllowed(int row, bool showMessage) const
{
    if (row < 0 || row >= m_kits.size())
        return false;
    const Kit& kit = m_kits[row];
    if (m_dir.PERMITE_ITEM_KIT_AVULSO != u"N" || kit.COMPRADO_AVULSO != u"S")
        return true;
    if (showMessage) {
        const QString label = QString::number(kit.CD_KIT) + QStringLiteral(" - ") + kit.DESCRICAO;
        // The message names the kit as "code - description" and the order it came from, with "\r"
        // between its lines.
        platform::ui::Dialogs::current().show(platform::ui::Message{
            core::TStr::formatTemplate(
                QStringLiteral("Compra do kit \"{0}\" não permitida para o pedido \"{1}\".\rFoi detectado um ou mais "
                               "itens deste Kit inserido(s) de maneira avulsa no pedido.\r\rPara realizar a compra do "
                               "kit, é necessário remover os itens avulsos na cesta de itens do pedido."),
                {label, kit.ID_PEDIDO}),
            QStringLiteral("Kit bloqueado"), platform::ui::Icon::Warning});
    }
    return false;
}

bool KitPurchase::setQuantity(int row, int quantity)
{
    // Zero is accepted and later makes save remove the kit; a negative quantity or a blocked kit
    // is refused without a message.
    if (quantity < 0 || !isKitAllowed(row, false))
        return false;
    m_kits[row].QTDE = quantity;
    return true;
}

bool KitPurchase::cancel() const
{
    // No is the default answer, so the purchase is only cancelled on an explicit Yes.
    return platform::ui::ask(m_cancelQuestion, QStringLiteral("Encerramento"), platform::ui::Buttons::YesNo,
                             platform::ui::Answer::No)
        == platform::ui::Answer::Yes;
}

// True only when the user says Yes and save succeeds; a save failure is shown here and gives
// false.
bool KitPurchase::confirm()
{
    if (platform::ui::ask(m_confirmQuestion, QStringLiteral("Compra")) != platform::ui::Answer::Yes)
        return false;
    const platform::os::Status saved = save();
    if (!saved) {
        platform::ui::error(saved.error());
        return false;
    }
    return true;
}

QString KitPurchase::encipher(Money value) const
{
    return items::encipherItemNumber(m_cipher, value);
}

// Every failure, including the empty order key, is caught and returned as a Status; release and
// the commit are reached only when every write went through.
platform::os::Status KitPurchase::save()
{
    const Header h = header();
    // Decides whether items carry PRECO and DESCONTO or their enciphered texts CPRECO and
    // CDESCONTO, and whether the working copy is refilled at the end.
    const bool plain = !m_dir.pricesEnciphered();
    const bool withST = isSOrO(m_dir.USA_ST);
    auto& sessao = m_session.Sessao();
    auto& db = m_session.db();
    try {
        if (h.orderKey.isEmpty())
            throw std::runtime_error("Nenhum pedido aberto.");
        sessao.startIfNeeded();
        platform::db::SavepointGuard all(sessao);

        // SaveKitPurchases: the kits bought, by order and kit.
        Statement bought(db, sessao, QStringLiteral("SELECT 1 FROM KIT_COMPRADO WHERE (ID_PEDIDO=:P_ID)AND (CD_KIT=:P_KIT)"));
        Statement insertKit(db, sessao,
                            QStringLiteral("INSERT INTO KIT_COMPRADO(ID_PEDIDO, CD_KIT, QTDE)VALUES(:P_ID, :P_KIT, :P_QTDE)"));
        Statement updateKit(db, sessao,
                            QStringLiteral("UPDATE KIT_COMPRADO SET QTDE=:P_QTDE WHERE (ID_PEDIDO=:P_ID)AND (CD_KIT=:P_KIT)"));
        Statement deleteKit(db, sessao, QStringLiteral("DELETE FROM KIT_COMPRADO WHERE (ID_PEDIDO=:P_ID)AND (CD_KIT=:P_KIT)"));
        for (const Kit& kit : m_kits) {
            // The four statements are built once and reused per kit, so their parameters are
            // cleared and bound again each time.
            bought.params().clear();
            bought.param(QStringLiteral("P_ID")).setString(h.orderKey);
            bought.param(QStringLiteral("P_KIT")).setInteger(kit.CD_KIT);
            bought.execute();
            const bool exists = !bought.eof();
            // The probe is closed before the write, so it can be run again for the next kit.
            bought.close();
            Statement* write = nullptr;
            // Kit of 0 or less with a row: delete; with no row: nothing to do. Kit of 1 or more
            // with a row: update; without: insert.
            if (kit.QTDE < 1)
                write = exists ? &deleteKit : nullptr;
            else
                write = exists ? &updateKit : &insertKit;
            if (!write)
                continue;
            write->params().clear();
            write->param(QStringLiteral("P_ID")).setString(h.orderKey);
            write->param(QStringLiteral("P_KIT")).setInteger(kit.CD_KIT);
            // Only the insert and the update take P_QTDE; the delete has only the key.
            if (kit.QTDE >= 1)
                write->param(QStringLiteral("P_QTDE")).setInteger(kit.QTDE);
            write->execute();
        }

        // WriteKitItems: each product of a kit bought, QTDE_PROM times the kits.
        Statement itemExists(db, sessao,
                             QStringLiteral("SELECT 1 FROM PEDIDO_ITEM WHERE (ID_PEDIDO=:P_ID)AND (CD_PROD=:P_PROD)AND "
                                            "(CD_KIT=:P_KIT)AND (BONIFICADO=:P_BONIF)"));
        // PZ, CD_FORN, ST and UNIDADE go only into new items; an existing item keeps them and has
        // its quantity and prices written again.
        Statement insertItem(db, sessao,
                             items::itemInsertStatement(!plain, {{QStringLiteral("PZ"), QStringLiteral(":PZ")},
                                                                 {QStringLiteral("CD_FORN"), QStringLiteral(":CD_FORN")},
                                                                 {QStringLiteral("CD_KIT"), QStringLiteral(":CD_KIT")},
                                                                 {QStringLiteral("BONIFICADO"), QStringLiteral(":BONIFICADO")},
                                                                 {QStringLiteral("ST"), QStringLiteral(":ST")},
                                                                 {QStringLiteral("UNIDADE"), QStringLiteral(":UNIDADE")}}));
        Statement updateItem(db, sessao,
                             items::itemUpdateStatement(!plain, {},
                                                        QStringLiteral("(ID_PEDIDO = :ID_PEDIDO) AND (CD_PROD = :CD_PROD) AND "
                                                                       "(CD_KIT = :CD_KIT) AND (BONIFICADO = :BONIFICADO)")));
        Statement deleteItems(db, sessao, QStringLiteral("DELETE FROM PEDIDO_ITEM WHERE (ID_PEDIDO=:P_ID)AND (CD_KIT=:P_KIT)"));
        int written = 0;
        for (const Kit& kit : m_kits) {
            // A kit not bought (0 or less) loses every item it has in the order, whether or not it
            // had a KIT_COMPRADO row.
            if (kit.QTDE <= 0) {
                deleteItems.params().clear();
                deleteItems.param(QStringLiteral("P_ID")).setString(h.orderKey);
                deleteItems.param(QStringLiteral("P_KIT")).setInteger(kit.CD_KIT);
                deleteItems.execute();
                continue;
            }
            for (const KitProduct& p : loadKitProducts(kit.CD_KIT)) {
                itemExists.params().clear();
                itemExists.param(QStringLiteral("P_ID")).setString(h.orderKey);
                itemExists.param(QStringLiteral("P_PROD")).setInteger(p.CD_PROD);
                itemExists.param(QStringLiteral("P_KIT")).setInteger(kit.CD_KIT);
                itemExists.param(QStringLiteral("P_BONIF")).setInteger(p.BONIFICADO);
                itemExists.execute();
                const bool exists = !itemExists.eof();
                itemExists.close();
                // An existing item is found by order, product, kit and BONIFICADO, without
                // UNIDADE.
                Statement& write = exists ? updateItem : insertItem;
                write.params().clear();
                if (!exists) {
                    // The new item's PZ is the header's term, and a product with no promotion unit
                    // is stored as "UN".
                    write.param(QStringLiteral("PZ")).setInteger(h.term);
                    write.param(QStringLiteral("CD_FORN")).setInteger(p.CD_FORN);
                    // ST is stored only when isSOrO(USA_ST) holds; otherwise the item gets zero.
                    write.param(QStringLiteral("ST")).setMoney(withST ? p.ST : Money());
                    write.param(QStringLiteral("UNIDADE")).setString(p.UNID_PROM.isEmpty() ? QStringLiteral("UN")
                                                                                          : p.UNID_PROM);
                }
                // The same product as qtdeProporcional: QTDE_PROM times the kits bought.
                write.param(QStringLiteral("QTDE")).setInteger(p.QTDE_PROM * kit.QTDE);
                if (plain) {
                    write.param(QStringLiteral("PRECO")).setMoney(p.PRECO);
                    // DESCONTO receives the promotion's percentage PERC_DESC, as it comes from the
                    // query.
                    write.param(QStringLiteral("DESCONTO")).setMoney(p.PERC_DESC);
                } else {
                    write.param(QStringLiteral("CPRECO")).setString(encipher(p.PRECO));
                    write.param(QStringLiteral("CDESCONTO")).setString(encipher(p.PERC_DESC));
                }
                write.param(QStringLiteral("ID_PEDIDO")).setString(h.orderKey);
                write.param(QStringLiteral("CD_PROD")).setInteger(p.CD_PROD);
                write.param(QStringLiteral("CD_KIT")).setInteger(kit.CD_KIT);
                write.param(QStringLiteral("BONIFICADO")).setInteger(p.BONIFICADO);
                // The hook receives the number of items already written in this save, 0 before the
                // first.
                if (m_beforeItemWrite)
                    m_beforeItemWrite(written);
                write.execute();
                ++written;
            }
        }
        // The deciphered working copy of the order follows its items at once.
        if (!plain)
            items::refillWorkingCopy(db, sessao, m_cipher, h.orderKey, false);
        all.release();
        // The commit comes after release, keeping the transaction open for the session.
        sessao.commitRetaining();
    } catch (const std::exception& e) {
        return platform::os::Status::failure(QString::fromUtf8(e.what()));
    }
    return {};
}

} // namespace orders::kits
