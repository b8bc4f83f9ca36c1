/*
 * Drives the real Qt dialogs end to end. Each test arms whenModal before calling show, because
 * show blocks in the dialog's own event loop. The timer callback then inspects or answers the
 * modal dialog from inside that loop. The checks cover the message box's text, title, stay-on-top
 * flag and default button, and the answers Escape gives. They also cover position-based answers of
 * button dialogs, Portuguese standard-button texts once translations are installed, and a minimum
 * box width for the caption.
 */
#include "platform/ui/qt/QtDialogs.h"
#include "platform/ui/qt/QtTranslations.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace platform::ui;

namespace {

// Acts on the next modal dialog as soon as it is up (the dialog runs its own event loop).
void whenModal(std::function<void(QWidget*)> act)
{
    // Allocated on the heap so it outlives this function; it schedules its own deletion once a
    // modal widget appears. Polling every 10 ms waits however long the dialog takes, and keeps
    // polling if none ever shows.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before act runs, so the action happens once even if act spins the event
            // loop.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

Message message(const QString& text, Buttons buttons, Answer preferred = Answer::None)
{
    Message m;
    m.text = text;
    m.caption = QStringLiteral("Confirmação");
    m.icon = Icon::Question;
    m.buttons = buttons;
    m.defaultAnswer = preferred;
    // topMost is what the first test reads back as Qt::WindowStaysOnTopHint.
    m.topMost = true;
    return m;
}

// A key as the user types it, to the widget that has the focus.
void pressKey(QWidget* dialog, int key)
{
    // Falls back to the dialog itself when nothing inside has focus, so the event always has a
    // receiver.
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    // sendEvent delivers at once, inside the dialog's running loop.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

} // namespace

TEST(QtDialogs, MessageBoxShowsTheMessageAndAnswersTheButtonPressed)
{
    QtDialogs dialogs;
    QString shownText, shownTitle;
    bool onTop = false;
    bool noIsDefault = false;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        shownText = box->text();
        shownTitle = box->windowTitle();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        // Clicking No ends the box's loop; show then returns the answer.
        box->button(QMessageBox::No)->click();
    });
    // The \r in the text must show as \n, and the preferred No must become the box's default
    // button.
    EXPECT_EQ(dialogs.show(message("Linha 1\rLinha 2", Buttons::YesNo, Answer::No)), Answer::No);
    EXPECT_EQ(shownText, QStringLiteral("Linha 1\nLinha 2"));
    EXPECT_EQ(shownTitle, QStringLiteral("Confirmação"));
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(noIsDefault);
}

TEST(QtDialogs, EscapeAnswersCancelOrNo)
{
    QtDialogs dialogs;
    struct Case { Buttons buttons; Answer expected; };
    // Escape gives Cancel when the box has it, else No; a box with only Ok answers Ok.
    const Case cases[] = {
        {Buttons::YesNoCancel, Answer::Cancel},
        {Buttons::YesNo, Answer::No},
        {Buttons::Ok, Answer::Ok},
    };
    for (const Case& c : cases) {
        whenModal([](QWidget* w) { pressKey(w, Qt::Key_Escape); });
        EXPECT_EQ(dialogs.show(message("?", c.buttons)), c.expected) << int(c.buttons);
    }
}

TEST(QtDialogs, ButtonDialogAnswersByPosition)
{
    QtDialogs dialogs;
    ButtonDialog request;
    request.text = QStringLiteral("Informe a embalagem à ser utilizada:");
    request.caption = QStringLiteral("Confirmação");
    request.buttonCaptions = {QStringLiteral("&Unidade"), QStringLiteral("&Caixa")};
    // A glyph file that does not exist must not stop the dialog from showing.
    request.glyphFiles = {QStringLiteral("/naoexiste/ok.bmp")};

    QStringList captions;
    whenModal([&](QWidget* w) {
        // Buttons are named SpdBtn1 to SpdBtn3 by position; the expected captions show that only
        // two are found for two captions.
        for (const char* name : {"SpdBtn1", "SpdBtn2", "SpdBtn3"})
            if (auto* b = w->findChild<QPushButton*>(name))
                captions.append(b->text());
        w->findChild<QPushButton*>("SpdBtn2")->click();
    });
    // The second of two buttons answers No.
    EXPECT_EQ(dialogs.show(request), Answer::No);
    EXPECT_EQ(captions, request.buttonCaptions);

    // Enter presses the default button.
    request.defaultButton = 1;
    // With defaultButton 1, Return presses the first button, which answers Yes.
    whenModal([](QWidget* w) { pressKey(w, Qt::Key_Return); });
    EXPECT_EQ(dialogs.show(request), Answer::Yes);

    // Closing the window is Cancel, whatever the buttons.
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    // reject() is what closing the window does.
    EXPECT_EQ(dialogs.show(request), Answer::Cancel);

    request.buttonCaptions.append(QStringLiteral("Cancelar"));
    whenModal([](QWidget* w) { w->findChild<QPushButton*>("SpdBtn3")->click(); });
    // With three captions, the third button answers Cancel.
    EXPECT_EQ(dialogs.show(request), Answer::Cancel);

    request.buttonCaptions = {QStringLiteral("OK")};
    whenModal([](QWidget* w) { w->findChild<QPushButton*>("SpdBtn1")->click(); });
    // A lone button answers Ok.
    EXPECT_EQ(dialogs.show(request), Answer::Ok);
}

// The programs install Qt's own Portuguese texts: the standard buttons of every box and dialog
// read as the users read the rest of the program.
TEST(QtDialogs, StandardButtonsSpeakPortuguese)
{
    ASSERT_TRUE(installPortugueseTranslations());
    QtDialogs dialogs;
    QStringList texts;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        for (QAbstractButton* b : box->buttons())
            texts << b->text();
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(dialogs.show(message("?", Buttons::YesNoCancel)), Answer::Cancel);
    // The joined texts printed on failure show which translation is missing.
    EXPECT_TRUE(texts.contains(QStringLiteral("&Sim"))) << texts.join(u',').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Não"))) << texts.join(u',').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Cancelar"))) << texts.join(u',').toStdString();
    // A plain QDialogButtonBox shows the translation reaches Qt's own widgets, not only the boxes
    // QtDialogs builds.
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
}

// A box is at least as wide as the window manager's title bar needs for its whole caption
// beside the bar's buttons, however short its message ("Data inválida!", "Info. estoque").
TEST(QtDialogs, ABoxIsWideEnoughForItsWholeCaption)
{
    QtDialogs dialogs;
    QFont bold = QApplication::font();
    bold.setBold(true);
    for (const char* caption : {"Data inválida!", "Info. estoque", "Atenção"}) {
        // fromUtf8 because the literals carry accented letters.
        const QString title = QString::fromUtf8(caption);
        int width = 0;
        // The width is read while the box is up, then accept() lets show return.
        whenModal([&width](QWidget* w) {
            width = w->width();
            qobject_cast<QDialog*>(w)->accept();
        });
        Message m = message(QStringLiteral("!"), Buttons::Ok);
        m.caption = title;
        dialogs.show(m);
        // The 120 pixels beyond the bold caption's width leave room for the title bar's buttons.
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + 120) << caption;
    }
}
