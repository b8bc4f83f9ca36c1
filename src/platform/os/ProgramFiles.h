#pragma once

#include <QStringView>

#include <array>

namespace platform::os {

// The file names of the three programs and of the program files that travel between them, in
// one place. Paths are relative to the program folder and resolved through Paths.
namespace ProgramFiles {

// The programs themselves.
inline constexpr QStringView Tessora = u"tessora";
inline constexpr QStringView Vandrel = u"vandrel";
inline constexpr QStringView Sorvanel = u"sorvanel";
// The helper that reads a spreadsheet for Tessora in a process of its own (platform/sheet).
inline constexpr QStringView SheetReader = u"tessora-sheetreader";
// The copy of Tessora's program file the updater keeps to fall back on.
inline constexpr QStringView TessoraBackup = u"_tessora";
// The old version's files the updater keeps while a new version goes into place.
inline constexpr QStringView KeptVersionFolder = u"_versao_anterior";
// The database engine's lock files, one folder per program folder.
inline constexpr QStringView EngineLockFolder = u".firebird";
// Our conversion libraries, loaded by their full path from the program folder.
inline constexpr QStringView ConvertLibrary = u"Convert.so";
inline constexpr QStringView BrevantoLibrary = u"Brevanto.so";

// Names that arrive from the server keep the names the server gives them.
// A new updater installed with the promotional page.
inline constexpr QStringView PromoUpdater = u"IMG\\promo\\Sorvanel.exe";
// Every place a new updater waits for the start to put it in place of the updater, in the order
// the start takes them (the last one wins): the promotional page's, and the one received with a
// load or with a return, `Sorvanel._zip` (a plain copy of the program file, not an archive).
inline constexpr std::array<QStringView, 3> UpdaterCopies{PromoUpdater, u"Receber\\pedido\\Sorvanel._zip",
                                                          u"Receber\\tudo\\Sorvanel._zip"};
// The entry of a version package that holds Tessora's new program file.
inline constexpr QStringView VersionPackageEntry = u"tessora";
// The program whose processes the updater ends before it touches any file.
inline constexpr QStringView ForeignProgram = u"Morquell.exe";

} // namespace ProgramFiles

} // namespace platform::os
