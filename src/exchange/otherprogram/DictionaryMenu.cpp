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
    static const QList<MenuAction> actions{
        {QStringLiteral("GerarDicionario1"), &DictionaryMenu::GerarDicionario1Click},
        {QStringLiteral("GerarDicionario2"), &DictionaryMenu::GerarDicionario2Click},
        {QStringLiteral("GerarDicionario3"), &DictionaryMenu::GerarDicionario3Click},
        {QStringLiteral("GerarDicionario4"), &DictionaryMenu::GerarDicionario4Click},
        {QStringLiteral("GerarInconsistencia1"), &DictionaryMenu::GerarInconsistencia1Click},
    };
    return actions;
}

DictionaryFiles DictionaryMenu::files() const
{
    return DictionaryFiles(m_db, m_sessao, platform::os::Clock::today());
}

void DictionaryMenu::show(const DictionaryOutcome& outcome)
{
    if (outcome.message.isEmpty())
        return;
    using namespace platform::ui;
    if (outcome.isError())
        Dialogs::current().show(Message{outcome.message, QStringLiteral("Erro"), Icon::Error, Buttons::Ok, Answer::None, true});
    else
        Dialogs::current().show(Message{outcome.message, QStringLiteral("Informação"), Icon::Information});
}

void DictionaryMenu::GerarDicionario1Click()
{
    show(files().WriteDictionaryFiles(true));
}

void DictionaryMenu::GerarDicionario2Click()
{
    show(files().writeDictionary2());
}

void DictionaryMenu::GerarDicionario3Click()
{
    using namespace platform::ui;
    const ButtonDialog question{QStringLiteral("Informe a embalagem à ser utilizada:"), QStringLiteral("Confirmação"),
                                Icon::Information, {QStringLiteral("&Unidade"), QStringLiteral("&Caixa")}, {}, 1};
    const bool unit = Dialogs::current().show(question) == Answer::Yes;
    show(files().writeDictionary3(unit ? QStringLiteral("UN") : QStringLiteral("CX")));
}

void DictionaryMenu::GerarDicionario4Click()
{
    show(files().writeDictionary4());
}

void DictionaryMenu::GerarInconsistencia1Click()
{
    show(files().writeInconsistency());
}

} // namespace exchange
