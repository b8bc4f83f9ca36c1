/*
 * Shows the program's messages as Qt windows over the active window. One kind is a standard
 * message box whose icon and buttons come from the Dialogs enums. The other is a custom dialog
 * with one to three captioned buttons. Each call logs the text, runs its window modally with exec
 * and turns the button pressed back into an Answer. The StandardButtons table is read in both
 * directions: from Answer to Qt button to set the default and escape buttons, and from the Qt
 * button that exec returns back to Answer.
 */
#include "platform/ui/qt/QtDialogs.h"

#include "platform/ui/qt/WindowFit.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace platform::ui {

namespace {

// Each message as it is shown (information, off by default): what a test of the whole program
// sees of a box.
Q_LOGGING_CATEGORY(lcShown, "tessora.dialogs.shown", QtWarningMsg)

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    // Reached only for a value outside the enumerators, which then shows no icon.
    return QMessageBox::NoIcon;
}

// Each Answer that has a Qt standard button, paired with it. An answer left out here is unknown to
// both standardButton and answerOf.
const std::pair<Answer, QMessageBox::StandardButton> StandardButtons[] = {
    {Answer::Ok, QMessageBox::Ok},         {Answer::Cancel, QMessageBox::Cancel},
    {Answer::Abort, QMessageBox::Abort},   {Answer::Retry, QMessageBox::Retry},
    {Answer::Ignore, QMessageBox::Ignore}, {Answer::Yes, QMessageBox::Yes},
    {Answer::No, QMessageBox::No},
};

QMessageBox::StandardButton standardButton(Answer answer)
{
    for (const auto& [a, b] : StandardButtons)
        if (a == answer)
            return b;
    // An answer missing from the table names no button.
    return QMessageBox::NoButton;
}

Answer answerOf(int button)
{
    for (const auto& [a, b] : StandardButtons)
        if (b == button)
            return a;
    // A result that matches no pair in the table reads as Cancel.
    return Answer::Cancel;
}

QMessageBox::StandardButtons standardButtons(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    // Reached only for a value outside the enumerators, which then shows a lone Ok.
    return QMessageBox::Ok;
}

// Escape and the window's close button answer Cancel when the box has it; a box without Cancel
// answers with its only button or, for Yes/No, No (what closing means there).
Answer escapeAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    default: return Answer::Cancel;
    }
}

// Takes the icons from the application's current style. Icon::None gives a null QIcon, which the
// button dialog checks so that it leaves out the icon label.
QIcon standardIcon(Icon icon)
{
    QStyle* style = QApplication::style();
    switch (icon) {
    case Icon::Information: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case Icon::Warning: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case Icon::Error: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case Icon::Question: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case Icon::None: break;
    }
    return {};
}

} // namespace

Answer QtDialogs::show(const Message& message)
{
    qCInfo(lcShown).noquote() << message.caption << ":" << Dialogs::displayText(message.text);
    QMessageBox box(boxIcon(message.icon), message.caption, Dialogs::displayText(message.text),
                    standardButtons(message.buttons), QApplication::activeWindow());
    // Plain text, so that a message containing tags is shown as typed and not read as rich text.
    box.setTextFormat(Qt::PlainText);
    if (message.topMost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setDefaultButton(standardButton(Dialogs::defaultAnswer(message)));
    // For example, a Yes/No box has No as its escape button, so Escape or closing the window
    // answers No.
    box.setEscapeButton(standardButton(escapeAnswer(message.buttons)));
    // The box sizes itself to its message: a row as wide as the whole caption keeps a short
    // message's box from having its caption cut by the window manager ("Data…álida!").
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(captionWidth(message.caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // For a standard button, exec returns that button's value, which answerOf maps back through
    // the table.
    return answerOf(box.exec());
}

Answer QtDialogs::show(const ButtonDialog& request)
{
    // One to three buttons side by side filling a sky-blue panel under a white message area.
    const qsizetype count = std::clamp<qsizetype>(request.buttonCaptions.size(), 1, 3);
    // Row count - 1 holds the answers of a dialog with count buttons, left to right. For example,
    // two buttons answer Yes and No.
    static const Answer answers[3][3] = {
        {Answer::Ok},
        {Answer::Yes, Answer::No},
        {Answer::Yes, Answer::No, Answer::Cancel},
    };

    qCInfo(lcShown).noquote() << request.caption << ":" << Dialogs::displayText(request.text);
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(request.caption);
    dialog.setObjectName(QStringLiteral("ButtonDialog"));
    dialog.setStyleSheet(QStringLiteral("QDialog#ButtonDialog { background: white; }"
                                        "QPushButton { background: #A6CAF0; }"));
    // At least 360 pixels, or wider when the title bar needs more room to show the whole caption.
    dialog.setMinimumWidth(std::max(360, captionWidth(request.caption)));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(15, 15, 15, 10);
    layout->setSpacing(15);
    auto* top = new QHBoxLayout;
    const QIcon icon = standardIcon(request.icon);
    if (!icon.isNull()) {
        auto* iconLabel = new QLabel;
        iconLabel->setPixmap(icon.pixmap(32, 32));
        iconLabel->setAlignment(Qt::AlignTop);
        top->addWidget(iconLabel);
    }
    auto* text = new QLabel(Dialogs::displayText(request.text));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setMinimumHeight(40);
    top->addSpacing(10);
    // Stretch 1 lets the text take all the width the icon leaves and wrap within it.
    top->addWidget(text, 1);
    layout->addLayout(top);

    auto* panel = new QHBoxLayout;
    QList<QPushButton*> buttons;
    for (qsizetype i = 0; i < count; ++i) {
        // When there are fewer captions than buttons, value(i) gives an empty caption. For
        // example, no captions at all give one blank button that answers Ok.
        auto* button = new QPushButton(request.buttonCaptions.value(i));
        button->setObjectName(QStringLiteral("SpdBtn%1").arg(i + 1));
        button->setMinimumHeight(30);
        // Glyphs are optional: a button past the end of glyphFiles has no icon.
        if (i < request.glyphFiles.size()) {
            const QIcon glyph(request.glyphFiles[i]);
            if (!glyph.isNull())
                button->setIcon(glyph);
        }
        // done passes the answer as an int, so exec returns it and it is cast back to an Answer
        // below.
        const Answer answer = answers[count - 1][i];
        QObject::connect(button, &QPushButton::clicked, &dialog,
                         [&dialog, answer] { dialog.done(static_cast<int>(answer)); });
        // Equal stretch, so the buttons share the panel's width evenly.
        panel->addWidget(button, 1);
        buttons.append(button);
    }
    layout->addLayout(panel);

    // defaultButton counts from 1 and is clamped to the buttons present. For example, 5 with two
    // buttons gives the second button, and 0 gives the first.
    QPushButton* preferred = buttons.value(std::clamp(request.defaultButton, 1, int(count)) - 1);
    preferred->setDefault(true);
    preferred->setFocus();
    // Closing the window (or Escape) rejects the dialog: the answer is Cancel.
    const int result = dialog.exec();
    // Closing the window or pressing Escape gives QDialog::Rejected; any other result is the value
    // a button passed to done.
    return result == QDialog::Rejected ? Answer::Cancel : static_cast<Answer>(result);
}

} // namespace platform::ui
