/*
 * Prepares the program folder and the connection settings before an exchange may start. run works
 * through its steps in a fixed order: package mode, the stale load package, ped.ok, version
 * numbers, the layout request, folders and versaodisc.ini. It ends in applyEndpoint, which settles
 * tessora.ini and fills host, port, TLS options, time limits and user code into the
 * CommClientState. The first step that fails returns its Status, and no later step runs. The free
 * functions read the small text files those steps need.
 */
#include "commclient/CommClientStartup.h"

#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"
#include "platform/os/ProgramVersion.h"
#include "platform/os/Settings.h"
#include "shared/ServerEndpoint.h"
#include "shared/UserCode.h"

#include <QFile>
#include <QFileInfo>

namespace commclient {

using platform::os::LineFile;
using platform::os::Paths;
using platform::os::Status;

namespace {

int digitOrZero(const QString& text, qsizetype at)
{
    // An index outside the text gives 0, as for a text that ends in "ZIP". Any character that is
    // not an ASCII digit also gives 0, while "7" gives 7.
    if (at < 0 || at >= text.size())
        return 0;
    const QChar c = text.at(at);
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
}

// Reads the file as Latin-1. A file that cannot be opened gives an empty text, which the
// package-mode readers treat as holding no "ZIP".
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

// Only a failing setting writes status, so the caller's Status otherwise stays a success. When
// both the certificate file and the TLS version fail, the version's message is kept, because it is
// assigned last.
platform::net::TlsOptions tlsOptionsFromSettings(Status& status)
{
    platform::os::Settings settings;
    platform::net::TlsOptions options;
    const QString ca = settings.text(QStringLiteral("net/caFile")).trimmed();
    if (!ca.isEmpty()) {
        // A path starting with '/' is used as given; any other path is resolved against the
        // program folder by Paths::resolve.
        options.caFile = ca.startsWith(u'/') ? ca : Paths::resolve(ca);
        // Without its trusted roots no server can be trusted: no attempt could ever succeed.
        if (const QFileInfo file(options.caFile); !file.isFile() || !file.isReadable())
            status = Status::failure(QStringLiteral("Arquivo de certificados do servidor não encontrado: %1 (settings.conf, caFile). "
                                                    "A conexão não será feita.")
                                         .arg(ca));
    }
    const QString minimum = settings.text(QStringLiteral("net/minTlsVersion")).trimmed();
    if (!minimum.isEmpty()) {
        if (const auto version = platform::net::parseTlsVersion(minimum))
            options.minimumVersion = *version;
        else
            status = Status::failure(QStringLiteral("Versão mínima de TLS inválida em settings.conf: %1").arg(minimum));
    }
    // Defaults to 30000 ms and is held between 1 ms and 600000 ms: a setting of 0 becomes 1, and
    // 900000 becomes 600000.
    options.connectTimeoutMs = int(std::clamp<qint64>(settings.integer(QStringLiteral("net/connectTimeoutMs"), 30000), 1, 600000));
    return options;
}

} // namespace

int packageModeFromDiagnostico(const QString& text, int current)
{
    const qsizetype at = text.indexOf(QLatin1String("ZIP"));
    // For "ZIP=0" the match is at index 0, and index 4 holds "0", so the mode is 0.
    return at < 0 ? current : digitOrZero(text, at + 4);
}

int packageModeFromParamUsu(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1String("ZIP="));
    // Unlike the Diagnostico rule, a missing "ZIP=" means 1 rather than the current mode, so a
    // paramusu.ini that exists decides the mode outright.
    return at < 0 ? 1 : digitOrZero(text, at + 4);
}

std::array<int, 6> ReadVersionControl()
{
    std::array<int, 6> versions{};
    const auto lines = LineFile::read(Paths::resolve(u"ControleVersao.ini"));
    if (!lines || lines->size() < 6)
        return {};
    // Only the first six lines are read. "1.2.3" becomes "123" and then 123, and any bad line
    // returns all zeros, never a partial set.
    for (int i = 0; i < 6; ++i) {
        QString digits = lines->at(i);
        digits.remove(u'.');
        bool ok = false;
        versions[size_t(i)] = digits.trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    return versions;
}

QString userCodeFromArguments(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("-c"));
    if (at < 0 || at + 1 >= arguments.size())
        return {};
    const QString value = arguments.at(at + 1).trimmed();
    // A flag right after "-c" means the value was left out: "-c -pw x" gives an empty code rather
    // than "-pw".
    return value == u"-pw" || value == u"-cg" ? QString() : value;
}

QString userCode(const QStringList& tessoraIni, const QStringList& arguments)
{
    // value(2) is the third line, or empty when the file is shorter. Whitespace alone counts as
    // blank.
    const QString own = tessoraIni.value(2).trimmed();
    return own.isEmpty() ? userCodeFromArguments(arguments) : own;
}

CommClientStartup::CommClientStartup(QStringList arguments) : m_arguments(std::move(arguments)) {}

Status CommClientStartup::run(CommClientState& state)
{
    // Reset to 1 on each run. A paramusu.ini, read later, overrides what Diagnostico.txt set.
    state.PackageMode = 1;
    if (const QString diagnostico = Paths::resolve(u"Diagnostico.txt"); QFile::exists(diagnostico))
        state.PackageMode = packageModeFromDiagnostico(readText(diagnostico), state.PackageMode);

    if (const QString stale = Paths::resolve(u"receber\\pedido\\cargaJSON._zip"); QFile::exists(stale) && !QFile::remove(stale))
        return Status::failure(QStringLiteral("Não foi possível apagar %1").arg(stale));

    if (const QString paramUsu = Paths::resolve(u"receber\\tudo\\paramusu.ini"); QFile::exists(paramUsu))
        state.PackageMode = packageModeFromParamUsu(readText(paramUsu));

    // Opening with WriteOnly leaves an empty ped.ok. It marks that TESSPED.PED holds orders, which
    // BuildPackageUploads later packs into PEDIDO.ZIP.
    if (Paths::exists(u"Enviar\\TESSPED.PED")) {
        QFile marker(Paths::resolve(u"Enviar\\ped.ok"));
        if (!marker.open(QIODevice::WriteOnly))
            return Status::failure(QStringLiteral("Não foi possível gravar %1: %2").arg(marker.fileName(), marker.errorString()));
    }

    state.versions = ReadVersionControl();

    const QString layout = Paths::resolve(u"CurrentLayout.txt");
    const QString requestFile = Paths::resolve(u"versaotessora.ini");
    if (QFile::exists(layout) && QFile::exists(requestFile)) {
        const auto layoutLines = LineFile::read(layout);
        auto requestLines = LineFile::read(requestFile);
        // When both reads fail, the layout file's error is the one reported.
        if (!layoutLines || !requestLines)
            return Status::failure(layoutLines ? requestLines.error() : layoutLines.error());
        // The first line of CurrentLayout.txt replaces the first line of versaotessora.ini.
        // CurrentLayout.txt is deleted only after the save, so a failed save leaves it to be
        // applied on the next start.
        QStringList lines = requestLines.value();
        if (lines.isEmpty())
            lines << QString();
        lines[0] = layoutLines->value(0);
        if (Status saved = LineFile::write(requestFile, lines); !saved)
            return saved;
        if (!QFile::remove(layout))
            return Status::failure(QStringLiteral("Não foi possível apagar %1").arg(layout));
    }

    for (const QStringView folder : {u"enviar", u"receber", u"receber\\tudo", u"receber\\pedido"}) {
        if (auto made = Paths::makeFolder(folder); !made)
            return Status::failure(made.error());
    }

    if (Status written = LineFile::write(Paths::resolve(u"versaodisc.ini"), {platform::os::ProgramVersion::own()}); !written)
        return written;

    return applyEndpoint(state);
}

Status CommClientStartup::applyEndpoint(CommClientState& state)
{
    const QString iniPath = Paths::resolve(u"tessora.ini");
    if (!QFile::exists(iniPath)) {
        if (Status written = LineFile::write(iniPath, {QStringLiteral("3000"), QStringLiteral("127.0.0.1"), QStringLiteral("1")}); !written)
            return written;
    }
    auto read = LineFile::read(iniPath);
    if (!read)
        return Status::failure(read.error());
    QStringList ini = read.value();
    const QString received = Paths::resolve(u"receber\\tudo\\conexao.ini");
    if (QFile::exists(received)) {
        const auto conexao = LineFile::read(received);
        if (!conexao)
            return Status::failure(conexao.error());
        // A received endpoint that could not be used would leave tessora.ini unusable for every
        // exchange after this one: it is dropped and the one in use stays.
        if (shared::serverEndpointProblem(conexao->value(0), conexao->value(1), QStringLiteral("conexao.ini")).isEmpty()) {
            // A shorter file is padded to three lines. Only the port and address lines are
            // replaced, so the user code line stays.
            while (ini.size() < 3)
                ini << QString();
            ini[0] = conexao->at(0);
            ini[1] = conexao->at(1);
            if (Status saved = LineFile::write(iniPath, ini); !saved)
                return saved;
        } else {
            qWarning("Vandrel: the received conexao.ini names no usable port and address; the endpoint in use stays");
        }
        // The received file is deleted whether it was applied or dropped, so it is only ever
        // considered once.
        if (!QFile::remove(received))
            return Status::failure(QStringLiteral("Não foi possível apagar %1").arg(received));
    }
    // The endpoint is checked as finally held, so a bad port in tessora.ini itself stops the start
    // here.
    if (const QString problem = shared::serverEndpointProblem(ini.value(0), ini.value(1), QStringLiteral("tessora.ini"));
        !problem.isEmpty())
        return Status::failure(problem + QStringLiteral(" A conexão não será feita."));
    state.host = ini.at(1).trimmed();
    // Dereferenced only after the check above found no problem with this same port text.
    state.port = *shared::serverPort(ini.at(0));

    Status settings;
    state.tls = tlsOptionsFromSettings(settings);
    if (!settings)
        return settings;
    // The read timeout defaults to 999999 ms and the wait notice to 30000 ms. Both are held
    // between 1 ms and 86400000 ms (24 hours).
    state.readTimeoutMs = int(std::clamp<qint64>(platform::os::Settings().integer(QStringLiteral("net/readTimeoutMs"), 999999), 1, 24 * 3600 * 1000));
    state.waitNoticeMs = int(std::clamp<qint64>(platform::os::Settings().integer(QStringLiteral("net/waitNoticeMs"), 30000), 1, 24 * 3600 * 1000));

    // Checked last: an invalid user code stops the start even when the endpoint is usable.
    state.UserCode = userCode(ini, m_arguments);
    if (const QString problem = shared::userCodeProblem(state.UserCode); !problem.isEmpty())
        return Status::failure(problem + QStringLiteral(" A conexão não será feita."));
    return {};
}

} // namespace commclient
