/*
 * Keeps a statement's parameters by name. setNames rebuilds them from the marker names of the
 * parsed text, with one Param per case-insensitively distinct name, and records in positions which
 * Param each marker uses.
 */
#include "platform/db/Params.h"

#include "platform/db/FbApi.h"

namespace platform::db {

void Params::setNames(const QStringList& positionalNames)
{
    // The old Params are set aside so that a name that stays keeps its value; the names "A", "B",
    // "a" give two Params and positions 0, 1, 0.
    std::vector<std::unique_ptr<Param>> old;
    old.swap(m_params);
    m_positions.clear();
    for (const QString& name : positionalNames) {
        int index = -1;
        for (std::size_t i = 0; i < m_params.size(); ++i) {
            if (m_params[i]->name().compare(name, Qt::CaseInsensitive) == 0) {
                index = static_cast<int>(i);
                break;
            }
        }
        if (index < 0) {
            auto param = std::make_unique<Param>(name);
            for (const auto& previous : old) {
                if (previous && previous->name().compare(name, Qt::CaseInsensitive) == 0)
                    param->assign(previous->value());
            }
            m_params.push_back(std::move(param));
            index = static_cast<int>(m_params.size()) - 1;
        }
        m_positions.push_back(index);
    }
}

Param* Params::find(const QString& name)
{
    for (const auto& p : m_params) {
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

const Param* Params::find(const QString& name) const
{
    return const_cast<Params*>(this)->find(name);
}

Param& Params::byName(const QString& name)
{
    if (Param* p = find(name))
        return *p;
    throw fb::layerError(QStringLiteral("Parameter \"%1\" not found").arg(name));
}

void Params::clear()
{
    // Only the values are reset; the names and positions stay.
    for (const auto& p : m_params)
        p->setNull();
}

} // namespace platform::db
