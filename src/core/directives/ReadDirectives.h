#pragma once

#include "core/directives/TDiretivas.h"
#include "platform/os/Result.h"

namespace platform::db {
class Connection;
class Transaction;
}

namespace core {

// ReadDirectives: the first row of PARAM_PE into a record, every empty field at its default,
// DtCargaUsu from the received parameter file. Only the columns the table has are read (the
// catalogue tells), except CPT, which must be there.
//
// A missing table, a missing CPT column or a failing read gives the error text and no record:
// a half-read record without its defaults would steer the screens wrongly (an empty CPT is not
// "NULL"). The caller reports the error as it sees fit and works with defaultDirectives().
platform::os::Result<TDiretivas> readDirectives(platform::db::Connection& db, platform::db::Transaction& transaction);

} // namespace core
