#pragma once

#include <QStringList>
#include <QStringView>

namespace core {

// The file steps of the main window's creation that come before the database: the
// communication client's compatibility file, the pending archives, the crash marker and the
// program's own folders. Each step goes on after a failure of the one before; the failures
// come back in order, to be shown.
class StartFiles
{
public:
    static constexpr QStringView Diagnostico = u"Diagnostico.txt";

    static QStringList prepare();

    // Diagnostico.txt, read by the communication client for its package mode, when missing.
    static QStringList writeDiagnostico();
    static QStringList makeFolders();
};

} // namespace core
