/*
 * Tells the user what became of the orders that waited in enviar around an exchange. inEnviar
 * samples the folder; judge compares a sample taken before with one taken after, together with how
 * the run ended, and sets Fates flags; orderFateMessage turns those flags into messages. The
 * abnormal-end and interrupted-exchange texts wrap orderFateMessage and add their own fallback.
 * markExchangeStarted stores the "before" sample in a mark file, interruptedExchange reads it back
 * at the next start, and clearExchangeMark removes it once the exchange's end has been dealt with.
 */
#include "exchange/connect/OrderFate.h"

#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace exchange {

using platform::os::LineFile;
using platform::os::Paths;

namespace {

const char16_t ExchangeMark[] = u"TrocaEmAndamento.ini";

const QString MayHaveArrived = QStringLiteral(
    "O servidor não chegou a confirmar o recebimento dos pedidos, mas eles podem já ter chegado à distribuidora. "
    "Eles continuam guardados e irão de novo na próxima conexão: antes de conectar, confirme com a distribuidora se já os "
    "recebeu.");
const QString Arrived = QStringLiteral(
    "O servidor confirmou o recebimento dos pedidos: eles já chegaram à distribuidora e não devem ser enviados de novo.");
const QString EarlierArrived = QStringLiteral(
    "O servidor confirmou o recebimento dos pedidos do envio anterior: eles já chegaram à distribuidora e não devem ser "
    "enviados de novo.");
const QString NotSent = QStringLiteral("Há pedidos que ainda não chegaram ao servidor.\rEles serão enviados na próxima conexão.");
const QString LaterNotSent = QStringLiteral(
    "Os pedidos gravados depois daquele envio ainda não chegaram ao servidor e serão enviados na próxima conexão.");

// The fate of each kind of order file: a package (kept, or made by this exchange from the order
// files) and order files left behind it.
struct Fates
{
    bool packageArrived = false;
    bool packageMayHaveArrived = false;
    bool packageNotSent = false;
    bool filesNotSent = false;
    bool filesBehindPackage = false;
};

// Example: before {package false, files true} and after {false, false} means this exchange packed
// the files and the package is gone, so packageArrived is set. If after.files is still true, no
// package went, and only filesNotSent is set.
Fates judge(const OutgoingOrders& before, const OutgoingOrders& after, VandrelEnd end)
{
    Fates f;
    // The package that went (or would have gone) first: the one kept, else the one this
    // exchange packed from the order files.
    const bool packageWent = before.package || (before.files && !after.files);
    if (packageWent) {
        if (!after.package)
            f.packageArrived = true; // only the server's answer removes it
        else if (end == VandrelEnd::Finished)
            f.packageNotSent = true; // the upload never began
        else
            f.packageMayHaveArrived = true;
    }
    if (after.files && before.files) {
        f.filesNotSent = true;
        f.filesBehindPackage = before.package;
    }
    return f;
}

QString join(const QStringList& parts)
{
    return parts.join(u'\r');
}

} // namespace

OutgoingOrders OutgoingOrders::inEnviar()
{
    const auto exists = [](const char16_t* path) { return QFileInfo(Paths::resolve(path)).isFile(); };
    return {exists(u"enviar\\PEDIDO.ZIP"), exists(u"enviar\\tessped.ped") || exists(u"enviar\\pedido.xml")};
}

// Picks at most one of the arrived/not-sent texts, after the may-have-arrived text, and joins them
// with '\r'. Example: before {true, true}, after {false, true}, Finished gives EarlierArrived then
// LaterNotSent. A package confirmed after a normal end with no files left gives an empty text.
QString orderFateMessage(const OutgoingOrders& before, const OutgoingOrders& after, VandrelEnd end)
{
    const Fates f = judge(before, after, end);
    QStringList parts;
    if (f.packageMayHaveArrived)
        parts << MayHaveArrived;
    if (f.packageArrived && f.filesNotSent)
        parts << EarlierArrived << LaterNotSent;
    else if (f.packageNotSent || f.filesNotSent)
        parts << NotSent;
    else if (f.packageArrived && end == VandrelEnd::Abnormal)
        parts << Arrived;
    // Orders that the exchange found neither packed nor listed (written meanwhile) wait too.
    if (parts.isEmpty() && after.any() && !before.any())
        parts << NotSent;
    return join(parts);
}

QString abnormalEndMessage(const OutgoingOrders& before, const OutgoingOrders& after)
{
    QString known = orderFateMessage(before, after, VandrelEnd::Abnormal);
    if (known.isEmpty())
        known = before.any() ? QStringLiteral("Os pedidos não chegaram a ser enviados.")
                             : QStringLiteral("Nenhum pedido estava sendo enviado. Conecte novamente para receber o que foi solicitado.");
    // Falls back to a text that depends only on whether anything waited before, because
    // orderFateMessage is empty when it has nothing specific to say.
    return QStringLiteral("O Vandrel terminou de forma anormal durante a troca de dados.\r") + known;
}

// Writes two lines, "PEDIDO.ZIP=0|1" then "tessped.ped=0|1", which interruptedExchange reads back
// by position.
void markExchangeStarted(const OutgoingOrders& before)
{
    // Failing to write it only loses what the next start could have told.
    if (const platform::os::Status written = LineFile::write(
            Paths::resolve(ExchangeMark), {QStringLiteral("PEDIDO.ZIP=%1").arg(before.package ? 1 : 0),
                                           QStringLiteral("tessped.ped=%1").arg(before.files ? 1 : 0)});
        !written)
        qWarning("Tessora: the mark of the exchange under way was not written: %s", qPrintable(written.error()));
}

void clearExchangeMark()
{
    QFile::remove(Paths::resolve(ExchangeMark));
}

// Returns nullopt only when there is no mark. A mark that cannot be read still reports the
// interruption, with nothing recorded as waiting.
std::optional<OutgoingOrders> interruptedExchange()
{
    const QString path = Paths::resolve(ExchangeMark);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const auto lines = LineFile::read(path);
    OutgoingOrders before;
    if (lines) {
        // Only these exact trimmed lines at these positions count as true; any other content reads
        // as nothing waiting.
        before.package = lines->value(0).trimmed() == u"PEDIDO.ZIP=1";
        before.files = lines->value(1).trimmed() == u"tessped.ped=1";
    }
    return before;
}

QString interruptedExchangeMessage(const OutgoingOrders& before, const OutgoingOrders& now)
{
    QString known = orderFateMessage(before, now, VandrelEnd::Abnormal);
    // When nothing waited before and nothing specific is known, only the base text is returned.
    if (known.isEmpty())
        known = before.any() ? QStringLiteral("Os pedidos não chegaram a ser enviados.") : QString();
    QString text = QStringLiteral("O Tessora foi encerrado durante a última troca de dados, e o Vandrel pode tê-la terminado "
                                  "sozinho. O que ele recebeu foi processado agora.");
    if (!known.isEmpty())
        text += u'\r' + known;
    return text;
}

} // namespace exchange
