#pragma once

#include "platform/os/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace plugins::convert {

// The conversion code of the standard order program, whose order files are Tessora's own
// order JSON documents.
inline constexpr QStringView StandardCode = u"PADRAO";

// The converted order file of one order JSON document: per order a header "1" (customer in
// columns 2-9, condition 10-17, term 20-25, "@@" and the second term when the order has one),
// the order's number on the next line ("2"), its branch on the one after ("3", columns 2-11),
// "4@" and the number (the order is Tessora's own, stored already, so the program's import of
// converted orders leaves it alone), its items ("7": product 2-11, quantity 12-16, product code as text 17-26; "TCP1" with product
// 2-14 and quantity 15-21 when a value does not fit; "KIT" and "BON" when the item has them) and
// a trailer "8" with the item count. Windows-1252, every line ended by CR LF.
platform::os::Result<QByteArray> convertOrderJson(QByteArrayView document);

struct ConvertRequest
{
    QString dllFunc;    // conversion code of the order program in use
    QString orderFiles; // absolute path of the order file, or of a mask in its folder
    QString target;     // the converted order file to write
    QString listFile;   // the list of consumed order files to write
};

// Converts every order file matching the request into one converted order file, written whole
// under a temporary name, and lists the consumed files separated by "|". Nothing is written when
// no order file matches. Order files of another program are refused with a message that names
// the conversion code; nothing is written then either.
platform::os::Status convertOrders(const ConvertRequest& request);

} // namespace plugins::convert
