#pragma once

#include "core/directives/TDiretivas.h"

#include <QStringView>

#include <span>

namespace core {

// Where a text field of TDiretivas comes from.
enum class DirectiveSource {
    ColumnIfPresent,  // its PARAM_PE column, when the table has it
    ColumnRequired,   // its PARAM_PE column, which must be there (CPT)
    None,             // no column: only its default (LIVRE1..3, GRAVA_PROPOSTA, DtCargaUsu)
};

struct DirectiveField
{
    QStringView column;
    QString TDiretivas::*member;
    DirectiveSource source;
    QStringView defaultValue;  // empty: no default
};

// The text fields in record order. LIMITEDIASDELPED, the one integer, is apart.
std::span<const DirectiveField> directiveTextFields();

inline constexpr QStringView LimitDaysColumn = u"LIMITEDIASDELPED";
inline constexpr std::int32_t LimitDaysDefault = 10;

} // namespace core
