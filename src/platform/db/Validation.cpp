#include "platform/db/Validation.h"

#include "platform/db/FbApi.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

#include <ibase.h>

namespace platform::db {

namespace {

// The counts of the engine's summary ("Number of data page errors : 3"); warnings are not errors.
bool reportsErrors(const QString& report)
{
    static const QRegularExpression errors(QStringLiteral("errors\\s*:\\s*[1-9]"), QRegularExpression::CaseInsensitiveOption);
    return errors.match(report).hasMatch();
}

// The text lines the service gave since the last call; false once it has no more to give.
bool readLines(Firebird::IService* service, fb::EngineStatus& status, QString& report)
{
    const unsigned char items[] = {isc_info_svc_line};
    unsigned char buffer[8192];
    service->query(&status, 0, nullptr, sizeof items, items, sizeof buffer, buffer);
    bool more = false;
    for (const unsigned char* p = buffer; p < buffer + sizeof buffer && *p != isc_info_end;) {
        const unsigned char item = *p++;
        if (item != isc_info_svc_line)
            break;
        const auto length = static_cast<unsigned>(isc_portable_integer(p, 2));
        p += 2;
        if (length > 0) {
            more = true;
            if (!report.isEmpty())
                report += u'\n';
            report += QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(length));
        }
        p += length;
    }
    return more;
}

// The engine may hand its summary over as warnings of the call rather than as an error.
void takeWarnings(fb::EngineStatus& status, QString& report)
{
    if (!(status.getState() & Firebird::IStatus::STATE_WARNINGS))
        return;
    const ISC_STATUS* cursor = status.getWarnings();
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!report.isEmpty())
            report += u'\n';
        report += QString::fromUtf8(buffer);
    }
    status.init();
}

} // namespace

ValidationResult validateDatabase(const ConnectionParams& params)
{
    fb::EngineStatus status;
    const fb::FbRef<Firebird::IXpbBuilder> attach(
        fb::util()->getXpbBuilder(&status, Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0));
    attach->insertString(&status, isc_spb_user_name, params.user.toUtf8().constData());
    attach->insertString(&status, isc_spb_password, params.password.toUtf8().constData());
    const fb::FbRef<Firebird::IProvider> provider(fb::master()->getDispatcher());
    fb::FbRef<Firebird::IService> service(provider->attachServiceManager(
        &status, "service_mgr", attach->getBufferLength(&status), attach->getBuffer(&status)));

    const fb::FbRef<Firebird::IXpbBuilder> start(
        fb::util()->getXpbBuilder(&status, Firebird::IXpbBuilder::SPB_START, nullptr, 0));
    start->insertTag(&status, isc_action_svc_repair);
    start->insertString(&status, isc_spb_dbname, QFile::encodeName(params.database).constData());
    start->insertInt(&status, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full | isc_spb_rpr_check_db);
    ValidationResult result;
    // What the check finds comes as text lines, or as the service's error once it has ended.
    try {
        service->start(&status, start->getBufferLength(&status), start->getBuffer(&status));
        takeWarnings(status, result.report);
        while (readLines(service.get(), status, result.report))
            takeWarnings(status, result.report);
        takeWarnings(status, result.report);
        service->detach(&status);
        service.disown();
        takeWarnings(status, result.report);
    } catch (const DbError& error) {
        if (!error.message().contains(QLatin1String("validation errors"), Qt::CaseInsensitive))
            throw;
        result.report += (result.report.isEmpty() ? QString() : QStringLiteral("\n")) + error.message();
    }
    result.whole = !reportsErrors(result.report);
    return result;
}

} // namespace platform::db
