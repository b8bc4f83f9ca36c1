#pragma once

#include "plugins/brevanto/BrevantoApi.h"
#include "platform/os/Result.h"

#include <QLibrary>
#include <QString>

namespace exchange {

// The shortage-order library `Brevanto` of the program folder, bound by its full path for the
// length of one import (never through a library search path). Its entry points are looked up when
// they are used; a missing one fails with a message that names it.
class BrevantoDll
{
public:
    BrevantoDll() = default;
    ~BrevantoDll();
    BrevantoDll(const BrevantoDll&) = delete;
    BrevantoDll& operator=(const BrevantoDll&) = delete;

    // The library's path in the program folder; empty when there is none.
    static QString programFolderLibrary();
    static QString fileName();

    // Only a regular file named by its full path.
    bool load(const QString& libraryPath);
    void unload();
    bool isLoaded() const { return m_library.isLoaded(); }
    bool has(const char* entry) const { return resolve(entry) != nullptr; }

    struct Request
    {
        QString returnFile, target, condition, extra, branchItem, branchCode;
    };
    // True when shortage orders were written to the target (`counter` then stands at the last
    // number they used); false when the return has none.
    platform::os::Result<bool> PEdidodefaltasXML(const Request& request, int& counter) const;

    // The orders of `ordersFile`, each handed to `store`; their number.
    platform::os::Result<int> INSERTPEDIDOIB(BrevantoStoreFn store, void* context, const QString& dbFolder,
                                             const QString& ordersFile, const QString& tmpFolder) const;

private:
    void* resolve(const char* symbol) const;

    QLibrary m_library;
};

} // namespace exchange
