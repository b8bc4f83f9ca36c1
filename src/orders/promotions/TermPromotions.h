#pragma once

#include <QString>

#include <functional>

namespace core {
class PriceCipher;
}

namespace orders {
class OrderSession;
}

namespace orders::promotions {

// What a repricing did: how many items got a new price, or the error that undid it.
struct RepriceOutcome
{
    int written = 0;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// ApplyTermPromoPrices: when the user picks another payment term for an order that already has
// items, each item bought on its own takes the promotional price of that term, else the table
// price (SP_GET_PRECO_PRAZO_PROMO); an item whose price already equals it is not written. Kit
// items keep the kit's price: they belong to the kit dialog.
//
// All items are repriced or none: the writes run under one savepoint, and an error rolls them
// back, shows "Erro recalculando preço promocional do prazo." with the error's text and leaves
// every price as it was. A repricing that went through stays in the open transaction for the
// window's next commit, with the deciphered working copy refreshed when prices are enciphered.
class TermPromotions
{
public:
    TermPromotions(OrderSession& session, const core::PriceCipher* cipher);

    RepriceOutcome applyTermPromoPrices(int term);

    // Called before each item's write with the number written so far (tests fail a write there).
    void setBeforeWrite(std::function<void(int)> beforeWrite) { m_beforeWrite = std::move(beforeWrite); }

    static QString errorMessage(const QString& error);

private:
    OrderSession& m_session;
    const core::PriceCipher* m_cipher;
    std::function<void(int)> m_beforeWrite;
};

} // namespace orders::promotions
