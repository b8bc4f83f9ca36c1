#pragma once

#include "core/config/ProgramPaths.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform::db {
class Connection;
class Statement;
class Transaction;
} // namespace platform::db

namespace exchange {

// What one of the file actions came to, for the window to show: the text and whether it is
// an error; an empty text shows nothing.
struct DictionaryOutcome
{
    enum class Kind {
        Written,   // the files are in place; `files` holds their full paths
        Nothing,   // the procedure gave no line; nothing was written
        NoFolder,  // the dictionary folder does not exist
        Failed,    // a procedure or a file failed; the old files stay as they were
    };
    Kind kind = Kind::Nothing;
    QString message;
    QStringList files;

    bool isError() const { return kind == Kind::NoFolder || kind == Kind::Failed; }
};

// The dictionary, price and inconsistency files of the other order program in use. The lines
// come from the schema's procedures (first column, one row a line) and are written as line
// files, each replacing the old one whole, into the program's dictionary folder.
class DictionaryFiles
{
public:
    // `today` dates the price lines.
    DictionaryFiles(platform::db::Connection& db, platform::db::Transaction& sessao, QDate today);

    // The standard dictionary with its price file; `showMessage` false keeps a success quiet.
    DictionaryOutcome WriteDictionaryFiles(bool showMessage);
    DictionaryOutcome writeDictionary2();
    // `embalagem`: "UN" or "CX".
    DictionaryOutcome writeDictionary3(const QString& embalagem);
    DictionaryOutcome writeDictionary4();
    DictionaryOutcome writeInconsistency();
    // The price file of the dictionary procedure into `DIRPRECO` + `ARQPRECO`.
    DictionaryOutcome writePriceFile();

    // A price line: the first 30 characters of the procedure's line, then day, month and the
    // year's last two digits, and "M".
    static QString priceLine(const QString& line, QDate today);

private:
    enum class Folder { Standard, Dictionary2, Dictionary, Inconsistency };
    bool loadPaths(Folder folder, DictionaryOutcome& outcome);
    using Binder = std::function<void(platform::db::Statement&)>;
    QStringList lines(const QString& sql, const Binder& bind);
    DictionaryOutcome writeLikeDictionary2(Folder folder, const QString& sql, const Binder& bind);
    QStringList datedPriceLines();
    void writeBoth(const QString& dictionaryName, const QString& priceName, const QStringList& dictionary,
                   DictionaryOutcome& outcome);
    DictionaryOutcome guarded(const std::function<DictionaryOutcome()>& action) const;
    DictionaryOutcome failed(const QString& reason) const;

    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
    QDate m_today;
    core::PathConfig m_paths;
};

} // namespace exchange
