#pragma once

#include "platform/os/Result.h"

#include <QString>

namespace tools {

// Brings a program folder up with a demo load imported: the database is created or upgraded
// from the folder's db.XML as Tessora's start does it, a demo load of the given scale is
// written into receber/tudo (prices enciphered with the folder's settings.conf) and imported
// through the data import, the enciphered price columns are decoded, and the configuration row
// names the load's user (a new installation would ask for it). receber/tudo/paramusu.ini dates
// the load at the program clock's time, current for DemoLoadValidityHours. The folder must hold
// the shipped db.XML, CONF.json and settings.conf. Nothing may run on the database meanwhile.
inline constexpr int DemoLoadValidityHours = 24;

platform::os::Status importDemoLoad(const QString& programFolder, double scale);

} // namespace tools
