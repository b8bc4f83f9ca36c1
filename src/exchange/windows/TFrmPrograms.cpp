/*
 * The configuration dialog for the order programs. It lists the program choices, shows the chosen
 * program's description and nine folder and file fields, and saves them through ProgramSettings.
 * Fields, fieldOf and m_fields share one order, so index i links a line edit to one ProgramRow
 * member. Edits are stored when the user switches program, presses save, or closes the dialog. A
 * failed save shows the error and keeps the dialog open.
 */
#include "exchange/windows/TFrmPrograms.h"

#include "platform/os/Paths.h"
#include "platform/ui/qt/FileDialogDates.h"
#include "platform/ui/Dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace exchange {

namespace {

// The object name, the caption, and whether the field is a folder with a picker button.
struct FieldEntry
{
    const char* name;
    const char* caption;
    bool folder;
};

// The order must match fieldOf's array, entry for entry.
const FieldEntry Fields[] = {
    {"DIRPEDIDO", "DIR. PEDIDO....:", true},   {"ARQPEDIDO", "ARQ. PEDIDO....:", false},
    {"DIRRETORNO", "DIR. RETORNO...:", true},  {"ARQRETORNO", "ARQ. RETORNO/NF:", false},
    {"ARQNFE", "NF:", false},                  {"DIRPRECO", "DIR. PRECO.....:", true},
    {"ARQPRECO", "ARQ. PRECO.....:", false},   {"DIRDICIONA", "DIR. DICIONARIO:", true},
    {"ARQDICIONA", "ARQ. DICIONARIO:", false},
};

// Callers pass indexes of m_fields, which has one edit per Fields entry, 0 to 8.
QString* fieldOf(core::ProgramRow& row, int i)
{
    QString* const fields[] = {&row.DIRPEDIDO, &row.ARQPEDIDO, &row.DIRRETORNO, &row.ARQRETORNO, &row.ARQNFE,
                        &row.DIRPRECO,  &row.ARQPRECO,  &row.DIRDICIONA, &row.ARQDICIONA};
    return fields[i];
}

} // namespace

TFrmPrograms::TFrmPrograms(core::ProgramSettings& settings, const QString& userCode, const QString& version,
                           const QString& libraryVersion, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_settings(settings)
{
    setObjectName(QStringLiteral("FRMPROGRAMS"));
    setWindowTitle(QStringLiteral("Configuração"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    auto* user = new QLabel(userCode, this);
    user->setObjectName(QStringLiteral("cxDBLabel1"));
    top->addRow(QStringLiteral("Usuario"), user);
    auto* lblversao = new QLabel(version, this);
    lblversao->setObjectName(QStringLiteral("lblversao"));
    top->addRow(QStringLiteral("Versao"), lblversao);
    auto* lblversaodll = new QLabel(libraryVersion, this);
    lblversaodll->setObjectName(QStringLiteral("lblversaodll"));
    top->addRow(QStringLiteral("Versao Dll"), lblversaodll);
    m_programs = new QComboBox(this);
    m_programs->setObjectName(QStringLiteral("cxDBLookupComboBox1"));
    for (const core::ProgramChoice& p : m_settings.programs())
        m_programs->addItem(p.DESCRICAO.toUpper(), p.CODIGO);
    top->addRow(QStringLiteral("Programa Utilizado"), m_programs);
    layout->addLayout(top);

    auto* card = new QFormLayout;
    m_descricao = new QLabel(this);
    card->addRow(QStringLiteral("DESCRIÇÃO......:"), m_descricao);
    // Up to 60 characters with no backslash, slash or colon, so a file field cannot hold a folder
    // or a drive; the validator matches the whole input.
    const QRegularExpression fileName(QStringLiteral("[^\\\\/:]{0,60}"));
    for (const FieldEntry& field : Fields) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(field.name));
        QWidget* row = edit;
        if (field.folder) {
            auto* box = new QWidget(this);
            auto* h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(edit);
            auto* pick = new QToolButton(box);
            pick->setObjectName(QLatin1String(field.name) + QStringLiteral("Picker"));
            pick->setText(QStringLiteral("..."));
            // Opens at the current text; the choice replaces it only when the dialog is accepted
            // with a selection.
            connect(pick, &QToolButton::clicked, this, [this, edit] {
                QFileDialog dialog(this, QString(), edit->text());
                dialog.setFileMode(QFileDialog::Directory);
                dialog.setOption(QFileDialog::ShowDirsOnly, true);
                platform::ui::usePortugueseDates(dialog);
                if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                    edit->setText(dialog.selectedFiles().first());
            });
            h->addWidget(pick);
            row = box;
        } else {
            // File names: upper case, no folder.
            edit->setValidator(new QRegularExpressionValidator(fileName, edit));
            // The order file name is also capped at 22 characters.
            if (QLatin1String(field.name) == QLatin1String("ARQPEDIDO"))
                edit->setMaxLength(22);
            // Upper-cases only what the user types, since textEdited does not fire for setText.
            // Names loaded in showProgram keep their stored case. The cursor is restored because
            // setText moves it to the end.
            connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
                const int cursor = edit->cursorPosition();
                edit->setText(text.toUpper());
                edit->setCursorPosition(cursor);
            });
        }
        card->addRow(QLatin1String(field.caption), row);
        m_fields << edit;
    }
    layout->addLayout(card);
    auto* save = new QPushButton(QStringLiteral("&Gravar e Sair"), this);
    save->setObjectName(QStringLiteral("Button1"));
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(save);

    const int current = m_settings.current();
    // When the current code is not listed, findData gives -1 and the first program is chosen. With
    // no programs, currentData gives 0.
    m_programs->setCurrentIndex(std::max(0, m_programs->findData(current)));
    // activated fires only on the user's choice, not on the setCurrentIndex above.
    connect(m_programs, &QComboBox::activated, this, &TFrmPrograms::DBLookupComboBox1CloseUp);
    showProgram(m_programs->currentData().toInt());
}

QLineEdit* TFrmPrograms::field(const QString& name) const
{
    for (QLineEdit* edit : m_fields) {
        if (edit->objectName() == name)
            return edit;
    }
    return nullptr;
}

QToolButton* TFrmPrograms::picker(const QString& name) const
{
    // Found by the name the constructor gave it; null for file fields, which have no picker.
    return findChild<QToolButton*>(name + QStringLiteral("Picker"));
}

void TFrmPrograms::FormResize()
{
    // The icon is set only when its file exists, and is set again on every resize.
    if (!platform::os::Paths::exists(u"Icons\\DIRECTRY.BMP"))
        return;
    const QIcon folder(platform::os::Paths::resolve(u"Icons\\DIRECTRY.BMP"));
    for (const FieldEntry& entry : Fields) {
        if (QToolButton* pick = entry.folder ? picker(QLatin1String(entry.name)) : nullptr)
            pick->setIcon(folder);
    }
}

void TFrmPrograms::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TFrmPrograms::showProgram(int codigo)
{
    // m_row keeps the row as loaded; store writes the edits back into it.
    m_row = m_settings.program(codigo);
    m_descricao->setText(m_row.DESCRICAO);
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(*fieldOf(m_row, i));
}

void TFrmPrograms::DBLookupComboBox1CloseUp()
{
    // When saving the current program fails, the fields and m_row stay on that program.
    if (!store())
        return;
    const int codigo = m_programs->currentData().toInt();
    m_settings.choose(codigo);
    showProgram(codigo);
}

bool TFrmPrograms::store()
{
    // Code 0 means no program row is loaded: nothing is saved, and leaving is allowed.
    if (m_row.CODIGO == 0)
        return true;
    for (int i = 0; i < m_fields.size(); ++i)
        *fieldOf(m_row, i) = m_fields[i]->text();
    if (const platform::os::Status saved = m_settings.save(m_row); !saved) {
        platform::ui::error(saved.error());
        return false;
    }
    return true;
}

void TFrmPrograms::done(int result)
{
    // Covers both accept and reject, the save button and Escape; the dialog closes only once the
    // save succeeds.
    if (store())
        QDialog::done(result);
}

void TFrmPrograms::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar follows the same rule: a failed save keeps the dialog open.
    if (store())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

} // namespace exchange
