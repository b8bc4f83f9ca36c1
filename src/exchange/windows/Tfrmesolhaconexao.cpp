/*
 * Builds the request dialog: three radio options in an exclusive button group, a date edit that
 * can be cleared, and OK and Cancel. btnokClick checks the date and then the choice. A missing
 * choice ends exec() with a third result code, and ask() then runs exec() again with the dialog
 * reset. Only OK with a choice, or Cancel, leaves that loop.
 */
#include "exchange/windows/Tfrmesolhaconexao.h"

#include "platform/os/Clock.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/qt/WindowFit.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace exchange {

namespace {

// NoDate is both the edit's minimum and the value "Limpar" sets. With the special value text, the
// cleared edit shows a blank, and btnokClick can tell it apart from a real date.
const QDate NoDate(1900, 1, 1);

} // namespace

Tfrmesolhaconexao::Tfrmesolhaconexao(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmesolhaconexao"));
    setWindowTitle(QStringLiteral("Tipo de requisição"));
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QGroupBox(QStringLiteral("Você deseja?"), this);
    panel->setObjectName(QStringLiteral("panRadioGroup"));
    auto* options = new QVBoxLayout(panel);
    m_escolha = new QButtonGroup(this);
    m_escolha->setObjectName(QStringLiteral("TEscolha"));
    const QStringList items = {QStringLiteral("Enviar pedidos"), QStringLiteral("Solicitar carga digitador"),
                               QStringLiteral("Solicitar retorno pedido")};
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], panel);
        // The id is the option's index (0 send orders, 1 load, 2 returns), which is what
        // checkedId(), preselected and RequestChoice::item all use.
        m_escolha->addButton(radio, i);
        options->addWidget(radio);
    }
    m_dtp1 = new QDateEdit(panel);
    m_dtp1->setObjectName(QStringLiteral("dtp1"));
    m_dtp1->setCalendarPopup(true);
    m_dtp1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The date can be cleared: the edit's lowest date stands for "no date" and shows blank.
    m_dtp1->setMinimumDate(NoDate);
    m_dtp1->setSpecialValueText(QStringLiteral(" "));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_dtp1, 1);
    auto* today = new QPushButton(QStringLiteral("Hoje"), panel);
    today->setObjectName(QStringLiteral("btnHoje"));
    auto* clear = new QPushButton(QStringLiteral("Limpar"), panel);
    clear->setObjectName(QStringLiteral("btnLimpar"));
    // autoDefault is off so that Enter goes to OK, the default button, rather than to whichever of
    // these date buttons has the focus.
    for (QPushButton* button : {today, clear}) {
        button->setAutoDefault(false);
        dateRow->addWidget(button);
    }
    connect(today, &QPushButton::clicked, this, [this] { m_dtp1->setDate(QDate::currentDate()); });
    connect(clear, &QPushButton::clicked, this, [this] { m_dtp1->setDate(NoDate); });
    options->addLayout(dateRow);
    layout->addWidget(panel);

    auto* buttons = new QHBoxLayout;
    m_btnok = new QPushButton(QStringLiteral("OK"), this);
    m_btnok->setObjectName(QStringLiteral("btnok"));
    m_btnok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancelar"));
    buttons->addStretch();
    buttons->addWidget(m_btnok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_btnok, &QPushButton::clicked, this, &Tfrmesolhaconexao::btnokClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Its options are short: the window manager's title bar would cut the caption.
    platform::ui::keepCaptionWhole(this);
}

void Tfrmesolhaconexao::btnokClick()
{
    // An empty date keeps the dialog open, since done is not called, and puts the focus back in
    // the date.
    if (m_dtp1->date() == NoDate) {
        platform::ui::Dialogs::current().show(platform::ui::Message{QStringLiteral("Informe uma data!"),
                                                                    QStringLiteral("Data inválida!"), platform::ui::Icon::Error,
                                                                    platform::ui::Buttons::Ok, platform::ui::Answer::None, true});
        m_dtp1->setFocus();
        return;
    }
    if (m_escolha->checkedId() < 0) {
        platform::ui::Dialogs::current().show(platform::ui::Message{QStringLiteral("Escolha uma opção de conexão."),
                                                                    QStringLiteral("Informação"),
                                                                    platform::ui::Icon::Error});
        if (QAbstractButton* first = m_escolha->button(0))
            first->setFocus();
        // Rejected + 2 is 2, a result that is neither Accepted (1) nor Rejected (0); ask() treats
        // it as "show again".
        done(QDialog::Rejected + 2); // neither OK nor Cancel: the dialog comes back
        return;
    }
    accept();
}

RequestChoice Tfrmesolhaconexao::ask(int preselected)
{
    for (;;) {
        // Each round resets the date to today and the checks to preselected. Exclusivity is off
        // while checking because an exclusive group cannot be left with no button checked, which
        // is the case when preselected matches no id.
        m_dtp1->setDate(platform::os::Clock::today());
        m_escolha->setExclusive(false);
        for (QAbstractButton* button : m_escolha->buttons())
            button->setChecked(m_escolha->id(button) == preselected);
        m_escolha->setExclusive(true);
        const int result = exec();
        RequestChoice choice;
        choice.item = m_escolha->checkedId();
        choice.date = m_dtp1->date();
        if (result == QDialog::Accepted) {
            choice.accepted = true;
            return choice;
        }
        if (result == QDialog::Rejected)
            return choice;
        // After a "choose an option" round checkedId() is -1, so the next round shows no option
        // selected.
        preselected = choice.item;
    }
}

} // namespace exchange
