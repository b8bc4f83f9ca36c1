/*
 * Reads and writes tessora.ini in the program folder as three lines: port, address and user code.
 * It also checks and normalises user codes, and copies a received paramconex2.ini endpoint into
 * tessora.ini. TakeReceivedEndpoint applies a waiting file and then deletes it.
 */
#include "core/config/TessoraIni.h"

#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"
#include "shared/ServerEndpoint.h"
#include "shared/UserCode.h"

#include <QFile>
#include <QFileInfo>

namespace core {

using platform::os::LineFile;
using platform::os::Paths;
using platform::os::Result;
using platform::os::Status;

bool isValidUserCode(const QString& code)
{
    // A code with leading or trailing blanks is rejected, even when the shared check would accept
    // it.
    return code == code.trimmed() && shared::isUsableUserCode(code);
}

QString normalizeUserCode(const QString& typed)
{
    const QString code = typed.trimmed().toUpper();
    // The length check follows trimming and upper-casing. For example, " abcdefghijk " is 11
    // characters once trimmed and yields empty.
    return isValidUserCode(code) && code.size() <= maxTypedUserCode ? code : QString();
}

QString TessoraIni::path()
{
    return Paths::resolve(u"tessora.ini");
}

Result<QStringList> TessoraIni::read()
{
    return LineFile::read(path());
}

Status TessoraIni::write(const QString& port, const QString& address, const QString& userCode)
{
    return LineFile::write(path(), {port, address, userCode});
}

Status TessoraIni::storeUserCode(const QString& userCode)
{
    QStringList lines = {QStringLiteral("3000"), QStringLiteral("127.0.0.1")};
    if (QFileInfo(path()).isFile()) {
        auto read = TessoraIni::read();
        if (!read)
            return Status::failure(read.error());
        lines = std::move(read).value();
    }
    if (lines.size() > 2)
        lines[2] = userCode;
    else
        lines.append(userCode);
    return LineFile::write(path(), lines);
}

Status ApplyReceivedEndpoint()
{
    const QString source = Paths::resolve(u"Receber\\tudo\\paramconex2.ini");
    if (!QFileInfo(source).isFile())
        return {};
    auto read = LineFile::read(source);
    if (!read)
        return Status::failure(read.error());
    const QStringList& l = read.value();
    if (l.size() < 5 || l[1] == u"0")
        return {};
    const bool byN = l[0] == u"N" && l[2] != u"0";
    const bool byS = l[0] == u"S" && l[3] != u"0";
    if (!byN && !byS)
        return {};
    // A port or address that could not be used would leave every later exchange without a
    // server: the endpoint in use stays.
    if (!shared::serverEndpointProblem(l[1], byN ? l[2] : l[3], QStringLiteral("paramconex2.ini")).isEmpty()) {
        qWarning("Tessora: the received paramconex2.ini names no usable port and address; the endpoint in use stays");
        return {};
    }
    // The distributor's code goes in as it was sent; one that could break the file or the login
    // never reaches it: the one there stays.
    QString code = l[4].trimmed();
    if (!isValidUserCode(code)) {
        if (auto current = TessoraIni::read(); current && current->size() > 2)
            code = current->at(2);
    }
    return TessoraIni::write(l[1], byN ? l[2] : l[3], code);
}

Status TakeReceivedEndpoint()
{
    const QString source = Paths::resolve(u"Receber\\tudo\\paramconex2.ini");
    if (!QFileInfo(source).isFile())
        return {};
    const Status applied = ApplyReceivedEndpoint();
    // The source file is removed whatever applied holds, and the result of the removal is not
    // checked.
    QFile::remove(source);
    return applied;
}

} // namespace core
