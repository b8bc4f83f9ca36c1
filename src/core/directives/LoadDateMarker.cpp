/*
 * Fills DtCargaUsu from an "XX" line of the received parameter file, but only while it still holds
 * "-". It must therefore run after the defaults have been applied, otherwise an empty field stops
 * the loop at once.
 */
#include "core/directives/LoadDateMarker.h"

#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"

namespace core {

void readLoadDateMarker(TDiretivas& directives)
{
    using platform::os::Paths;
    const QString file = Paths::resolve(u"Receber\\Tudo\\ParamUsu.ini");
    if (!Paths::exists(file))
        return;
    const auto lines = platform::os::LineFile::read(file);
    if (!lines)
        return;
    for (const QString& line : *lines) {
        if (directives.DtCargaUsu != QLatin1String("-"))
            break;
        if (line.startsWith(QLatin1String("XX")))
            directives.DtCargaUsu = line.mid(2);
    }
}

} // namespace core
