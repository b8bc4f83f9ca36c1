#pragma once

namespace updater {

// The clean-ups of received data files around an update, in receber\pedido and receber\tudo.

// Deletes the load package left in receber\pedido and the ".xml" and ".XMOLD" files of both
// folders, then moves the ".json" files of receber\pedido into receber\tudo, replacing those of
// the same name there. A file that cannot be moved stays where it is.
void MoveReceivedLoadFiles();

// In receber\tudo: a ".XMOLD" file becomes its lower-case name with the extension ".xml", and a
// "._json" file likewise ".json", unless a file named like it up to the first "." already has
// that extension.
void NormalizeLoadFileNames();

} // namespace updater
