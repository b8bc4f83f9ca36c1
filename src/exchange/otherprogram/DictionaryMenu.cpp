/*
 * Connects the utilities menu items to the file actions. Each click builds a new `DictionaryFiles`
 * dated today, runs one action, and passes its outcome to `show`, which picks an error or
 * information dialog.
 */
#include "exchange/otherprogram/DictionaryMenu.h"

#include "platform/os/Clock.h"
#include "platform/ui/Dialogs.h"

namespace exchange {

DictionaryMenu::DictionaryMenu(platform::db::Connection& db, platform::db::Transaction& sessao)
    : m_db(db), m_sessao(sessao)
{
}

const QList<DictionaryMenu::MenuAction>& DictionaryMenu::menuActions()
{
    // Built once; each item name points to the member that its click calls.
    static const QList<MenuAction> actions{
        {QStringLiteral("GerarDicionario1"), &DictionaryMenu::writeDictionary1},
        {QStringLiteral("GerarDicionario2"), &DictionaryMenu::writeDictionary2},
        {QStringLiteral("GerarDicionario3"), &DictionaryMenu::writeDictionary3},
        {QStringLiteral("GerarDicionario4"), &DictionaryMenu::writeDictionary4},
        {QStringLiteral("GerarInconsistencia1"), &DictionaryMenu::writeInconsistencyFile},
    };
    return actions;
}

DictionaryFiles DictionaryMenu::files() const
{
    // A new object for each click, so the price lines carry the date of the click.
    return DictionaryFiles(m_db, m_sessao, platform::os::Clock::today());
}

void DictionaryMenu::show(const DictionaryOutcome& outcome)
{
    // An empty text, such as a quiet success or an empty dictionary, shows no dialog.
    if (outcome.message.isEmpty())
        return;
    using namespace platform::ui;
    if (outcome.isError())
        Dialogs::current().show(Message{outcome.message, QStringLiteral("Erro"), Icon::Error, Buttons::Ok, Answer::None, true});
    else
        Dialogs::current().show(Message{outcome.message, QStringLiteral("Informação"), Icon::Information});
}

void DictionaryMenu::writeDictionary1()
{
    show(files().WriteDictionaryFiles(true));
}

void DictionaryMenu::writeDictionary2()
{
    show(files().writeDictionary2());
}

void DictionaryMenu::writeDictionary3()
{
    using namespace platform::ui;
    const ButtonDialog question{QStringLiteral("Informe a embalagem à ser utilizada:"), QStringLiteral("Confirmação"),
                                Icon::Information, {QStringLiteral("&Unidade"), QStringLiteral("&Caixa")}, {}, 1};
    // Only a Yes answer picks "UN". Any other answer picks "CX".
    const bool unit = Dialogs::current().show(question) == Answer::Yes;
    show(files().writeDictionary3(unit ? QStringLiteral("UN") : QStringLiteral("CX")));
}

void DictionaryMenu::writeDictionary4()
{
    show(files().writeDictionary4());
}

void DictionaryMenu::writeInconsistencyFile()
{
    show(files().writeInconsistency());
}

} // namespace exchange
