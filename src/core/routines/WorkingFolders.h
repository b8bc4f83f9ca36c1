#pragma once

#include <QStringList>

namespace core {

// `CleanReceiveFolders`: before an exchange, `receber\pedido` keeps only files ending ".xml",
// ".ini", ".zip" or "._" something, and `receber\tudo` these and ".xmold"; every other file
// (a data file that was not imported, an old return page) is deleted. Folders, hidden files and
// links are left alone.
void CleanReceiveFolders();

// The folders the exchange works in (`enviar`, `receber\tudo`, `receber\pedido`, `RETORNOS`),
// made when missing; an existing one is used in whatever letter case it has. The failures come
// back, one text per folder that could not be made.
QStringList MakeWorkingFolders();

} // namespace core
