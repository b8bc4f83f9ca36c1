#include "platform/ui/qt/EnterPressesButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// One window as the programs build theirs: buttons without the dialog's default-button habit,
// a default button, a tool button, a check box and a line edit.
struct Window
{
    explicit Window(bool dialog)
    {
        top = dialog ? new QDialog : new QWidget;
        auto* layout = new QHBoxLayout(top);
        for (QWidget* w : std::initializer_list<QWidget*>{plain, fallback, tool, check, line})
            layout->addWidget(w);
        plain->setAutoDefault(false);
        fallback->setDefault(true);
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{plain, fallback, tool, check})
            QObject::connect(b, &QAbstractButton::clicked, [this, b] { pressed << b->objectName(); });
        QObject::connect(line, &QLineEdit::returnPressed, [this] { pressed << QStringLiteral("line"); });
        plain->setObjectName(QStringLiteral("plain"));
        fallback->setObjectName(QStringLiteral("fallback"));
        tool->setObjectName(QStringLiteral("tool"));
        tool->setFocusPolicy(Qt::StrongFocus);
        check->setObjectName(QStringLiteral("check"));
        top->show();
        QApplication::setActiveWindow(top);
    }
    ~Window() { delete top; }
    QStringList enterOn(QWidget* w, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int key = Qt::Key_Return)
    {
        pressed.clear();
        w->setFocus();
        QTest::keyClick(w, Qt::Key(key), modifiers);
        return pressed;
    }

    QWidget* top = nullptr;
    QPushButton* plain = new QPushButton(QStringLiteral("Consulta"));
    QPushButton* fallback = new QPushButton(QStringLiteral("OK"));
    QToolButton* tool = new QToolButton;
    QCheckBox* check = new QCheckBox(QStringLiteral("x"));
    QLineEdit* line = new QLineEdit;
    QStringList pressed;
};

TEST(EnterPressesButton, EnterPressesTheFocusedButtonInWindowsAndDialogsAlike)
{
    const platform::ui::EnterPressesButton rule;
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "dialog" : "window");
        Window w(dialog);
        EXPECT_EQ(w.enterOn(w.plain), QStringList{"plain"});
        EXPECT_EQ(w.enterOn(w.plain, Qt::KeypadModifier, Qt::Key_Enter), QStringList{"plain"});
        EXPECT_EQ(w.enterOn(w.tool), QStringList{"tool"});
        EXPECT_EQ(w.enterOn(w.fallback), QStringList{"fallback"});
        // A disabled button is never the focus; a check box keeps Space for itself.
        EXPECT_FALSE(w.enterOn(w.check).contains(QStringLiteral("check")));
        // Other controls keep their own Enter.
        EXPECT_TRUE(w.enterOn(w.line).contains(QStringLiteral("line")));
        // With a modifier, Enter is not a press.
        EXPECT_FALSE(w.enterOn(w.plain, Qt::ControlModifier).contains(QStringLiteral("plain")));
    }
}

TEST(EnterPressesButton, WithoutTheRuleADialogsEnterGoesToItsDefaultButton)
{
    // What the rule mends: Qt hands Enter to the default button, not the focused one.
    Window w(true);
    EXPECT_EQ(w.enterOn(w.plain), QStringList{"fallback"});
    {
        const platform::ui::EnterPressesButton rule;
        EXPECT_EQ(w.enterOn(w.plain), QStringList{"plain"});
    }
    // Gone with its owner.
    EXPECT_EQ(w.enterOn(w.plain), QStringList{"fallback"});
}

} // namespace
