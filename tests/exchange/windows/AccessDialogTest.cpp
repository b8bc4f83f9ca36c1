// The access dialog typed into as the user does: what reaches the field, and what OK stores in
// tessora.ini (a Windows-1252 line file).

#include "exchange/windows/Tfrmconfigini.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::TempProgramFolder;

namespace {

// Types text into a widget one key at a time, each key carrying its character (also those
// outside ASCII).
void type(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

} // namespace

TEST(AccessDialog, TakesADistributorsCodeAndKeepsOutWhatWouldBreakItsLines)
{
    struct Case { QString typed; QString field; };
    const Case cases[] = {
        {QStringLiteral("dist-7.a_1"), QStringLiteral("DIST-7.A_1")},
        {QStringLiteral("a|b/c\\d"), QStringLiteral("ABCD")},   // the separators never get in
        {QStringLiteral("joão 12"), QStringLiteral("JOÃO 12")},
        {QStringLiteral("12345678901"), QStringLiteral("1234567890")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TempProgramFolder folder;
        folder.write("tessora.ini", "3001\r\nsync.example\r\n");
        exchange::Tfrmconfigini dialog;
        dialog.show();
        type(dialog.Edit1(), c.typed);
        EXPECT_EQ(dialog.Edit1()->text(), c.field);
        QPushButton* ok = dialog.findChild<QPushButton*>(QStringLiteral("cxButton9"));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.code(), c.field);
        EXPECT_EQ(QString::fromLatin1(folder.read("tessora.ini")), QStringLiteral("3001\r\nsync.example\r\n") + c.field + QStringLiteral("\r\n"));
    }
}

TEST(AccessDialog, OpensWithTheFocusInTheCodeSoTheUserTypesStraightIntoIt)
{
    TempProgramFolder folder;
    folder.write("tessora.ini", "3001\r\nsync.example\r\n");
    exchange::Tfrmconfigini dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog.Edit1());
    // What the user types as the dialog comes up, then Enter.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("rep12"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(QString::fromLatin1(folder.read("tessora.ini")), QStringLiteral("3001\r\nsync.example\r\nREP12\r\n"));
}
