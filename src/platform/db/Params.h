#pragma once

#include "platform/db/Value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform::db {

// One named parameter of a statement; its value stays until it is set again or cleared.
class Param : public ValueReader<Param>, public ValueWriter<Param>
{
public:
    explicit Param(QString name) : m_name(std::move(name)) {}
    const QString& name() const { return m_name; }
    const Value& value() const { return m_value; }
    // For filling the value in place, so that a buffer it holds serves the next row too.
    Value& value() { return m_value; }
    void assign(Value v) { m_value = std::move(v); }

private:
    QString m_name;
    Value m_value;
};

// The parameters of a statement by name (case-insensitive); a name used at several places of
// the text is one parameter.
class Params
{
public:
    // The names of the text's markers in order; values of names that stay are kept.
    void setNames(const QStringList& positionalNames);

    int count() const { return static_cast<int>(m_params.size()); }
    Param& at(int i) { return *m_params[static_cast<std::size_t>(i)]; }
    const Param& at(int i) const { return *m_params[static_cast<std::size_t>(i)]; }
    Param* find(const QString& name);
    const Param* find(const QString& name) const;
    // Raises DbError for a name the text does not use.
    Param& byName(const QString& name);
    // Sets every parameter to null.
    void clear();

    // The parameter behind each marker of the text.
    const std::vector<int>& positions() const { return m_positions; }

private:
    std::vector<std::unique_ptr<Param>> m_params;
    std::vector<int> m_positions;
};

} // namespace platform::db
