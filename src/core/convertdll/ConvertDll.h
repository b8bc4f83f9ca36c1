#pragma once

#include "platform/os/Result.h"

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace core {

struct ConvertCustomer
{
    QString COD_CLI;
    QString CPF_CNPJ;
};

struct ConvertBranch
{
    QString RAZAO;
    QString ID;
};

// The conversion library `Convert` of the program folder, bound by its full path (never through
// a library search path). Each entry point is looked up when the library is loaded; a missing
// library or entry point leaves that call unbound, and calling it then fails with a message that
// says so. Paths handed to the library are absolute.
class ConvertDll
{
public:
    ConvertDll() = default;
    ~ConvertDll();
    ConvertDll(const ConvertDll&) = delete;
    ConvertDll& operator=(const ConvertDll&) = delete;

    // `LoadConvertDll`: the library of the program folder; false when it is missing or unloadable.
    bool load();
    bool load(const QString& libraryPath);
    // `FreeConvertDll`.
    void unload();
    bool isLoaded() const { return m_library.isLoaded(); }

    // Converts the order files (a file or a mask) into `target` and lists the consumed files in
    // `listFile`.
    platform::os::Status convertPedido(const QString& dllFunc, const QString& orderFiles, const QString& target,
                                       const QString& dirPedido, const QVector<ConvertCustomer>& customers,
                                       const QVector<ConvertBranch>& branches, const QString& listFile) const;

    struct ReturnFiles
    {
        QString dllFunc;
        QString arqRetornado;
        QString retorno; // DIRRETORNO + ARQRETORNO
        QString arqNfe;
        QString receberPedido;
        QString dirPedido;
    };
    // True when the library consumed the returned-orders file.
    platform::os::Result<bool> distribuiRetorno(const ReturnFiles& files, const QVector<ConvertCustomer>& customers,
                                                const QVector<ConvertBranch>& branches,
                                                const QStringList& consumedFiles) const;

    platform::os::Status corrigeHtml(const QString& page, const QString& archive) const;

    // The library's version text; nothing when the library or its entry point is missing.
    std::optional<QString> versao() const;

    // The library's file name in the program folder.
    static QString fileName();

private:
    void* resolve(const char* symbol) const;

    QLibrary m_library;
};

} // namespace core
