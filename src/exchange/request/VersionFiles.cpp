/*
 * Writes the files that go with a version or load request. `WriteVersionFiles` gathers the
 * versions of the program files, `CONF.json` and the schema XML into `ControleVersao.ini`. It then
 * writes the seven request values to `versaotessora.ini`. `WriteDtCargaUsu` copies the received
 * user-parameter line marked "XX" into `DtCargaUsu.ini`.
 */
#include "exchange/request/VersionFiles.h"

#include "core/convertdll/ConvertDll.h"
#include "platform/db/Statement.h"
#include "platform/os/Formats.h"
#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/ProgramVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace exchange {

using platform::os::LineFile;
using platform::os::Paths;
namespace ProgramFiles = platform::os::ProgramFiles;
using platform::os::Status;

namespace {

QString dotted(const QString& version)
{
    // Every part is followed by a dot: "1.2.3" gives "1.2.3.", and an empty string gives ".".
    const QStringList parts = version.split(u'.');
    QString text;
    for (const QString& part : parts)
        text += part + u'.';
    return text;
}

QString readFailure(const QString& path)
{
    return QStringLiteral("Ocorreu um erro ao pegar a versão do arquivo: ") + QFileInfo(path).fileName();
}

QString programFile(QStringView name)
{
    return Paths::resolve(name);
}

QString promoArchiveDate()
{
    const QFileInfo archive(Paths::resolve(u"IMG\\PROMO\\promo.zip"));
    // With no archive file, the fixed fallback "19001231" is sent instead of a modification date.
    if (!archive.isFile())
        return QStringLiteral("19001231");
    return platform::os::Formats::formatDateTime(u"yyyymmdd", archive.lastModified());
}

} // namespace

QString GetFileVersionDotted(const QString& path)
{
    const auto version = platform::os::ProgramVersion::ofFile(path);
    // An unreadable version gives an empty string, which still takes its line in the file.
    return version ? dotted(*version) : QString();
}

QString ReadConfJsonVersion(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    // If the file exists but cannot be opened, the error text is returned in place of a version.
    if (!file.open(QIODevice::ReadOnly))
        return readFailure(path);
    const QString text = LineFile::parse(file.readAll()).join(u'\n');
    static const QString key = QStringLiteral("\"VERSAO\":\"");
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return {};
    return text.mid(at + key.size(), 7);
}

QString ReadSchemaVersion(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return readFailure(path);
    QXmlStreamReader xml(&file);
    // Only the first element's `versao` attribute is read; an element without it gives an empty
    // string.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.attributes().value(QStringLiteral("versao")).toString();
    }
    return readFailure(path);
}

bool IsProductTableEmpty(platform::db::Connection& db, platform::db::Transaction& sessao)
{
    platform::db::Statement count(db, sessao, QStringLiteral("SELECT COUNT(*) QTDE FROM PRODUTO"));
    count.execute();
    return count.field(0).asInt64() == 0;
}

QString GetLatestProductDate(platform::db::Connection& db, platform::db::Transaction& sessao)
{
    platform::db::Statement latest(db, sessao, QStringLiteral("select max (dt) as dt  from PRODUTO O\nwhere dt is not null"));
    latest.execute();
    // No row or a null maximum falls back to 30 December 1899 at midnight, so the line is never
    // empty.
    QDateTime value = latest.eof() || latest.field(0).isNull() ? QDateTime() : latest.field(0).asDateTime();
    if (!value.isValid())
        value = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    return platform::os::Formats::formatDateTime(u"dd/mm/yyyy hh:nn:ss", value);
}

Status WriteVersionFiles(platform::db::Connection& db, platform::db::Transaction& sessao,
                         const core::ConvertDll& convertDll, const VersionRequest& request)
{
    // The line order is fixed, and each position keeps its line even when the value is empty or an
    // error text.
    const QStringList versions = {
        GetFileVersionDotted(programFile(ProgramFiles::Tessora)),
        GetFileVersionDotted(programFile(ProgramFiles::Vandrel)),
        GetFileVersionDotted(programFile(ProgramFiles::ConvertLibrary)),
        ReadConfJsonVersion(Paths::resolve(u"CONF.json")),
        ReadSchemaVersion(Paths::resolve(u"db.XML")),
        GetFileVersionDotted(programFile(ProgramFiles::Sorvanel)),
    };
    if (Status saved = LineFile::write(Paths::resolve(u"ControleVersao.ini"), versions); !saved)
        return saved;

    QString kind = request.kind;
    // A "TUDO" request with an empty `PRODUTO` table is sent as "FULL".
    if (kind == u"TUDO" && IsProductTableEmpty(db, sessao))
        kind = QStringLiteral("FULL");
    const QStringList request7 = {
        QString::number(request.programa),
        dotted(platform::os::ProgramVersion::own()),
        convertDll.versao().value_or(QString()),
        promoArchiveDate(),
        kind,
        request.returnDate,
        GetLatestProductDate(db, sessao),
    };
    return LineFile::write(Paths::resolve(u"versaotessora.ini"), request7);
}

Status WriteDtCargaUsu()
{
    QString line;
    const QString source = Paths::resolve(u"receber\\tudo\\paramusu.ini");
    if (QFileInfo(source).isFile()) {
        auto lines = LineFile::read(source);
        if (!lines)
            return Status::failure(lines.error());
        // The last line containing "XX" wins, trimmed. With no such line or no file, just "XX" is
        // written.
        for (const QString& l : lines.value()) {
            if (l.contains(u"XX"))
                line = l.trimmed();
        }
    }
    if (line.isEmpty())
        line = QStringLiteral("XX");
    return LineFile::write(Paths::resolve(u"DtCargaUsu.ini"), {line});
}

} // namespace exchange
