#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace platform::os {

// The outcome of an operation that can fail for a reason worth showing: a value, or an error text.
template<typename T>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    static Result failure(QString error) { return Result(Error{std::move(error)}); }

    bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(m_value); }
    T& value() & { return std::get<0>(m_value); }
    T&& value() && { return std::get<0>(std::move(m_value)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const QString& error() const { return std::get<1>(m_value).text; }

private:
    struct Error { QString text; };
    explicit Result(Error e) : m_value(std::move(e)) {}
    std::variant<T, Error> m_value;
};

// Success without a value, or an error text.
class [[nodiscard]] Status
{
public:
    Status() = default;
    static Status failure(QString error) { Status s; s.m_error = std::move(error); return s; }
    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    QString error() const { return m_error.value_or(QString()); }

private:
    std::optional<QString> m_error;
};

} // namespace platform::os
