#pragma once

#include "orders/OrderItems.h"
#include "platform/os/Money.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace core {
class PriceCipher;
}

namespace orders {
class OrderSession;
struct ProductRow;
}

namespace orders::pricing {
struct InvalidQuantity;
class OwnItemRemoval;
class TierLoader;
}

namespace orders::items {

using platform::os::Money;

// One item of the order as the item list holds it (the plain values of enciphered items come
// from the deciphered working copy).
struct ItemRow
{
    QString ID_PEDIDO;
    int CD_PROD = 0;
    QString DESCRICAO;
    int CD_FORN = 0;
    QString FORNECEDOR;
    QString UNIDADE = QStringLiteral("UN");
    Money PRECO;
    Money DESCONTO;
    Money ST;
    int BONIFICADO = 0;
    int CD_KIT = -1;
    QString KIT;
    int QTDE = 0;
    int PZ = 0;
    QString CHAVE;
    std::optional<int> ID_COND_ORIG;
    QString CPRECO;
    QString CDESCONTO;
    int CDLINHA = 0;
    int MULTIPLO = 0;
    int QTDE_MIN_PROD = 0;
    int QTDE_MAX_PROD = 0;

    bool isKitItem() const { return CD_KIT >= 0; }
};

// The calculated values of an item: VRLIQ (net unit price cut to cents), VRLIQST (net plus ST,
// four places; only where the ST applies) and SUBTOTAL.
struct ItemValues
{
    Money VRLIQ;
    std::optional<Money> VRLIQST;
    Money SUBTOTAL;
};

// What a key typed into the items grid does.
enum class ItemKeyAction
{
    Pass,          // the key goes to the cell
    Drop,          // silently dropped
    ClearThenPass, // the cell's text is cleared first (all seven digits were selected)
    KitRefused,    // a kit item: dropped, with the message
};

// The order's items as the items grid shows and changes them: the list read through the items
// procedure, the one item whose quantity is being typed (pending until posted), and removal.
// Every change of the items is one step of the session's transaction, committed retaining.
//
// It answers the session's questions about the order's items (OrderItems), so that the window
// holds the items once.
class ItemList : public OrderItems
{
public:
    // `cipher`: the price cipher of the moment (none: plain prices only).
    ItemList(OrderSession& session, std::function<const core::PriceCipher*()> cipher);
    ~ItemList() override;
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;

    static QString kitEditMessage();
    static QString kitEditCaption() { return QStringLiteral("Alteração itens"); }
    static QString kitDeleteMessage();
    static QString kitDeleteCaption() { return QStringLiteral("Exclusão itens"); }
    // Digits a quantity cell takes.
    static constexpr int MaxQuantityDigits = 7;

    // The footer totals after a change of the items.
    std::function<void()> recalcTotals;
    // The order minimum the quantity rules compare with.
    std::function<Money()> orderMinimum;
    // The name of a product line, for the "Linha" column.
    std::function<QString(int)> lineName;
    // Tells why a quantity was refused (the window's dialog); without it, a message box.
    std::function<void(const pricing::InvalidQuantity&)> showRefusal;
    // The product list is emptied before an item's product is read again (so that its rows can
    // never write an older quantity over the edited one). The window commits the list's typed
    // quantities before it empties it.
    std::function<void()> emptyProductList;
    // The tier loader the window shares (mode other than "P"); without it the list keeps its own.
    void setTierLoader(pricing::TierLoader* tiers) { m_sharedTiers = tiers; }

    // Reads the items of the order with this key again, newest first, and keeps the current item
    // where it was (OrderItems); refresh() for the session's order.
    void reopen(const QString& orderKey) override;
    void refresh();
    bool hasLine(int line) const override;
    // Called around a change of the rows (the grid's model resets).
    std::function<void()> aboutToChange;
    std::function<void()> changed;

    int count() const override { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // The row as shown: the pending values for the item being edited.
    const ItemRow& row(int i) const;
    ItemValues values(int i) const;
    // The display text of a field ("BONIFICADO", "KIT", "CDLINHA" and the numbers).
    QString displayText(int i, const QString& field) const;

    // The ST of the items counts and shows: the branch uses ST and USA_ST is "S" or "O".
    bool stApplies() const;

    int current() const { return m_current; }
    void setCurrent(int i);
    // The current item is on its own product (-1 when the list has none).
    bool locateProduct(int product);

    // The typing rules of the grid for a key on the current item. `character` is the key's text
    // (empty for keys without one); `selectionLength` and `editorLength` describe the cell editor.
    ItemKeyAction typingKey(bool quantityColumn, int key, const QString& character, int selectionLength,
                            int editorLength) const;

    // The quantity text of the current item's cell changed: the item is recomputed for it
    // (discount, tier and ST for the new quantity; the price stays) and stays pending. An empty
    // or non-numeric text counts as 0; the item goes only when that edit is posted.
    void quantityTyped(const QString& text);
    bool editing() const { return m_pending.has_value(); }
    int editingRow() const { return m_pendingRow; }

    // Posts the pending edit: the quantity rules must pass (else every pending change is
    // undone, the rule having shown its message, and false comes back); a quantity of 0 or less
    // removes the item; otherwise the item is written with the list's update statement. Either
    // way it is committed retaining and the totals recalculated. True when nothing was pending.
    bool post();
    // Undoes the pending edit.
    void cancel();
    // The quantity rules on the current item as it stands (also the pending one), with the
    // rule's message; true when they pass or the list is empty.
    bool checkQuantityRules(bool showMessages = true);

    // The Delete key: a kit item gets the message and stays; an item bought on its own goes at
    // once (committed), and the list stays on the product of the row that took its place.
    // True when an item was removed.
    bool removeCurrent();

private:
    void load(const QString& key);
    void recompute(ItemRow& item, int quantity);
    std::optional<ProductRow> readProduct(const ItemRow& item);
    void writeItem(const ItemRow& item);
    void removeItem(const ItemRow& item);
    void afterChange(int product);
    // The product of the row that takes the place of a removed one (-1: none).
    int productAfter(int removed) const;
    pricing::TierLoader& tiers();
    QString encipher(Money value) const;

    OrderSession& m_session;
    std::function<const core::PriceCipher*()> m_cipher;
    QList<ItemRow> m_rows;
    int m_current = -1;
    std::optional<ItemRow> m_pending;
    int m_pendingRow = -1;
    pricing::TierLoader* m_sharedTiers = nullptr;
    std::unique_ptr<pricing::TierLoader> m_ownTiers;
    std::unique_ptr<pricing::OwnItemRemoval> m_removal;
};

} // namespace orders::items
