#pragma once

#include <QString>

#include <optional>

namespace shared {

// The rule of what the server's port and address may be, wherever they come from (`tessora.ini`,
// a received `conexao.ini` or `paramconex2.ini`): the port a whole number from 1 to 65535, the
// address a host name or an IP address (letters, digits, ".", "-", ":", "_"; no blanks).

std::optional<quint16> serverPort(const QString& text);
bool isUsableServerAddress(const QString& text);

// Why the port and address of `source` (a file name, as the user sees it) cannot be used, in
// Portuguese with what to do; empty when both can. Blanks around either are not counted.
QString serverEndpointProblem(const QString& port, const QString& address, const QString& source);

} // namespace shared
