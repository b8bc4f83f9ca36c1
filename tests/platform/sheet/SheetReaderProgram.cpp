// Linked into every test program that reads spreadsheets: readFirstSheet starts the reader
// program of this build (test programs do not live in the program folder).
#include "platform/sheet/Sheet.h"

namespace {
const bool readerSet = (platform::sheet::setReaderProgram(QStringLiteral(SHEET_READER_PROGRAM)), true);
} // namespace
