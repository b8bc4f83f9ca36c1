#include "platform/ui/qt/FileDialogDates.h"
#include "platform/ui/qt/QtTranslations.h"

#include "support/Waiting.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

// The spreadsheet and folder pickers list a file's date as the program writes dates, whatever
// the machine's language (here the test's, which would give "17 Dec 2026" or "12/17/26").
TEST(FileDialogDates, TheDateColumnIsWrittenAsEveryDateOfTheProgram)
{
    QTemporaryDir folder;
    QFile sheet(folder.filePath(QStringLiteral("pedido.xlsx")));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write("x");
    ASSERT_TRUE(sheet.flush());
    ASSERT_TRUE(sheet.setFileTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7)), QFileDevice::FileModificationTime));
    sheet.close();

    QFileDialog dialog(nullptr, QStringLiteral("Importar itens de planilha"), folder.path());
    platform::ui::usePortugueseDates(dialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(view);
    QString shown;
    EXPECT_TRUE(testing_support::waitFor([&] {
        const QAbstractItemModel* model = view->model();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row)
            if (model->index(row, 0, root).data().toString() == QStringLiteral("pedido.xlsx"))
                shown = model->index(row, 3, root).data().toString();
        return !shown.isEmpty();
    }));
    EXPECT_EQ(shown, QStringLiteral("05/03/2026 14:07"));
    dialog.close();
}

// The widgets' own month names (a date edit's calendar) in Portuguese.
TEST(FileDialogDates, TheWidgetsMonthNamesArePortuguese)
{
    platform::ui::installPortugueseTranslations();
    EXPECT_EQ(QLocale().monthName(3), QStringLiteral("março"));
}

// The type column of the file pickers in Portuguese too: a folder is a "Pasta", a file goes by
// its kind's name; nothing left in English.
TEST(FileDialogDates, TheTypeColumnSpeaksPortuguese)
{
    ASSERT_TRUE(platform::ui::installPortugueseTranslations());
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("planilhas")));
    for (const char* name : {"pedido.xlsx", "leiame"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QFileDialog dialog(nullptr, QStringLiteral("Importar itens de planilha"), folder.path());
    platform::ui::usePortugueseDates(dialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(view);
    QMap<QString, QString> types;
    EXPECT_TRUE(testing_support::waitFor([&] {
        const QAbstractItemModel* model = view->model();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row)
            types[model->index(row, 0, root).data().toString()] = model->index(row, 2, root).data().toString();
        return types.size() == 3;
    }));
    EXPECT_EQ(types.value(QStringLiteral("planilhas")), QStringLiteral("Pasta"));
    // Files by the system's own names of their kinds, in Portuguese already.
    for (const char* file : {"pedido.xlsx", "leiame"}) {
        EXPECT_FALSE(types.value(QLatin1String(file)).isEmpty()) << file;
        EXPECT_FALSE(types.value(QLatin1String(file)).contains(QStringLiteral("File"))) << file;
    }
    dialog.close();
}
