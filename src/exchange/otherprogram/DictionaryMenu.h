#pragma once

#include "exchange/otherprogram/DictionaryFiles.h"

#include <QList>
#include <QString>

namespace exchange {

// The utilities menu's file actions for the other order program: each runs its action for
// today and shows what came of it through the current dialogs.
class DictionaryMenu
{
public:
    DictionaryMenu(platform::db::Connection& db, platform::db::Transaction& sessao);

    void writeDictionary1();
    void writeDictionary2();
    // Asks for the packaging first.
    void writeDictionary3();
    void writeDictionary4();
    void writeInconsistencyFile();

    // The utilities menu's items, by their names in the main window, with what each does.
    struct MenuAction
    {
        QString menuItem;
        void (DictionaryMenu::*click)();
    };
    static const QList<MenuAction>& menuActions();

    // An error (caption "Erro", on top of everything) or an information; an empty text shows nothing.
    static void show(const DictionaryOutcome& outcome);

private:
    DictionaryFiles files() const;

    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
};

} // namespace exchange
