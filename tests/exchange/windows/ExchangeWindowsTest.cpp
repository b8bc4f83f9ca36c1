#include "exchange/windows/TFrmPrograms.h"
#include "exchange/windows/Tfrmesolhaconexao.h"

#include "../../orders/DemoOrderFolder.h"
#include "core/config/ConfigRow.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

// A window manager's title bar over the dialog has room for its whole caption beside the bar's
// buttons (its three short options alone made it narrower than that).
TEST(Tfrmesolhaconexao, IsWideEnoughForItsWholeCaption)
{
    exchange::Tfrmesolhaconexao dialog;
    dialog.show();
    QApplication::processEvents();
    QFont caption = QApplication::font();
    caption.setBold(true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tipo de requisição"));
    EXPECT_GE(dialog.width(), QFontMetrics(caption).horizontalAdvance(dialog.windowTitle()) + 100);
}

// OK with no item chosen says so and brings the dialog back; what is chosen then comes out, a
// return request with its date. Cancel gives nothing.
TEST(Tfrmesolhaconexao, AsksAgainUntilAnItemIsChosenOrTheUserCancels)
{
    platform::ui::ScriptedDialogs dialogs;
    exchange::Tfrmesolhaconexao dialog;
    int shown = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!dialog.isVisible())
            return;
        ++shown;
        if (shown == 1) {
            EXPECT_EQ(dialog.TEscolha()->checkedId(), -1);
            dialog.btnok()->click();
        } else {
            dialog.TEscolha()->button(2)->click();
            dialog.dtp1()->setDate(QDate(2026, 12, 1));
            dialog.btnok()->click();
        }
    });
    user.start(5);
    const exchange::RequestChoice choice = dialog.ask(-1);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(dialogs.texts(), QStringList{"Escolha uma opção de conexão."});
    EXPECT_TRUE(choice.accepted);
    EXPECT_EQ(choice.item, 2);
    EXPECT_EQ(choice.date, QDate(2026, 12, 1));

    // Opened on the item asked for; Cancel gives nothing.
    QObject::disconnect(&user, nullptr, nullptr, nullptr);
    int preselected = -2;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!dialog.isVisible())
            return;
        preselected = dialog.TEscolha()->checkedId();
        dialog.reject();
    });
    EXPECT_FALSE(dialog.ask(0).accepted);
    EXPECT_EQ(preselected, 0);
}

// A cleared date is asked for before anything else, and the dialog stays open on the date;
// "Hoje" gives it back.
TEST(Tfrmesolhaconexao, AClearedDateIsAskedFor)
{
    platform::ui::ScriptedDialogs dialogs;
    exchange::Tfrmesolhaconexao dialog;
    int step = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!dialog.isVisible() || step > 2)
            return;
        QPushButton* clear = dialog.findChild<QPushButton*>(QStringLiteral("btnLimpar"));
        QPushButton* today = dialog.findChild<QPushButton*>(QStringLiteral("btnHoje"));
        ASSERT_TRUE(clear && today);
        switch (step++) {
        case 0:
            clear->click();
            EXPECT_EQ(dialog.dtp1()->text().trimmed(), QString());
            dialog.btnok()->click();
            break;
        case 1:
            EXPECT_TRUE(dialog.isVisible());
            today->click();
            dialog.btnok()->click();
            break;
        }
    });
    user.start(5);
    const exchange::RequestChoice choice = dialog.ask(2);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Informe uma data!"));
    EXPECT_EQ(dialogs.messages()[0].caption, QStringLiteral("Data inválida!"));
    EXPECT_EQ(dialogs.messages()[0].icon, platform::ui::Icon::Error);
    EXPECT_TRUE(dialogs.messages()[0].topMost);
    EXPECT_TRUE(choice.accepted);
    EXPECT_EQ(choice.item, 2);
    EXPECT_EQ(choice.date, QDate::currentDate());
}

// The folder rows' pickers show the program folder's folder picture when it is there.
TEST(TFrmPrograms, TheFolderPickersTakeTheFolderPicture)
{
    DemoOrderFolder demo;
    core::ConfigRow(demo.db(), demo.sessao()).insertIfMissing(QStringLiteral("12"));
    core::ProgramSettings settings(demo.db(), demo.sessao());
    const QStringList folders{"DIRPEDIDO", "DIRRETORNO", "DIRPRECO", "DIRDICIONA"};
    {
        exchange::TFrmPrograms window(settings, "12", "1.0.0.0", "1.0.0.0");
        window.show();
        window.resize(700, 500);
        QApplication::processEvents();
        for (const QString& name : folders) {
            ASSERT_TRUE(window.picker(name)) << name.toStdString();
            EXPECT_TRUE(window.picker(name)->icon().isNull()) << name.toStdString();
        }
        window.reject();
    }
    QDir().mkpath(demo.folder().file("icons"));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(demo.folder().file("icons/directry.bmp"), "BMP"));
    exchange::TFrmPrograms window(settings, "12", "1.0.0.0", "1.0.0.0");
    window.show();
    window.resize(700, 500);
    QApplication::processEvents();
    for (const QString& name : folders) {
        ASSERT_TRUE(window.picker(name)) << name.toStdString();
        EXPECT_FALSE(window.picker(name)->icon().isNull()) << name.toStdString();
    }
    EXPECT_FALSE(window.picker("ARQPEDIDO"));
    window.reject();
}
