#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace platform::db {
class Connection;
class Statement;
class Transaction;
}

namespace core {

// What the upgrade asks the system catalogue. Names are passed as bound values; catalogue names
// are upper case, so callers pass them that way.
class SchemaCatalogue
{
public:
    SchemaCatalogue(platform::db::Connection& db, platform::db::Transaction& transaction);
    ~SchemaCatalogue();
    SchemaCatalogue(const SchemaCatalogue&) = delete;
    SchemaCatalogue& operator=(const SchemaCatalogue&) = delete;

    // A table or view of that name.
    bool relationExists(const QString& table) const;
    bool fieldExists(const QString& table, const QString& field) const;
    bool indexExists(const QString& table, const QString& index) const;
    bool modificationRecorded(const QString& table, int id) const;
    void recordModification(const QString& table, int id) const;
    // Procedures whose compiled body or parameters use the field.
    QStringList proceduresUsingField(const QString& table, const QString& field) const;

    // The database's own objects, each as the statement that drops it ("DROP TABLE X",
    // "DROP SEQUENCE Y", ...), in an order that drops dependent kinds first: triggers, procedures,
    // views, tables, exceptions, sequences, domains.
    QStringList ownObjectDrops() const;

private:
    // The lookups the upgrade asks once per table, field or index: prepared on first use, kept.
    platform::db::Statement& prepared(std::unique_ptr<platform::db::Statement>& statement, const QString& sql) const;

    platform::db::Connection& m_db;
    platform::db::Transaction& m_transaction;
    mutable std::unique_ptr<platform::db::Statement> m_relation;
    mutable std::unique_ptr<platform::db::Statement> m_field;
    mutable std::unique_ptr<platform::db::Statement> m_index;
};

} // namespace core
