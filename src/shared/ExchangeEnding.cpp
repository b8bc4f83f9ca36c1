/*
 * Records how a data exchange ended, as KEY=value lines in a fixed file resolved through Paths.
 * write stores the kind by name, along with the user code, the file, the confirmed and unconfirmed
 * file lists and a detail text. readFile parses these lines back, and read falls back to the
 * process exit code when the file gives no known kind. orders tells from the lists whether the
 * order package went out, and failed and cause turn a failing kind into a message for the user,
 * with lines separated by CR. After clear, only the exit code can decide the kind.
 */
#include "shared/ExchangeEnding.h"

#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"
#include "platform/os/QuotedPart.h"
#include "platform/os/SystemTexts.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace shared {

using platform::os::LineFile;
using platform::os::Paths;
using platform::os::quotedPart;
using platform::os::Status;
using platform::os::SystemTexts;

namespace {

using Kind = ExchangeEnding::Kind;

// A single table serves nameOf, kindOfExitCode and readFile. The names are the values of FIM, and
// the enumerators' integer values are the exit codes matched.
constexpr std::array<std::pair<Kind, const char*>, 13> KindNames{{
    {Kind::Completed, "CONCLUIDA"},
    {Kind::UploadNotConfirmed, "ENVIO_NAO_CONFIRMADO"},
    {Kind::NoServer, "SEM_SERVIDOR"},
    {Kind::CertificateRefused, "CERTIFICADO_RECUSADO"},
    {Kind::TlsVersionRefused, "VERSAO_TLS_RECUSADA"},
    {Kind::LoginRefused, "USUARIO_RECUSADO"},
    {Kind::DiskFull, "DISCO_CHEIO"},
    {Kind::LocalWriteFailed, "GRAVACAO_FALHOU"},
    {Kind::ConnectionLost, "CONEXAO_CAIU"},
    {Kind::ServerFault, "RESPOSTA_INVALIDA"},
    {Kind::SetupFailed, "CONFIGURACAO_INVALIDA"},
    {Kind::Closed, "FECHADO_ANTES_DE_CONECTAR"},
    {Kind::Unknown, "DESCONHECIDO"},
}};

// Replacing CR and LF keeps a value on its own line, so it cannot start another key. simplified
// also collapses runs of blanks.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text.simplified();
}

// Empty parts are skipped: "a||b|" gives a and b, and an empty value gives an empty list.
QStringList names(const QString& value)
{
    return value.isEmpty() ? QStringList() : value.split(u'|', Qt::SkipEmptyParts);
}

// Compares whole names without regard to case, so a name that carries a folder does not match.
bool holdsPackage(const QStringList& files)
{
    for (const QString& name : files) {
        if (name.compare(QLatin1String("PEDIDO.ZIP"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString ExchangeEnding::path()
{
    return Paths::resolve(u"vandrel.fim");
}

void ExchangeEnding::clear()
{
    QFile::remove(path());
}

QString ExchangeEnding::nameOf(Kind kind)
{
    for (const auto& [k, name] : KindNames) {
        if (k == kind)
            return QString::fromLatin1(name);
    }
    // Reached only by a kind that is not in the table.
    return QStringLiteral("DESCONHECIDO");
}

ExchangeEnding::Kind ExchangeEnding::kindOfExitCode(int exitCode)
{
    for (const auto& [k, name] : KindNames) {
        // Unknown is skipped, so its own number never comes from an exit code; any code not in the
        // table gives Unknown.
        if (k != Kind::Unknown && int(k) == exitCode)
            return k;
    }
    return Kind::Unknown;
}

Status ExchangeEnding::write() const
{
    // The keys are always written in the same order. The lists are joined with "|", which names
    // splits back on reading.
    return LineFile::write(path(), {QStringLiteral("FIM=") + nameOf(kind), QStringLiteral("USUARIO=") + oneLine(userCode),
                                    QStringLiteral("ARQUIVO=") + oneLine(file),
                                    QStringLiteral("CONFIRMADOS=") + confirmed.join(u'|'),
                                    QStringLiteral("NAOCONFIRMADOS=") + unconfirmed.join(u'|'),
                                    QStringLiteral("DETALHE=") + oneLine(detail)});
}

ExchangeEnding ExchangeEnding::readFile()
{
    ExchangeEnding ending;
    // A missing file, or one that cannot be read, gives a default-constructed ending.
    if (!QFileInfo(path()).isFile())
        return ending;
    const auto lines = LineFile::read(path());
    if (!lines)
        return ending;
    for (const QString& line : lines.value()) {
        // The line is split at the first "=", so a value may itself contain "=". Unknown keys are
        // ignored, and a repeated key keeps its last value.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString name = line.left(equals);
        const QString value = line.mid(equals + 1);
        if (name == u"FIM") {
            for (const auto& [k, known] : KindNames) {
                // A FIM value that is not in the table leaves the kind as it was.
                if (value == QLatin1String(known))
                    ending.kind = k;
            }
        } else if (name == u"USUARIO") {
            ending.userCode = value;
        } else if (name == u"ARQUIVO") {
            ending.file = value;
        } else if (name == u"CONFIRMADOS") {
            ending.confirmed = names(value);
        } else if (name == u"NAOCONFIRMADOS") {
            ending.unconfirmed = names(value);
        } else if (name == u"DETALHE") {
            ending.detail = value;
        }
    }
    return ending;
}

ExchangeEnding ExchangeEnding::read(int exitCode)
{
    ExchangeEnding ending = readFile();
    // The file's kind takes precedence. With no file and an exit code equal to
    // int(Kind::DiskFull), the result is DiskFull.
    if (ending.kind == Kind::Unknown)
        ending.kind = kindOfExitCode(exitCode);
    return ending;
}

ExchangeEnding::Orders ExchangeEnding::orders() const
{
    // Unconfirmed is checked first, so a package listed in both lists counts as not confirmed.
    if (holdsPackage(unconfirmed))
        return Orders::NotConfirmed;
    if (holdsPackage(confirmed))
        return Orders::Confirmed;
    return Orders::NoneSent;
}

bool ExchangeEnding::failed() const
{
    // Completed, UploadNotConfirmed, Closed and Unknown are not failures, so cause returns an
    // empty text for them.
    return kind != Kind::Completed && kind != Kind::UploadNotConfirmed && kind != Kind::Closed && kind != Kind::Unknown;
}

QString ExchangeEnding::cause() const
{
    if (!failed())
        return {};
    const QString sentence = SystemTexts::sentenceFor(detail);
    // The sentence derived from the detail replaces the generic advice; the fallback is used only
    // when no sentence comes back.
    const auto orElse = [&sentence](const char* fallback) { return sentence.isEmpty() ? QString::fromUtf8(fallback) : sentence; };
    // Where the write failed: the file, or only the folder when the ending came by the exit
    // status alone.
    const QString where = file.isEmpty() ? QStringLiteral("na pasta receber") : quotedPart(file) + QStringLiteral(", na pasta receber");
    QString text;
    switch (kind) {
    case Kind::NoServer:
        text = QStringLiteral("Não foi possível conectar ao servidor da distribuidora.\r")
            + orElse("Verifique a conexão com a internet e tente de novo; se continuar, avise o suporte.");
        break;
    case Kind::CertificateRefused:
        text = QStringLiteral("A conexão com o servidor foi recusada porque o certificado de segurança dele não pôde ser "
                              "confirmado; nada foi enviado nem recebido.\r")
            + orElse("Avise o suporte.");
        break;
    case Kind::TlsVersionRefused:
        text = QStringLiteral("A conexão com o servidor foi recusada porque ele só aceita uma versão antiga do protocolo de "
                              "segurança (TLS); nada foi enviado nem recebido.\r")
            + QStringLiteral("Avise o suporte: o servidor precisa ser atualizado.");
        break;
    case Kind::LoginRefused:
        // LoginRefused and SetupFailed return at once, so the detail is not appended at the end
        // for them; SetupFailed shows the detail as its second line instead.
        return QStringLiteral("O servidor da distribuidora recusou o código de usuário \"%1\"; nada foi enviado nem recebido.\r"
                              "Confira com a distribuidora se o código está certo e liberado. Se o código mudou, peça ao "
                              "suporte que o corrija nesta instalação.")
            .arg(quotedPart(userCode));
    case Kind::DiskFull:
        text = QStringLiteral("Não há mais espaço no disco para gravar o que a distribuidora enviou (%1); "
                              "o arquivo incompleto foi descartado.\rLibere espaço no disco e conecte de novo.")
                   .arg(where);
        break;
    case Kind::LocalWriteFailed:
        text = QStringLiteral("Não foi possível gravar o que a distribuidora enviou (%1).\r").arg(where)
            + orElse("Verifique o disco e a pasta do programa; se continuar, avise o suporte.");
        break;
    case Kind::ConnectionLost:
        text = file.isEmpty()
            ? QStringLiteral("A conexão com o servidor caiu no meio da troca de dados.\r"
                             "Conecte de novo; se continuar, avise o suporte.")
            : QStringLiteral("A conexão com o servidor caiu enquanto %1 era recebido; o arquivo incompleto foi descartado.\r"
                             "Conecte de novo para receber tudo; se continuar, avise o suporte.")
                  .arg(quotedPart(file));
        break;
    case Kind::ServerFault:
        text = QStringLiteral("O servidor da distribuidora respondeu de forma inesperada e a troca de dados foi interrompida.\r"
                              "Tente de novo em alguns minutos; se continuar, avise o suporte.");
        break;
    case Kind::SetupFailed:
        return QStringLiteral("A troca de dados não foi feita.\r")
            + (detail.isEmpty() ? QStringLiteral("O Vandrel não conseguiu preparar a conexão (a mensagem dele diz por quê); "
                                                 "se continuar, avise o suporte.")
                                : detail);
    default:
        return {};
    }
    // The system's or the server's own words, for whoever helps.
    if (!detail.isEmpty())
        text += QStringLiteral("\r(") + quotedPart(detail) + u')';
    return text;
}

} // namespace shared
