#pragma once

#include <QList>
#include <QString>

namespace platform::db {
class Connection;
class Transaction;
}

namespace orders {

// The customer search behind Ctrl+F in the order header: PESQUISA_CLIENTE by tax number or by
// code and name.
class CustomerSearch
{
public:
    enum class Kind { TaxNumber, CodeOrName };
    struct Row
    {
        int code = 0;
        QString name;
        QString taxNumber;
    };
    // The text the procedure takes for "no value".
    static inline const QString NoValue = QStringLiteral("xN40P35QU154x");

    CustomerSearch(platform::db::Connection& db, platform::db::Transaction& sessao) : m_db(db), m_sessao(sessao) {}

    // Every customer (the dialog's first list).
    QList<Row> all();
    // The customers matching the typed text in the chosen kind.
    QList<Row> search(Kind kind, const QString& text);
    // In tax-number mode only digits, Backspace and Enter may be typed.
    static bool acceptsKey(Kind kind, QChar key);
    static QString refusedKeyMessage();

private:
    QList<Row> run(const QString& pesq1, const QString& pesq2, const QString& kind);

    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
};

} // namespace orders
