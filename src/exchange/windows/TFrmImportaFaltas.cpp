/*
 * Builds the shortage import options dialog in code: a two-choice button group for the billing
 * condition with a line edit shown only for the second choice, a branch combo box, and OK and
 * cancel buttons. ask refills the branches, runs the dialog modally and turns the answer into
 * ShortageImportOptions. Each widget carries an object name, so it can be found by name.
 */
#include "exchange/windows/TFrmImportaFaltas.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace exchange {

TFrmImportaFaltas::TFrmImportaFaltas(std::function<QStringList()> branches, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_branches(std::move(branches))
{
    setObjectName(QStringLiteral("FRMIMPORTAFALTAS"));
    setWindowTitle(QStringLiteral("Opções para importação de faltas"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Tipo de Faturamento"), this);
    auto* choices = new QVBoxLayout(group);
    m_rgfaturamento = new QButtonGroup(this);
    m_rgfaturamento->setObjectName(QStringLiteral("rgfaturamento"));
    const QStringList items = {QStringLiteral("Deixa o mesma do pedido"), QStringLiteral("Escolher uma nova")};
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], group);
        // Ids 0 and 1 are the values ShortageImportOptions::from reads, where 1 takes the typed
        // condition.
        m_rgfaturamento->addButton(radio, i);
        choices->addWidget(radio);
    }
    // Starts on the first choice, so checkedId is never -1.
    m_rgfaturamento->button(0)->setChecked(true);
    m_edfat = new QLineEdit(group);
    m_edfat->setObjectName(QStringLiteral("edfat"));
    choices->addWidget(m_edfat);
    layout->addWidget(group);

    auto* label = new QLabel(QStringLiteral("Local para Faturamento"), this);
    label->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label);
    m_empresa = new QComboBox(this);
    m_empresa->setObjectName(QStringLiteral("JvCEMPRESA"));
    layout->addWidget(m_empresa);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("CANCELAR"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_rgfaturamento, &QButtonGroup::idClicked, this, [this] { rgfaturamentoClick(); });
    // Run once here, so the edit starts hidden to match the default choice.
    rgfaturamentoClick();
}

void TFrmImportaFaltas::FormShow()
{
    // Cleared and refilled on each showing, so branches added between imports appear. With no
    // branches the index is -1 and the text empty.
    m_empresa->clear();
    if (m_branches)
        m_empresa->addItems(m_branches());
    m_empresa->setCurrentIndex(m_empresa->count() > 0 ? 0 : -1);
}

void TFrmImportaFaltas::rgfaturamentoClick()
{
    m_edfat->setVisible(m_rgfaturamento->checkedId() == 1);
}

std::optional<ShortageImportOptions> TFrmImportaFaltas::ask()
{
    FormShow();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // With the first choice checked, from drops whatever is left in the edit.
    return ShortageImportOptions::from(m_rgfaturamento->checkedId(), m_edfat->text(), m_empresa->currentText());
}

} // namespace exchange
