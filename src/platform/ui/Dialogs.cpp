#include "platform/ui/Dialogs.h"

#include "platform/os/QuotedPart.h"
#include "platform/os/SystemTexts.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QVariant>

#include <exception>

namespace platform::ui {

namespace {

Q_LOGGING_CATEGORY(lcDialogs, "tessora.dialogs")

// Stands in where no dialogs are installed (command-line tools, tests): nothing can be shown, so
// the message is logged and takes its default answer.
class LoggingDialogs : public Dialogs
{
public:
    Answer show(const Message& message) override
    {
        qCWarning(lcDialogs).noquote() << message.caption << ":" << Dialogs::displayText(message.text);
        return defaultAnswer(message);
    }
    Answer show(const ButtonDialog& dialog) override
    {
        qCWarning(lcDialogs).noquote() << dialog.caption << ":" << Dialogs::displayText(dialog.text);
        return defaultAnswer(dialog);
    }
};

QList<Answer> answersOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return {Answer::Ok};
    case Buttons::OkCancel: return {Answer::Ok, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
    case Buttons::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    }
    return {Answer::Ok};
}

// The GUI application's display name (its name when none is set) without linking the GUI module.
QString applicationDisplayName()
{
    const QCoreApplication* app = QCoreApplication::instance();
    const QVariant name = app ? app->property("applicationDisplayName") : QVariant();
    return name.isValid() ? name.toString() : QCoreApplication::applicationName();
}

} // namespace

Dialogs*& Dialogs::installed()
{
    static Dialogs* dialogs = nullptr;
    return dialogs;
}

Dialogs& Dialogs::current()
{
    if (installed())
        return *installed();
    return loggingDialogs();
}

Dialogs& loggingDialogs()
{
    static LoggingDialogs dialogs;
    return dialogs;
}

Answer Dialogs::defaultAnswer(const Message& message)
{
    const QList<Answer> answers = answersOf(message.buttons);
    return answers.contains(message.defaultAnswer) ? message.defaultAnswer : answers.first();
}

Answer Dialogs::defaultAnswer(const ButtonDialog& dialog)
{
    static const Answer byPosition[3][3] = {
        {Answer::Ok, Answer::Ok, Answer::Ok},
        {Answer::Yes, Answer::No, Answer::No},
        {Answer::Yes, Answer::No, Answer::Cancel},
    };
    const qsizetype count = std::clamp<qsizetype>(dialog.buttonCaptions.size(), 1, 3);
    const int index = std::clamp(dialog.defaultButton, 1, static_cast<int>(count)) - 1;
    return byPosition[count - 1][index];
}

QString Dialogs::displayText(const QString& text)
{
    // Whatever a message quotes, a box never lays out more than a screen can show, and no control
    // character but its own line breaks reaches it.
    QString shown = platform::os::shownStart(text, MaxShownLength);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

DialogsScope::DialogsScope(Dialogs& dialogs) : m_previous(Dialogs::installed())
{
    Dialogs::installed() = &dialogs;
}

DialogsScope::~DialogsScope()
{
    Dialogs::installed() = m_previous;
}

void information(const QString& text, const QString& caption)
{
    Dialogs::current().show(Message{text, caption, Icon::Information, Buttons::Ok, Answer::None, false});
}

// A warning or an error may carry the system's or the engine's own English text: it comes with a
// Portuguese sentence before it.
void warning(const QString& text, const QString& caption)
{
    Dialogs::current().show(Message{os::SystemTexts::explained(text), caption, Icon::Warning, Buttons::Ok, Answer::None, false});
}

void error(const QString& text, const QString& caption)
{
    Dialogs::current().show(Message{os::SystemTexts::explained(text), caption, Icon::Error, Buttons::Ok, Answer::None, false});
}

Answer ask(const QString& text, const QString& caption, Buttons buttons, Answer defaultAnswer, Icon icon)
{
    return Dialogs::current().show(Message{text, caption, icon, buttons, defaultAnswer, false});
}

Answer showOnTop(const QString& text, const QString& caption, Icon icon, Buttons buttons, Answer defaultAnswer)
{
    const QString shown = icon == Icon::Error || icon == Icon::Warning ? os::SystemTexts::explained(text) : text;
    return Dialogs::current().show(Message{shown, caption, icon, buttons, defaultAnswer, true});
}

bool guarded(const std::function<void()>& work)
{
    QString failure;
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Erro desconhecido.");
    }
    try {
        error(failure, applicationDisplayName());
    } catch (...) {
        qCWarning(lcDialogs).noquote() << failure;
    }
    return false;
}

} // namespace platform::ui
