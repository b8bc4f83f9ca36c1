#pragma once

#include <QString>

namespace orders {

// The files an order's billing return left under RETORNOS, named after the order's `ARQUIVO`
// (the return page "R<stamp>.HTM" and its shortage list "F<stamp>.txt"). Both are paths relative
// to the program folder, or empty when `ARQUIVO` is blank or is not a bare name (a stored name
// never leads out of RETORNOS).
QString returnPageFile(const QString& arquivo);
QString shortageListFile(const QString& arquivo);

} // namespace orders
