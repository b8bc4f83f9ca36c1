#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform::ui {

enum class Icon { None, Information, Warning, Error, Question };

// The answer of a dialog, numbered as the system's modal results are.
enum class Answer { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// A message box. In the text "\r" (or "\r\n") is a line break.
struct Message
{
    QString text;
    QString caption;
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::None;   // None: the first button
    bool topMost = false;
};

// A dialog whose one to three buttons carry captions of their own: one button answers Ok; two
// answer Yes and No; three Yes, No and Cancel. Closing the window answers Cancel.
struct ButtonDialog
{
    QString text;
    QString caption;
    Icon icon = Icon::Information;
    QStringList buttonCaptions;
    QStringList glyphFiles;   // image files shown on the buttons, in button order (may be fewer)
    int defaultButton = 1;    // counted from 1
};

// Every message box and dialog of the system goes through the current Dialogs: a program's main
// installs Qt dialogs (platform/ui/qt QtUserInterface), tests install a ScriptedDialogs that
// records messages and answers.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual Answer show(const Message& message) = 0;
    virtual Answer show(const ButtonDialog& dialog) = 0;

    // The installed dialogs; without any, a stand-in that logs each message and takes its
    // default answer.
    static Dialogs& current();

    // The answer a message gets when nobody picks one: its default, else its first button.
    static Answer defaultAnswer(const Message& message);
    static Answer defaultAnswer(const ButtonDialog& dialog);
    // The text as shown: "\r\n" and "\r" become line breaks; a text longer than
    // MaxShownLength characters shows its start followed by "…".
    static QString displayText(const QString& text);
    static constexpr qsizetype MaxShownLength = 10000;

private:
    friend class DialogsScope;
    static Dialogs*& installed();
};

// Dialogs that show nothing: each message is logged and takes its default answer (where no
// widgets exist, and while a program ends with its session).
Dialogs& loggingDialogs();

// Installs dialogs for the lifetime of the scope, then restores the previous ones.
class DialogsScope
{
public:
    explicit DialogsScope(Dialogs& dialogs);
    ~DialogsScope();
    DialogsScope(const DialogsScope&) = delete;
    DialogsScope& operator=(const DialogsScope&) = delete;

private:
    Dialogs* m_previous;
};

// The usual boxes through the current dialogs.
void information(const QString& text, const QString& caption = QStringLiteral("Informação"));
void warning(const QString& text, const QString& caption = QStringLiteral("Atenção"));
void error(const QString& text, const QString& caption = QStringLiteral("Erro"));
Answer ask(const QString& text, const QString& caption, Buttons buttons = Buttons::YesNo,
           Answer defaultAnswer = Answer::None, Icon icon = Icon::Question);
// A box kept above every other window of the desktop.
Answer showOnTop(const QString& text, const QString& caption, Icon icon, Buttons buttons = Buttons::Ok,
                 Answer defaultAnswer = Answer::None);

// Runs work and shows an error that escapes it in an error box (caption: the application's
// name), so that nothing thrown leaves a slot; the program goes on. True when work succeeded.
bool guarded(const std::function<void()>& work);

} // namespace platform::ui
