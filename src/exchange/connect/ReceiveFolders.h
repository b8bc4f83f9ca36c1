#pragma once

namespace exchange {

// `CleanReceiveFolders`: before an exchange, `receber\pedido` keeps only files ending ".xml",
// ".ini", ".zip" or "._" something, and `receber\tudo` these and ".xmold"; every other file
// (a data file that was not imported, an old return page) is deleted. Folders, hidden files and
// links are left alone.
void CleanReceiveFolders();

} // namespace exchange
