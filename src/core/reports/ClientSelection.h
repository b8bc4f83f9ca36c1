#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The customers chosen in the titles report's picker: the selection text (each code followed
// by ";", such as "123;4567;") and the list entries ("code - name"), in the order chosen.
// Codes are compared whole: choosing 123 says nothing of 12 or 23.
class ClientSelection
{
public:
    // Adds a customer; false (and nothing changes) when it is chosen already.
    bool add(const QString& code, const QString& name);
    // Removes the customer of a list entry (its code is the text before the first "-").
    void removeEntry(const QString& entry);
    void clear();

    bool contains(const QString& code) const;
    bool isEmpty() const { return m_codes.isEmpty(); }
    QString selection() const;
    const QStringList& entries() const { return m_entries; }
    const QStringList& codes() const { return m_codes; }

    static QString alreadyChosenMessage(const QString& code, const QString& name);

private:
    QStringList m_codes;
    QStringList m_entries;
};

} // namespace core
