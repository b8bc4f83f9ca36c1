/*
 * Runs one exchange with the server over a line client and records how it ended in
 * `m_state.ending`. connectAndRun drives the order: connect, read the greeting's session number,
 * logIn, DownloadFiles for the requested kind, then packAndUpload, whose UploadFiles asks for
 * "PEDIDO" through DownloadFiles, and finally QuitSession. Names uploaded but not yet acknowledged
 * sit in `m_unconfirmed`. The count line of the next download confirms and deletes them; if the
 * session quits first, they are reported as unconfirmed. QuitSession runs at most once, guarded by
 * `m_quit`. Received files are written under a ".part" name and renamed into place only when
 * whole.
 */
#include "commclient/SyncLineProtocol.h"

#include "commclient/ExchangeFiles.h"
#include "platform/os/CodePage.h"
#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/os/StepHold.h"
#include "shared/LoadMark.h"
#include "platform/os/QuotedPart.h"
#include "platform/os/SystemTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace commclient {

using platform::os::CodePage;
using platform::os::LineFile;
using platform::os::Paths;
using platform::os::quotedPart;
using platform::os::Status;
using platform::os::SystemTexts;
using Ending = shared::ExchangeEnding;

namespace {

// Bytes read from a file and written to the connection per write while uploading; the last block
// of a file is shorter.
constexpr qint64 uploadBlock = 20480;
// Largest file count the server may announce; parseCount refuses any count above it.
constexpr int maxFileCount = 100000;

// Returns the first line of a file under the program folder, or an empty string when it cannot be
// read or has no lines.
QString firstLine(QStringView path)
{
    const auto lines = LineFile::read(Paths::resolve(path));
    return lines ? lines->value(0) : QString();
}

// The kinds that are stored in receber\tudo and tracked by a load mark.
bool isLoadKind(const QString& kind)
{
    return kind == u"TUDO" || kind == u"PARC" || kind == u"FULL";
}

// Accepts only 1 to 6 ASCII digits once surrounding whitespace is trimmed, with no sign. For
// example " 12 " gives 12, while "-1", "1234567" and "200000" (over maxFileCount) give nothing.
std::optional<int> parseCount(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.size() > 6)
        return std::nullopt;
    for (const char c : t) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    const int n = t.toInt();
    return n <= maxFileCount ? std::optional<int>(n) : std::nullopt;
}

} // namespace

// Without DtCargaUsu.ini the marker is "_DTCGUSU" alone. Otherwise it is the file's first line
// with only its first "XX" replaced, e.g. "ABXXCD" becomes "AB_DTCGUSUCD".
QString dateMarker()
{
    if (!Paths::exists(u"DtCargaUsu.ini"))
        return QStringLiteral("_DTCGUSU");
    QString line = firstLine(u"DtCargaUsu.ini");
    if (const qsizetype at = line.indexOf(QLatin1String("XX")); at >= 0)
        line.replace(at, 2, QStringLiteral("_DTCGUSU"));
    return line;
}

// The request kind is the fifth line of versaotessora.ini, trimmed, and TUDO when the file is
// absent or unreadable. A file of fewer than five lines gives an empty kind, which storageFolder
// refuses.
QString requestKind()
{
    if (!Paths::exists(u"versaotessora.ini"))
        return QStringLiteral("TUDO");
    const auto lines = LineFile::read(Paths::resolve(u"versaotessora.ini"));
    return lines ? lines->value(4).trimmed() : QStringLiteral("TUDO");
}

// The user code is padded with spaces to at least 8 characters, never cut, and the version is
// zero-padded to 8 digits. Marker "_DTCGUSU", user "AB" and version 42 give "USUARIO_N__DTCGUSU_AB
// -v00000042".
QString plainLoginLine(const QString& marker, const QString& userCode, int version)
{
    return QStringLiteral("USUARIO_N_") + marker + QLatin1Char('_') + userCode.leftJustified(8, u' ')
        + QStringLiteral("-v") + QStringLiteral("%1").arg(version, 8, 10, QLatin1Char('0'));
}

// The date is the marker minus its first "_DTCGUSU"; a blank one is sent as "NULL". ordered_json
// keeps the keys in insertion order, so the line reads
// {"CMDJ":[{"USU":..,"DTC":..,"VSSC":"42","JDSC":..}]}, with the version as a string.
QByteArray jsonLoginLine(const QString& userCode, const QString& marker, int version, const QString& splitCode)
{
    QString date = marker;
    if (const qsizetype at = date.indexOf(QLatin1String("_DTCGUSU")); at >= 0)
        date.remove(at, 8);
    if (date.trimmed().isEmpty())
        date = QStringLiteral("NULL");
    nlohmann::ordered_json member;
    member["USU"] = userCode.toStdString();
    member["DTC"] = date.toStdString();
    member["VSSC"] = std::to_string(version);
    member["JDSC"] = splitCode.toStdString();
    nlohmann::ordered_json line;
    line["CMDJ"] = nlohmann::ordered_json::array({member});
    // Escaped to ASCII: the line travels in the system's single-byte code page.
    return QByteArray::fromStdString(line.dump(-1, ' ', true));
}

// Chooses between DiskFull and LocalWriteFailed. Disk full is decided either from the message
// text, in English or translated, or from the folder's volume reporting under 64 KiB free. A
// negative or invalid reading of free space is ignored.
Ending::Kind localFailureKind(const QString& folder, const QString& detail)
{
    // The system's words, or Qt's translation of them that the window's language installed.
    const char* const noSpace = "No space left on device";
    if (detail.contains(QLatin1String(noSpace), Qt::CaseInsensitive)
        || detail.contains(QCoreApplication::translate("QIODevice", noSpace), Qt::CaseInsensitive))
        return Ending::Kind::DiskFull;
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < 64 * 1024)
        return Ending::Kind::DiskFull;
    return Ending::Kind::LocalWriteFailed;
}

// Unlike parseCount nothing is trimmed: the line must be 1 to 12 digits exactly, which always fits
// in a qint64.
std::optional<qint64> parseSizeLine(const QByteArray& line)
{
    if (line.isEmpty() || line.size() > 12)
        return std::nullopt;
    for (const char c : line) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    // A file of the limit's size or more is refused before anything is waited for.
    const qint64 size = line.toLongLong();
    return size < maxDownloadSize ? std::optional<qint64>(size) : std::nullopt;
}

// The idle hook runs while the client waits for data. Its result, keepWaiting, lets the user's
// closing stop a wait.
SyncLineProtocol::SyncLineProtocol(CommClientState& state, SessionView& view) : m_state(state), m_view(view)
{
    m_client.setIdleHook([this] {
        // A wait that goes on with the bar standing still is told once, with how long it may last.
        const qint64 waited = m_client.waitingMs();
        // A smaller wait than the one last recorded means a new wait began, so the notice may be
        // told again. With waitNoticeMs 10000, the line appears at 10 s, the record follows to 12
        // s, and a new wait at 1 s resets it.
        if (waited < m_waitTold)
            m_waitTold = 0;
        if (m_waitTold == 0 && waited >= m_state.waitNoticeMs) {
            m_waitTold = waited;
            m_view.addLine(QStringLiteral("->Aguardando o servidor: sem resposta há %1 s (a conexão espera até %2 s)")
                               .arg(waited / 1000).arg(m_state.readTimeoutMs / 1000));
        } else if (m_waitTold > 0) {
            m_waitTold = waited;
        }
        return m_view.keepWaiting();
    });
}

// Outgoing text goes in the system's single-byte code page, the same one used to decode replies.
QByteArray SyncLineProtocol::encode(const QString& text) const { return CodePage::encode(text); }

// Returns Retry after scheduling another attempt when the connection fails, Stopped when the
// greeting was bad and the user keeps waiting, and Finished otherwise. The scope guard clears
// m_busy on every return.
SyncLineProtocol::Outcome SyncLineProtocol::connectAndRun()
{
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    m_client.setReadTimeout(m_state.readTimeoutMs);
    const Status connected = m_client.connect(m_state.host, m_state.port, m_state.tls);
    if (!connected && m_view.closing()) {
        // Given up while an attempt was under way: the ending stays the last attempt's.
        m_view.closeWindow();
        return Outcome::Finished;
    }
    // A failed connection counts the attempt and records an ending that depends on why it failed.
    // If the user still waits, another attempt is scheduled.
    if (!connected) {
        ++m_state.retryCount;
        m_view.setLight(Light::Yellow);
        m_view.setStatus(QStringLiteral("Servidor Ocupado. %1 Tentativa(s)").arg(m_state.retryCount));
        using Fault = platform::net::LineClient::ConnectFault;
        const Fault fault = m_client.connectFault();
        m_state.ending.kind = fault == Fault::Certificate       ? Ending::Kind::CertificateRefused
                            : fault == Fault::ProtocolVersion ? Ending::Kind::TlsVersionRefused
                                                              : Ending::Kind::NoServer;
        m_state.ending.detail = connected.error();
        // Told once for as long as the attempts fail the same way; the status counts them.
        const QString told = QStringLiteral("->Falha na conexão: ") + SystemTexts::explainedInline(connected.error());
        // The same failure text is not added again, so repeated identical failures show one line.
        if (told != m_lastConnectFailure) {
            m_lastConnectFailure = told;
            m_view.addLine(told);
        }
        platform::os::StepHold::at(u"session: connect failed");
        if (!m_view.keepWaiting()) {
            m_view.closeWindow();
            return Outcome::Finished;
        }
        m_view.scheduleRetry();
        return Outcome::Retry;
    }
    m_view.setLight(Light::Lime);
    m_view.setStatus(QStringLiteral("Conectado"));
    // Until a step fails, the exchange goes to its end.
    m_state.ending = Ending();
    m_state.ending.kind = Ending::Kind::Completed;

    // The greeting must be an integer, kept as the session number that QuitSession sends back with
    // QUIT.
    const auto greeting = m_client.readLine();
    bool number = false;
    if (greeting) {
        m_view.addLine(quotedPart(CodePage::decode(*greeting)));
        m_state.SessionNumber = greeting->trimmed().toInt(&number);
    } else {
        // Connected, and then nothing: the user sees why the light went red.
        m_view.addLine(QStringLiteral("->O servidor não respondeu após a conexão (%1)").arg(greeting.error()));
    }
    // Reached both when the read failed and when the greeting was not a number.
    if (!number) {
        endWith(Ending::Kind::ServerFault, greeting ? QStringLiteral("saudação inválida: ") + quotedPart(CodePage::decode(*greeting))
                                                    : QStringLiteral("o servidor não respondeu após a conexão (%1)").arg(greeting.error()));
        m_client.disconnect();
        m_view.setLight(Light::Red);
        m_view.setStatus(QStringLiteral("Desconectado"));
        if (!m_view.keepWaiting()) {
            m_view.closeWindow();
            return Outcome::Finished;
        }
        return Outcome::Stopped;
    }
    platform::os::pause(500);

    // After a failed download nothing more happens: the outgoing files stay as they are for the
    // next exchange. A refused login still packs them, as the session always did: they wait in
    // enviar as packages, which the next exchange sends.
    if (logIn()) {
        // A non-load download quits the session itself, so m_quit stops the upload from running
        // after it.
        if (downloadRequestedKind() && !m_quit)
            packAndUpload();
    } else if (m_loginRefused) {
        packUploads();
    }
    if (!m_quit)
        QuitSession();
    return Outcome::Finished;
}

// Downloads the kind named in versaotessora.ini, asking for the JSON format.
bool SyncLineProtocol::downloadRequestedKind()
{
    return DownloadFiles(requestKind(), QStringLiteral("JSON"));
}

// Package mode 0 or below builds ZIP archives, any higher mode builds packages. A packing failure
// is only shown, and whatever archives exist are still sent.
void SyncLineProtocol::packUploads()
{
    const Status packed = m_state.PackageMode <= 0 ? BuildZipUploads() : BuildPackageUploads();
    if (!packed)
        m_view.addLine(QStringLiteral("->Erro compactando: ") + packed.error());
    // Orders that did not fit in this upload (an earlier package goes first) wait in enviar.
    for (const QStringView name : {u"TESSPED.PED", u"PEDIDO.XML"}) {
        // A non-empty result means an order file is still in enviar, so it was not packed this
        // time; the note is shown once.
        if (!Paths::findEntry(Paths::resolve(u"enviar"), name.toString()).isEmpty()) {
            m_view.addLine(QStringLiteral("->Pedidos novos aguardam a próxima conexão (um envio anterior vai primeiro)"));
            break;
        }
    }
}

// Packs, then uploads. UploadFiles goes on to ask for the PEDIDO answer.
void SyncLineProtocol::packAndUpload()
{
    packUploads();
    platform::os::StepHold::at(u"session: upload");
    UploadFiles();
}

// With SeparaCarga.sc present, a JSON line carries versions[1] and the file's first line.
// Otherwise the plain line carries 150 in package mode 0 or below, and versions[1] above it. Any
// failure quits the session and returns false; only the server's refusal sets m_loginRefused,
// which lets connectAndRun still pack.
bool SyncLineProtocol::logIn()
{
    const int version = m_state.versions[1];
    QByteArray line;
    if (Paths::exists(u"SeparaCarga.sc"))
        line = jsonLoginLine(m_state.UserCode, dateMarker(), version, firstLine(u"SeparaCarga.sc"));
    else
        line = encode(plainLoginLine(dateMarker(), m_state.UserCode, m_state.PackageMode <= 0 ? 150 : version));
    // Set before any step can fail, so every ending names the user.
    m_state.ending.userCode = m_state.UserCode;
    const auto fail = [this] {
        m_view.setLight(Light::Red);
        QuitSession();
        return false;
    };
    if (Status sent = m_client.writeLine(line); !sent) {
        endWith(Ending::Kind::ConnectionLost, sent.error());
        return fail();
    }
    const auto reply = m_client.readLine();
    if (!reply) {
        endWith(Ending::Kind::ConnectionLost, reply.error());
        return fail();
    }
    m_view.addLine(quotedPart(CodePage::decode(*reply)));
    m_view.addLine(QStringLiteral("Aguarde preparação de arquivos"));
    // Only this exact reply, after trimming, is a refusal; any other reply counts as a successful
    // login.
    if (reply->trimmed() == "NAO AUTENTICADO") {
        m_loginRefused = true;
        endWith(Ending::Kind::LoginRefused, QStringLiteral("NAO AUTENTICADO"));
        return fail();
    }
    return true;
}

// The user's closing turns any kind into Closed. Detail and file are always replaced, so an empty
// file clears an earlier one. Carriage returns become spaces so the cause shows as one line.
void SyncLineProtocol::endWith(Ending::Kind kind, const QString& detail, const QString& file)
{
    // Cut short by the user's closing: nothing failed.
    if (m_view.closing())
        kind = Ending::Kind::Closed;
    m_state.ending.kind = kind;
    m_state.ending.detail = detail;
    m_state.ending.file = file;
    if (const QString cause = m_state.ending.cause(); !cause.isEmpty())
        m_view.addLine(QStringLiteral("->") + QString(cause).replace(u'\r', u' '));
}

// stored becomes true only after the rename. local tells the caller the failure was on this
// machine: opening, writing, flushing, beforePlacing or renaming. In every case the declared size
// is read from the connection, so the stream stays aligned for the next file.
Status SyncLineProtocol::receiveFile(const QString& folder, const QString& name, qint64 size, bool& stored, bool& local,
                                     const std::function<Status()>& beforePlacing)
{
    stored = false;
    local = false;
    // The bar moves in steps of a hundredth of the file, at most a few hundred kilobytes:
    // redrawing it for every block would cost more than the block.
    qint64 shown = -1;
    qint64 arrived = 0;
    const auto progress = [this, &shown, &arrived](qint64 done, qint64 total) {
        arrived = done;
        // The step is min(512 KiB, max(total/100, 1)). For 10,000,000 bytes that is every 100,000
        // bytes; for 100,000,000 it is capped at 524,288. The first call and the last are always
        // drawn.
        if (shown < 0 || done - shown >= std::min<qint64>(512 * 1024, std::max<qint64>(total / 100, 1)) || done == total) {
            shown = done;
            m_view.setProgress(done, total);
        }
    };
    // Names ending in ".part" are refused so a received file can never be another file's
    // temporary.
    if (!isBareName(name) || name.endsWith(QLatin1String(".part"), Qt::CaseInsensitive)) {
        m_view.addLine(QStringLiteral("->Nome de arquivo recusado - ") + quotedPart(name));
        // The refused file's bytes are read and thrown away, so the next marker is read in the
        // right place.
        const Status read = m_client.readBytes(size, [](QByteArrayView) { return Status(); }, progress);
        m_view.setProgress(0, 0);
        return read;
    }
    // The file takes its own name only once it is whole: a cut leaves the old file as it was.
    QFile part(folder + QLatin1Char('/') + name + QStringLiteral(".part"));
    local = true;
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Status::failure(QStringLiteral("%1: %2").arg(name + QStringLiteral(".part"), part.errorString()));
    // Removed whatever its state: on a full disk closing it fails to write what it buffered,
    // after which QFile would not remove it.
    auto removePart = qScopeGuard([&part] {
        part.close();
        ::unlink(QFile::encodeName(part.fileName()).constData());
    });
    bool written = true;
    const Status read = m_client.readBytes(size, [&part, &written](QByteArrayView block) {
        written = part.write(block.data(), block.size()) == block.size();
        return written ? Status() : Status::failure(part.errorString());
    }, progress);
    m_view.setProgress(0, 0);
    if (!read) {
        // A read fails either on the connection or because the write callback returned a failure;
        // written tells which, and so whether the cause is local.
        local = !written;
        return Status::failure(QStringLiteral("%1 de %2 parada em %3 de %4 bytes (%5)")
                                   .arg(written ? QStringLiteral("transferência") : QStringLiteral("gravação"), name)
                                   .arg(arrived).arg(size).arg(read.error()));
    }
    if (!part.flush())
        return Status::failure(QStringLiteral("gravação de %1 (%2)").arg(name, part.errorString()));
    part.close();
    // Runs once the file is whole and before it takes its name. For a load this marks the folder
    // as being placed. If it fails, the guard removes the part.
    if (beforePlacing) {
        if (Status ready = beforePlacing(); !ready)
            return ready;
    }
    // When findEntry returns an existing entry, that entry's name is the target and the entry is
    // replaced; otherwise the received name is used.
    const QString found = Paths::findEntry(folder, name);
    const QString target = folder + QLatin1Char('/') + (found.isEmpty() ? name : found);
    // The part sits in the same folder, so rename replaces the target in one step, and a cut never
    // leaves a half-written file under the real name.
    if (::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return Status::failure(QStringLiteral("%1 não gravado (%2)").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    local = false;
    removePart.dismiss();
    stored = true;
    return {};
}

// For example "ABC1" gives "receber\ABC1", while "../x", an empty kind or one over 32 characters
// gives nothing.
std::optional<QString> storageFolder(const QString& kind)
{
    if (isLoadKind(kind))
        return QStringLiteral("receber\\tudo");
    // Any other kind is stored in a folder of its own name under receber (PEDIDO in
    // receber\pedido); the name comes from a file and may only name such a folder.
    if (kind.isEmpty() || kind.size() > 32)
        return std::nullopt;
    for (const QChar c : kind) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return std::nullopt;
    }
    return QStringLiteral("receber\\") + kind;
}

// Sends "<user>|RECEBER<kind> <format>", waits for ARQUIVO, skips one line and reads the count.
// For each file it waits for ENVIANDO, skips one line, then reads the name and the size. Every
// failure quits the session and returns false. A non-load kind also quits after success.
bool SyncLineProtocol::DownloadFiles(const QString& kind, const QString& format)
{
    if (!m_client.isConnected())
        return false;
    const std::optional<QString> storage = storageFolder(kind);
    if (!storage) {
        const QString told = QStringLiteral("->Tipo de solicitação inválido: \"%1\"").arg(quotedPart(kind));
        m_view.addLine(told);
        endWith(Ending::Kind::SetupFailed, told.mid(2) + QStringLiteral(" (versaotessora.ini). Peça a troca de dados de novo pelo Tessora."));
        QuitSession();
        return false;
    }
    m_client.setReadTimeout(m_state.readTimeoutMs);
    // Every failure says what broke, and the ending what it means and what to do.
    const auto failed = [this](Ending::Kind ending, const QString& why, const QString& file = QString()) {
        m_view.addLine(QStringLiteral("->DESCONECTADO"));
        if (!why.isEmpty())
            m_view.addLine(QStringLiteral("->") + SystemTexts::explainedInline(why));
        endWith(ending, why, file);
        QuitSession();
        return false;
    };
    constexpr Ending::Kind lost = Ending::Kind::ConnectionLost;
    if (Status sent = m_client.writeLine(encode(m_state.UserCode + QStringLiteral("|RECEBER") + kind + QLatin1Char(' ') + format)); !sent)
        return failed(lost, sent.error());
    if (Status marker = m_client.waitFor("ARQUIVO"); !marker)
        return failed(lost, marker.error());
    // The line after the marker is discarded; if reading it failed, countLine carries that error.
    auto rest = m_client.readLine();
    auto countLine = rest ? m_client.readLine() : rest;
    if (!countLine)
        return failed(lost, countLine.error());
    const auto count = parseCount(*countLine);
    if (!count)
        return failed(Ending::Kind::ServerFault, QStringLiteral("número de arquivos inválido: ") + quotedPart(CodePage::decode(*countLine)));
    // The server answered after the upload: it has the files sent, which may go now.
    confirmUploads();
    m_view.addLine(QStringLiteral("->Aguarde preparação de arquivos..."));
    const auto folder = Paths::makeFolder(*storage);
    if (!folder)
        return failed(localFailureKind(Paths::resolve(u"receber"), folder.error()), folder.error());
    // A load's mark says "in progress" from the first file placed on, and names the data files only once
    // every file the server announced has arrived whole: a session cut half-way leaves a set the
    // import refuses.
    QStringList loadFiles;
    std::optional<shared::LoadPlacing> placing;
    // Only load kinds get a load mark; placing stays empty for others, and beforePlacing then does
    // nothing.
    if (isLoadKind(kind))
        placing.emplace(*folder, QStringLiteral("Vandrel: ") + kind);
    const auto beforePlacing = [&placing]() -> Status { return placing ? placing->begin() : Status(); };
    for (int i = 0; i < *count; ++i) {
        if (Status marker = m_client.waitFor("ENVIANDO"); !marker)
            return failed(lost, marker.error());
        rest = m_client.readLine();
        auto nameLine = rest ? m_client.readLine() : rest;
        if (!nameLine)
            return failed(lost, nameLine.error());
        const QString name = CodePage::decode(*nameLine);
        m_view.addLine(QStringLiteral("->Recebendo - ") + quotedPart(name));
        auto sizeLine = m_client.readLine();
        // One empty line before the size is tolerated.
        if (sizeLine && sizeLine->isEmpty())
            sizeLine = m_client.readLine();
        if (!sizeLine)
            return failed(lost, sizeLine.error(), name);
        const auto size = parseSizeLine(*sizeLine);
        if (!size)
            return failed(Ending::Kind::ServerFault, QStringLiteral("tamanho inválido para %1: %2 (o limite é de %3 bytes)")
                              .arg(quotedPart(name), quotedPart(CodePage::decode(*sizeLine))).arg(maxDownloadSize - 1));
        bool stored = false;
        bool local = false;
        if (Status received = receiveFile(*folder, name, *size, stored, local, beforePlacing); !received)
            return failed(local ? localFailureKind(*folder, received.error()) : lost, received.error(), name);
        if (stored)
            m_view.addLine(QStringLiteral("->Recebido - ") + quotedPart(name));
        if (stored) {
            // The name recorded is the one the file now has on disk.
            loadFiles << Paths::findEntry(*folder, name);
            platform::os::StepHold::at(QStringLiteral("download: received ") + name);
        }
    }
    // A failure to finish the mark is only shown; the download still counts as successful.
    if (placing) {
        if (const Status marked = placing->finish(loadFiles); !marked)
            m_view.addLine(QStringLiteral("->") + marked.error());
    }
    // After a load the session goes on with the upload; any other request ends it.
    if (!isLoadKind(kind)) {
        // After a non-load download with files, one more line from the server is read and shown;
        // if it is missing, nothing happens.
        if (*count > 0) {
            if (const auto last = m_client.readLine())
                m_view.addLine(quotedPart(CodePage::decode(*last)));
        }
        QuitSession();
    }
    return true;
}

// Sends "<user>|ENVIAR" and the file count. Then, for each .zip in enviar, it sends the name, the
// size and the raw bytes in blocks. With no files only the count 0 goes and the session quits;
// otherwise the PEDIDO request follows, and its count line confirms the upload.
bool SyncLineProtocol::UploadFiles()
{
    if (!m_client.isConnected())
        return false;
    const QString enviar = Paths::resolve(u"enviar");
    const QStringList names = Paths::list(enviar, u"*.zip");
    const auto failed = [this](const QString& why) {
        m_view.addLine(QStringLiteral("->Desconectado"));
        if (!why.isEmpty())
            m_view.addLine(QStringLiteral("->") + SystemTexts::explainedInline(why));
        endWith(Ending::Kind::ConnectionLost, why);
        QuitSession();
        return false;
    };
    // Every listed file stays in enviar until the server answers after the upload.
    m_unconfirmed = names;
    if (Status s = m_client.writeLine(encode(m_state.UserCode + QStringLiteral("|ENVIAR"))); !s)
        return failed(s.error());
    if (Status s = m_client.writeLine(QByteArray::number(names.size())); !s)
        return failed(s.error());
    for (const QString& name : names) {
        m_view.addLine(QStringLiteral("->Enviando - ") + name);
        QFile file(enviar + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            return failed(QStringLiteral("%1: %2").arg(name, file.errorString()));
        // The size is taken once; exactly that many bytes are sent. A file that shrinks makes read
        // return empty, which ends the upload as a failure.
        const qint64 size = file.size();
        if (Status s = m_client.writeLine(encode(name)); !s)
            return failed(s.error());
        if (Status s = m_client.writeLine(QByteArray::number(size)); !s)
            return failed(s.error());
        qint64 sent = 0;
        while (sent < size) {
            const QByteArray block = file.read(std::min(uploadBlock, size - sent));
            if (block.isEmpty())
                return failed(QStringLiteral("%1: %2").arg(name, file.errorString()));
            if (Status s = m_client.write(block); !s)
                return failed(s.error());
            sent += block.size();
        }
        file.close();
        m_view.addLine(QStringLiteral("->Enviado - ") + name);
    }
    if (names.isEmpty()) {
        QuitSession();
        return true;
    }
    m_view.addLine(QStringLiteral("->Aguarde processamento..."));
    return DownloadFiles(QStringLiteral("PEDIDO"), QString());
}

// Deletes each acknowledged file, ignoring any removal that fails, and adds its name to the
// ending's confirmed list. Called for every download, even when nothing is waiting.
void SyncLineProtocol::confirmUploads()
{
    const QString enviar = Paths::resolve(u"enviar");
    for (const QString& name : std::as_const(m_unconfirmed))
        QFile::remove(enviar + QLatin1Char('/') + name);
    m_state.ending.confirmed += m_unconfirmed;
    m_unconfirmed.clear();
}

// Runs once per session. Unconfirmed uploads override any earlier ending kind with
// UploadNotConfirmed. The QUIT line, "<session number>QUIT", is followed by the user code only if
// it was sent; failures here are ignored. The session always ends disconnected, with the window
// closed.
void SyncLineProtocol::QuitSession()
{
    if (m_quit)
        return;
    m_quit = true;
    platform::os::StepHold::at(u"session: quit");
    // The session ends before the server answered the upload: what was sent may not have
    // arrived, so it stays for the next exchange.
    for (const QString& name : std::as_const(m_unconfirmed))
        m_view.addLine(QStringLiteral("->Envio não confirmado pelo servidor - %1 (será enviado na próxima conexão)").arg(name));
    if (!m_unconfirmed.isEmpty()) {
        m_state.ending.kind = Ending::Kind::UploadNotConfirmed;
        m_state.ending.unconfirmed = m_unconfirmed;
    }
    m_unconfirmed.clear();
    if (m_client.isConnected()) {
        if (m_client.writeLine(QByteArray::number(m_state.SessionNumber) + "QUIT"))
            (void)m_client.writeLine(encode(m_state.UserCode));
    }
    m_client.disconnect();
    m_view.setStatus(QStringLiteral("Desconectado"));
    m_view.setLight(Light::Red);
    m_view.closeWindow();
}

} // namespace commclient
