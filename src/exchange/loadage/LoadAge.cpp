/*
 * Judges whether the last load is older than its validity by reading the NX and HR entries of
 * paramusu.ini. NX is the load moment as a day count from 30 December 1899, with the time of day
 * as its fraction, and HR is the number of hours the load stays valid. EvaluateLoadAge returns the
 * empty LoadAge whenever the file, an entry or a number is missing or out of range. CheckStaleLoad
 * shows a warning only when the result is stale.
 */
#include "exchange/loadage/LoadAge.h"

#include "core/routines/TStr.h"
#include "platform/os/Formats.h"
#include "platform/os/LineFile.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>

#include <cmath>
#include <optional>

namespace exchange {

namespace {

// The line that holds `key` last, with the key's first occurrence removed and trimmed.
QString valueOf(const QStringList& lines, QStringView key)
{
    QString value;
    // Each line containing the key anywhere replaces the value, so the last match wins; the key's
    // text is cut from that line, so "HR 24" gives "24".
    for (const QString& line : lines) {
        const qsizetype at = line.indexOf(key);
        if (at >= 0)
            value = QString(line).remove(at, key.size()).trimmed();
    }
    return value;
}

std::optional<double> number(QString text)
{
    // The decimal sign is whatever first breaks the run of digits.
    for (QChar& c : text) {
        if (c < u'0' || c > u'9') {
            c = u'.';
            break;
        }
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QDateTime> fromDayCount(double days)
{
    // The date type's range: 1 January 0001 to 31 December 9999.
    if (days < -693593.0 || days >= 2958466.0)
        return std::nullopt;
    // The fraction is the time of day: 0.75 of a day is 64,800,000 ms, or 18:00.
    const double whole = std::floor(days);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    const auto ms = static_cast<int>(std::llround((days - whole) * 86400000.0));
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

} // namespace

LoadAge EvaluateLoadAge(const QDateTime& now)
{
    const QString path = platform::os::Paths::resolve(u"Receber\\tudo\\paramusu.ini");
    if (!QFileInfo(path).isFile())
        return {};
    const auto lines = platform::os::LineFile::read(path);
    if (!lines)
        return {};
    const QString nx = valueOf(lines.value(), u"NX");
    const QString hr = valueOf(lines.value(), u"HR");
    if (nx.isEmpty() || hr.isEmpty())
        return {};
    const auto hours = number(hr);
    const auto days = number(nx);
    if (!hours || !days)
        return {};
    const auto loaded = fromDayCount(*days);
    if (!loaded)
        return {};
    LoadAge age;
    age.validity = hr;
    age.loadDate = platform::os::Formats::formatDateTime(u"dd/mm/yyyy hh:nn:ss", *loaded);
    // An HR of 24 adds 86,400,000 ms, and the load is stale only when now is strictly later than
    // the result.
    age.stale = now > loaded->addMSecs(static_cast<qint64>(std::llround(*hours * 3600000.0)));
    return age;
}

bool CheckStaleLoad(const QString& CARGA_ANTIGA, const QDateTime& now)
{
    const LoadAge age = EvaluateLoadAge(now);
    if (!age.stale)
        return false;
    const QStringList values = {age.validity, age.loadDate};
    platform::ui::Message message;
    message.caption = QStringLiteral("Atenção!");
    message.icon = platform::ui::Icon::Warning;
    message.topMost = true;
    // Unless CARGA_ANTIGA is "N", the user is asked, and the return value says whether they chose
    // to update; with "N" the message only informs and true is returned.
    if (CARGA_ANTIGA != u"N") {
        message.text = core::TStr::formatTemplate(
            QStringLiteral("Carga desatualizada há mais de ( {0} ) horas.\rData da carga: {1}.\r\rDeseja Atualizar?"), values);
        message.buttons = platform::ui::Buttons::YesNo;
        return platform::ui::Dialogs::current().show(message) == platform::ui::Answer::Yes;
    }
    message.text = core::TStr::formatTemplate(
        QStringLiteral("Carga desatualizada há mais de ( {0} ) horas.\rData da carga: {1}.\r\rAtualize a carga para criar um pedido!"),
        values);
    platform::ui::Dialogs::current().show(message);
    return true;
}

} // namespace exchange
