#pragma once

#include "core/directives/TDiretivas.h"
#include "orders/OrderWindowSetup.h"
#include "platform/os/Money.h"
#include "platform/os/Result.h"

#include <QList>
#include <QString>

#include <functional>

namespace core {
class PriceCipher;
}

namespace orders {
class OrderSession;
}

namespace orders::kits {

using platform::os::Money;

// One kit on offer (a row of SP_GET_KIT_PROMOCAO); QTDE is what the user typed, starting from
// the number already bought for the order.
struct Kit
{
    QString ID_PEDIDO;
    int CD_KIT = 0;
    QString DESCRICAO;
    int QTDE = 0;
    int QTDECALC = 0;
    Money VRLIQ;
    Money VRLIQST;
    QString COMPRADO_AVULSO;
};

// One product of a kit (a row of SP_GET_KIT_PROMOCAO_PRODUTO).
struct KitProduct
{
    int CD_PROD = 0;
    QString DESCRICAO;
    int CD_FORN = 0;
    QString FORN;
    Money PRECO;       // list price
    Money PERC_DESC;   // kit discount in percent
    Money ST;          // per unit; never negative
    int BONIFICADO = 0;
    QString UNID_PROM;
    int QTDE_PROM = 0; // units in one kit
    QString ESTQ;
    QString ESTQT;     // stock as a sign
    QString VALIDADEPROD;
};

// KitPromotionsExist: whether SP_GET_KIT_PROMOCAO offers a kit for the order's header. Throws
// DbError.
bool kitPromotionsExist(OrderSession& session);

// The message of the Kits button when no kit is on offer (spelt as the users know it).
QString noKitsMessage();

// The rules of the kit purchase dialog (TFrmListKits), without widgets: the kits on offer for
// the order's header, the products of each, their calculated values, which kits may be bought,
// and the purchase.
//
// Confirming writes every kit's KIT_COMPRADO row and every kit item in one savepoint and one
// commit, with bound parameters: either all of it is in the order or none of it (the dialog then
// stays open with the user's quantities). A kit set to 0 loses its KIT_COMPRADO row and all its
// items; a kit bought writes each of its products with the list price and the kit discount,
// QTDE_PROM times the kits bought.
//
// Every value is exact: the kit's net unit price is PRECO x (100 - PERC_DESC) / 100 cut to
// cents, the net price its item counts in the order's totals (pricing::netUnitPrice), computed in
// fixed point; no rounding mode of the process is touched.
class KitPurchase
{
public:
    KitPurchase(OrderSession& session, const core::PriceCipher* cipher, QString screenTextsPath = {});

    // LoadKits: true when the list has kits.
    bool loadKits();
    const QList<Kit>& kits() const { return m_kits; }
    // LoadKitProducts for a kit code, under the order's condition, branch and customer.
    QList<KitProduct> loadKitProducts(int kitCode);

    // Calculated values.
    Money subtotal(const Kit& kit) const;
    static Money precoProm(const KitProduct& product);
    Money vrliqST(const KitProduct& product) const;
    static int qtdeProporcional(const Kit& kit, const KitProduct& product);
    Money vrtot(const Kit& kit, const KitProduct& product) const;
    bool stShown() const;

    // The grids' columns after the directives and the screen texts.
    QList<GridColumn> kitColumns() const;
    QList<GridColumn> productColumns() const;
    // The text a cell shows, by field.
    QString kitText(const Kit& kit, const QString& field) const;
    QString productText(const Kit& kit, const KitProduct& product, const QString& field) const;

    // IsKitAllowed: false when PERMITE_ITEM_KIT_AVULSO is "N" and one of the kit's products is in
    // the order on its own; with showMessage the "Kit bloqueado" message says so.
    bool isKitAllowed(int row, bool showMessage) const;
    // The typed quantity of a kit; refused (false) for a blocked kit or a negative number.
    bool setQuantity(int row, int quantity);

    // The questions of "Sair\Cancelar" and "Confirmar": the screen texts' own, else the defaults.
    QString cancelQuestion() const { return m_cancelQuestion; }
    QString confirmQuestion() const { return m_confirmQuestion; }
    // The captions the screen texts give the kit list title and "Produtos do kit:".
    std::optional<QString> listCaption() const { return m_listCaption; }
    std::optional<QString> productsCaption() const { return m_productsCaption; }

    // "Sair\Cancelar": true when the dialog may close (nothing is written).
    bool cancel() const;
    // "Confirmar": asks, then saves; true when the dialog may close. A failure is shown and
    // nothing of it stays.
    bool confirm();
    // SaveKitPurchases and WriteKitItems, all or nothing, then one commit.
    platform::os::Status save();

    // Called before each kit item's write with the number written so far (tests fail one there).
    void setBeforeItemWrite(std::function<void(int)> hook) { m_beforeItemWrite = std::move(hook); }

private:
    struct Header
    {
        int customer = 0, branch = 0, condition = 0, term = 0;
        QString orderKey;
    };
    Header header() const;
    QString encipher(Money value) const;

    OrderSession& m_session;
    const core::PriceCipher* m_cipher;
    core::TDiretivas m_dir;
    QList<Kit> m_kits;
    QString m_cancelQuestion;
    QString m_confirmQuestion;
    std::optional<QString> m_listCaption;
    std::optional<QString> m_productsCaption;
    std::optional<ScreenTexts> m_texts;
    std::function<void(int)> m_beforeItemWrite;
};

} // namespace orders::kits
