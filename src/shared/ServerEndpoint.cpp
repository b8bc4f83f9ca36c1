/*
 * Checks the server port and address text and builds the message shown to the user when either
 * cannot be used. serverEndpointProblem checks the port before the address and reports only the
 * first problem it finds.
 */
#include "shared/ServerEndpoint.h"

#include "platform/os/QuotedPart.h"

namespace shared {

std::optional<quint16> serverPort(const QString& text)
{
    const QString digits = text.trimmed();
    // The five-digit cap keeps toInt within range. "65536" still passes this check and is rejected
    // by the range test below, as "0" is.
    if (digits.isEmpty() || digits.size() > 5)
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // Leading zeros are accepted: "00080" gives 80.
    const int port = digits.toInt();
    return port >= 1 && port <= 65535 ? std::optional<quint16>(quint16(port)) : std::nullopt;
}

bool isUsableServerAddress(const QString& text)
{
    const QString host = text.trimmed();
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (const QChar c : host) {
        // QChar::isLetterOrNumber also accepts letters such as "é", so the ASCII test is what
        // limits the text to plain host-name characters.
        const bool ascii = c.unicode() < 0x80;
        if (!(ascii && (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':' || c == u'_')))
            return false;
    }
    return true;
}

QString serverEndpointProblem(const QString& port, const QString& address, const QString& source)
{
    QString problem;
    if (!serverPort(port))
        problem = port.trimmed().isEmpty()
            ? QStringLiteral("A porta do servidor não está em %1 (primeira linha).").arg(source)
            : QStringLiteral("A porta do servidor em %1 (primeira linha) é \"%2\", que não é um número de 1 a 65535.")
                  .arg(source, platform::os::quotedPart(port.trimmed()));
    else if (!isUsableServerAddress(address))
        problem = address.trimmed().isEmpty()
            ? QStringLiteral("O endereço do servidor não está em %1 (segunda linha).").arg(source)
            : QStringLiteral("O endereço do servidor em %1 (segunda linha) é \"%2\", que não é um endereço válido.")
                  .arg(source, platform::os::quotedPart(address.trimmed()));
    if (problem.isEmpty())
        return {};
    // A carriage return separates the advice from the problem sentence, and the advice names
    // `source` again.
    return problem + QStringLiteral("\rPeça à distribuidora a porta e o endereço do servidor e corrija %1, ou avise o suporte.")
                         .arg(source);
}

} // namespace shared
