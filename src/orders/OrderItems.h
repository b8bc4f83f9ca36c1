#pragma once

#include <QList>
#include <QString>

namespace platform::db {
class Connection;
class Transaction;
}

namespace orders {

// What the order window needs to know of an order's items: how many there are and which
// product lines they belong to. The items list of the window answers it once it exists; until
// then StoredOrderItems reads the stored items.
class OrderItems
{
public:
    virtual ~OrderItems() = default;
    // Reads the items of the order with this key again (an empty key: no order, no items).
    virtual void reopen(const QString& orderKey) = 0;
    virtual int count() const = 0;
    // True when at least one item belongs to the product line.
    virtual bool hasLine(int line) const = 0;
};

class StoredOrderItems : public OrderItems
{
public:
    StoredOrderItems(platform::db::Connection& db, platform::db::Transaction& sessao);
    void reopen(const QString& orderKey) override;
    int count() const override { return m_count; }
    bool hasLine(int line) const override;

private:
    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
    int m_count = 0;
    QList<int> m_lines;
};

} // namespace orders
