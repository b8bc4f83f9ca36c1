#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QStringList>

namespace commclient {

// Packing of what goes out and unpacking of what came in, around one exchange. Paths are
// relative to the program folder.

// Package mode above 0: enviar\PEDIDO.ZIP from every order file of enviar (when ped.ok says
// orders wait) and enviar\versao.ZIP from the version files. An earlier PEDIDO.ZIP that was
// never sent is kept, and the new orders wait for the next exchange with their ped.ok, so no
// order is packed over; leftover archives are never packed into another one.
platform::os::Status BuildPackageUploads();
// Package mode 0: ZIP archives of PEDIDO.XML and TESSPED.PED, and of the version files.
platform::os::Status BuildZipUploads();

// Deletes the load files of receber\tudo (".xml", ".XMOLD", "._json").
void ClearOldLoadFiles();
// Unpacks the five known file packages of receber\tudo and receber\pedido into their folders,
// each whole or not at all. A damaged package is deleted with nothing of it placed (a damaged
// carga.zip leaves the old load files as they were). Returns the names of the damaged ones.
QStringList ExpandReceivedPackages();
// Extracts the received ZIP archives; the first failure ends it, with its message.
platform::os::Status ExtractReceivedZips();
// Everything the window's closing does with the received files, marking the data files placed in
// receber\tudo (`shared::LoadPlacing`). Returns what the user is to be told (a damaged package
// discarded, an extraction failure), or nothing.
QString UnpackOnClose(int packageMode);

// The promotional page.
QString promoFolder();
// The names of the src attributes of a page, in order; the page's src= become source=.
QStringList readSrcNames(QByteArray& page);
void InstallPromoPage(const QString& target, const QString& source);
void RemoveOldPromoPage(const QString& folder);

// A name received from outside that may be written in a folder as it stands: one component,
// nothing hidden, no drive, no control character.
bool isBareName(const QString& name);
// Names in the program folder that no archive Vandrel unpacks may replace: what only a version
// package brings or nothing received replaces (shared/ReceivedFiles), and the promotional page's
// own files.
bool isProtectedName(const QString& name);

} // namespace commclient
