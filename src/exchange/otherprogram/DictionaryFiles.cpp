/*
 * Writes the other order program's dictionary, price and inconsistency files from the rows of
 * schema procedures. Each public action first loads the program paths into `m_paths` (most through
 * `loadPaths`, which records a no-folder outcome). It then runs its body inside `guarded`, which
 * turns a thrown `WriteFailure` or `DbError` into a failed outcome. `lines` runs one procedure
 * query with its binder. `writeBoth` writes a dictionary together with its dated price file. The
 * path fields and `PROGRAMA` must be loaded before any query runs, because the binders read them.
 */
#include "exchange/otherprogram/DictionaryFiles.h"

#include "core/database/Database.h"
#include "core/routines/TStr.h"
#include "core/schema/ProcedureCatalogue.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"

namespace exchange {

using platform::os::Paths;

namespace {

using Kind = DictionaryOutcome::Kind;

const QString& folderAdvice()
{
    // Built once and appended to every no-folder message.
    static const QString text = QStringLiteral(
        "\rVá em \"Configuração\", e verifique se o diretório está correto,\rou se existe a pasta no diretório cadastrado.");
    return text;
}

QString withoutFinalSeparator(QString folder)
{
    // Drops only one trailing backslash, so "C:\dic\" becomes "C:\dic"; a trailing '/' stays.
    if (folder.endsWith(u'\\'))
        folder.chop(1);
    return folder;
}

// Thrown inside an action to end it with a reported failure.
struct WriteFailure
{
    QString reason;
};

void writeLines(const QString& path, const QStringList& lines)
{
    const auto status = platform::os::LineFile::write(path, lines);
    // The failure is thrown so that `guarded` can end the action with a Failed outcome carrying
    // this reason.
    if (!status)
        throw WriteFailure{status.error()};
}

// A file name from the program's settings: it must stay in the folder it is written to.
QString checkedName(const QString& name)
{
    // Called only inside `guarded`, so a rejected name becomes a Failed outcome, not an uncaught
    // exception.
    if (!Paths::isBareName(name))
        throw WriteFailure{QStringLiteral("Nome de arquivo inválido: \"%1\".").arg(name)};
    return name;
}

} // namespace

DictionaryFiles::DictionaryFiles(platform::db::Connection& db, platform::db::Transaction& sessao, QDate today)
    : m_db(db), m_sessao(sessao), m_today(today)
{
}

QString DictionaryFiles::priceLine(const QString& line, QDate today)
{
    // A line shorter than 30 characters is kept whole, without padding. Example: "ABC" with day 7,
    // month 9 and a year ending in 05 gives "ABC070905M".
    return line.left(30) + QStringLiteral("%1%2%3M")
                               .arg(today.day(), 2, 10, QLatin1Char('0'))
                               .arg(today.month(), 2, 10, QLatin1Char('0'))
                               .arg(today.year() % 100, 2, 10, QLatin1Char('0'));
}

bool DictionaryFiles::loadPaths(Folder folder, DictionaryOutcome& outcome)
{
    // Loaded on every action, so each action sees the settings as they are at that moment.
    if (core::LoadProgramPaths(m_db, m_sessao, m_paths))
        return true;
    QString what;
    switch (folder) {
    case Folder::Standard: what = QStringLiteral("do dicionário padrão"); break;
    case Folder::Dictionary2: what = QStringLiteral("do dicionário 2"); break;
    case Folder::Dictionary: what = QStringLiteral("do dicionário"); break;
    case Folder::Inconsistency: what = QStringLiteral("de inconsistência"); break;
    }
    // The message names the folder by the action's kind, although it is only the result of
    // `LoadProgramPaths` that led here.
    outcome.kind = Kind::NoFolder;
    outcome.message = QStringLiteral("Diretório para geração %1 não existe.").arg(what) + folderAdvice();
    return false;
}

QStringList DictionaryFiles::lines(const QString& sql, const Binder& bind)
{
    // Reads inside the shared transaction without committing. Only the first column is taken, one
    // string per row, in the order the query returns them.
    core::StartTransactionIfNeeded(m_sessao);
    platform::db::Statement query(m_db, m_sessao, sql);
    // An empty binder is allowed, for procedures without parameters.
    if (bind)
        bind(query);
    QStringList result;
    for (query.execute(); !query.eof(); query.next())
        result.append(query.field(0).asString());
    query.close();
    return result;
}

QStringList DictionaryFiles::datedPriceLines()
{
    const int programa = m_paths.PROGRAMA;
    QStringList prices;
    for (const QString& line :
         lines(core::procedureContract(core::Procedure::SP_GERA_OVUPRC).selectAll(),
               [programa](platform::db::Statement& s) { s.param(QStringLiteral("P_PROGRAMA")).setInteger(programa); }))
        prices.append(priceLine(line, m_today));
    return prices;
}

// The dictionary, then the dated price lines beside it.
void DictionaryFiles::writeBoth(const QString& dictionaryName, const QString& priceName, const QStringList& dictionary,
                                DictionaryOutcome& outcome)
{
    // The prices are read before either file is written, so a procedure failure leaves both old
    // files untouched. The dictionary is written first, so a failed price write leaves the new
    // dictionary beside the old price file.
    const QStringList prices = datedPriceLines();
    // `DIRDICIONA` is joined to the name with no separator added, so the configured folder must
    // end with one.
    const QString dictionaryPath = Paths::resolve(QString(m_paths.DIRDICIONA + dictionaryName));
    const QString pricePath = Paths::resolve(QString(m_paths.DIRDICIONA + priceName));
    writeLines(dictionaryPath, dictionary);
    writeLines(pricePath, prices);
    outcome.kind = Kind::Written;
    outcome.files = {dictionaryPath, pricePath};
}

// A procedure or file failure ends the action with a message; the files already in place stay.
DictionaryOutcome DictionaryFiles::guarded(const std::function<DictionaryOutcome()>& action) const
{
    // Only these two exception types are turned into outcomes; any other passes up to the caller.
    try {
        return action();
    } catch (const WriteFailure& failure) {
        return failed(failure.reason);
    } catch (const platform::db::DbError& error) {
        return failed(error.message());
    }
}

DictionaryOutcome DictionaryFiles::failed(const QString& reason) const
{
    DictionaryOutcome outcome;
    outcome.kind = Kind::Failed;
    outcome.message = QStringLiteral("Não foi possível gerar o arquivo.\r%1").arg(reason);
    return outcome;
}

DictionaryOutcome DictionaryFiles::WriteDictionaryFiles(bool showMessage)
{
    DictionaryOutcome outcome;
    if (!loadPaths(Folder::Standard, outcome))
        return outcome;
    const int programa = m_paths.PROGRAMA;
    return guarded([&] {
        const QStringList dictionary =
            lines(core::procedureContract(core::Procedure::SP_GERA_DIC).selectAll(1),
                  [programa](platform::db::Statement& s) { s.param(QStringLiteral("P_PROGRAMA")).setInteger(programa); });
        // An empty result returns the untouched outcome: Nothing, with no text, so nothing is
        // shown or written.
        if (dictionary.isEmpty())
            return outcome;
        // For the "LUNDAK2" function, both names are fixed and `ARQDICIONA` is not checked.
        // Otherwise the configured name is checked and the price file is "PRECOS_012_1.TXT".
        const bool lundak = m_paths.DLLFUNC == QLatin1String("LUNDAK2");
        const QString dictionaryName = lundak ? QStringLiteral("precos_154_2.txt") : checkedName(m_paths.ARQDICIONA);
        const QString priceName = lundak ? QStringLiteral("precos_154_1.txt") : QStringLiteral("PRECOS_012_1.TXT");
        writeBoth(dictionaryName, priceName, dictionary, outcome);
        // With `showMessage` false the text stays empty, so the window shows nothing on success.
        if (showMessage)
            outcome.message = QStringLiteral("Arquivo(s): \r- %1; \r- %2; \rgerado(s) em \"%3\".")
                                  .arg(dictionaryName, priceName, withoutFinalSeparator(m_paths.DIRDICIONA));
        return outcome;
    });
}

// Shared by dictionaries 2, 3 and 4. `folder` picks both the no-folder wording and the success
// text.
DictionaryOutcome DictionaryFiles::writeLikeDictionary2(Folder folder, const QString& sql, const Binder& bind)
{
    DictionaryOutcome outcome;
    if (!loadPaths(folder, outcome))
        return outcome;
    return guarded([&] {
        const QStringList dictionary = lines(sql, bind);
        if (dictionary.isEmpty())
            return outcome;
        const QString dictionaryName = checkedName(m_paths.ARQDICIONA);
        writeBoth(dictionaryName, QStringLiteral("PRECOS_012_1.TXT"), dictionary, outcome);
        const QString where = withoutFinalSeparator(m_paths.DIRDICIONA);
        // Dictionary 2's text ends with a period; the others do not.
        outcome.message = folder == Folder::Dictionary2
                              ? core::TStr::formatTemplate(QStringLiteral("Arquivo {0} gerado em {1}."), {dictionaryName, where})
                              : QStringLiteral("Arquivo ") + dictionaryName + QStringLiteral(" gerado em ") + where;
        return outcome;
    });
}

DictionaryOutcome DictionaryFiles::writeDictionary2()
{
    return writeLikeDictionary2(Folder::Dictionary2, core::procedureContract(core::Procedure::SP_GERA_DIC2).selectAll(), {});
}

DictionaryOutcome DictionaryFiles::writeDictionary3(const QString& embalagem)
{
    // Any value other than exactly "UN" is sent as "CX".
    const QString packaging = embalagem == QLatin1String("UN") ? QStringLiteral("UN") : QStringLiteral("CX");
    return writeLikeDictionary2(Folder::Dictionary, core::procedureContract(core::Procedure::SP_GERA_DIC3).selectAll(),
                                [packaging](platform::db::Statement& s) {
                                    s.param(QStringLiteral("P_EMBALAGEM")).setString(packaging);
                                });
}

DictionaryOutcome DictionaryFiles::writeDictionary4()
{
    return writeLikeDictionary2(Folder::Dictionary, core::procedureContract(core::Procedure::SP_GERA_DIC4).selectAll(), {});
}

DictionaryOutcome DictionaryFiles::writeInconsistency()
{
    DictionaryOutcome outcome;
    if (!loadPaths(Folder::Inconsistency, outcome))
        return outcome;
    const int programa = m_paths.PROGRAMA;
    return guarded([&] {
        const QStringList found =
            lines(core::procedureContract(core::Procedure::SP_GERA_INC).selectAll(),
                  [programa](platform::db::Statement& s) { s.param(QStringLiteral("P_PROGRAMA")).setInteger(programa); });
        // With no rows, the kind stays Nothing but the text is set, so the window shows it as
        // information.
        if (found.isEmpty()) {
            outcome.message = QStringLiteral("Não existe inconsistência");
            return outcome;
        }
        const QString path = Paths::resolve(QString(m_paths.DIRDICIONA + QStringLiteral("INCOSISTENCIA.TXT")));
        writeLines(path, found);
        outcome.kind = Kind::Written;
        outcome.files = {path};
        outcome.message =
            core::TStr::formatTemplate(QStringLiteral("Arquivo INCOSISTENCIA.TXT gerado em {0}"), {m_paths.DIRDICIONA});
        return outcome;
    });
}

DictionaryOutcome DictionaryFiles::writePriceFile()
{
    DictionaryOutcome outcome;
    // The result is not checked here; the folder test below is what reports a missing folder.
    core::LoadProgramPaths(m_db, m_sessao, m_paths);
    const int programa = m_paths.PROGRAMA;
    return guarded([&] {
        // The name is checked before the folder, so an invalid name fails even when the folder is
        // missing.
        const QString name = checkedName(m_paths.ARQPRECO.trimmed());
        QString folder = m_paths.DIRPRECO.trimmed();
        if (folder.isEmpty() || !Paths::isFolder(folder)) {
            outcome.kind = Kind::NoFolder;
            outcome.message = QStringLiteral("Diretório para geração do arquivo de preços não existe.") + folderAdvice();
            return outcome;
        }
        // A separator is added only if the folder ends with neither '\' nor '/'.
        if (!folder.endsWith(u'\\') && !folder.endsWith(u'/'))
            folder += u'\\';
        const QStringList prices =
            lines(core::procedureContract(core::Procedure::SP_GERA_DIC).selectAll(2), [programa](platform::db::Statement& s) {
                s.param(QStringLiteral("P_PROGRAMA")).setInteger(programa);
                s.param(QStringLiteral("P_OPCAO")).setString(QStringLiteral("@"));
            });
        // Unlike the dictionary actions, an empty result is still written, leaving an empty file.
        const QString path = Paths::resolve(QString(folder + name));
        writeLines(path, prices);
        outcome.kind = Kind::Written;
        outcome.files = {path};
        // The text shows `DIRPRECO` as configured, untrimmed.
        outcome.message = QStringLiteral("Arquivo ") + name + QStringLiteral(" gerado em ") + m_paths.DIRPRECO;
        return outcome;
    });
}

} // namespace exchange
