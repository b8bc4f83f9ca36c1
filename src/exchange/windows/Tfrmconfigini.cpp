/*
 * Builds the access dialog: a read-only explanation, the user-code field and an OK button that
 * stores the code through core::TessoraIni. The validator filters what can be typed, and each edit
 * is turned to upper case. code() normalizes the field text. ask() runs a fresh dialog modally and
 * returns that code once it closes.
 */
#include "exchange/windows/Tfrmconfigini.h"

#include "core/config/TessoraIni.h"
#include "platform/ui/Dialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

namespace exchange {

Tfrmconfigini::Tfrmconfigini(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmconfigini"));
    setWindowTitle(QStringLiteral("Configuração de acesso"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    // Only read: the dialog opens with the focus in the code, where the user types.
    text->setFocusPolicy(Qt::NoFocus);
    text->setPlainText(QStringLiteral(
        "Informe o código de usuário fornecido pelo suporte da distribuidora.\n"
        "Com um código válido, o programa se conecta ao servidor e recebe a carga completa."));
    layout->addWidget(text);
    auto* label = new QLabel(QStringLiteral("Codigo do usuário"), this);
    label->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label);
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setMaxLength(core::maxTypedUserCode);
    // Only what a user code can hold reaches the file, the command line and the login: no
    // control character, no "|", "/" or "\" (see shared::userCodeProblem).
    m_edit1->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^\\x00-\\x1f\\x7f-\\x9f|/\\\\]{0,%1}").arg(core::maxTypedUserCode)), m_edit1));
    // textEdited fires only for user edits, so the setText below does not run this handler again.
    // The cursor is saved and restored because setText moves it to the end.
    connect(m_edit1, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const int cursor = m_edit1->cursorPosition();
        m_edit1->setText(typed.toUpper());
        m_edit1->setCursorPosition(cursor);
    });
    label->setBuddy(m_edit1);
    layout->addWidget(m_edit1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cxButton9"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &Tfrmconfigini::Button1Click);
    layout->addWidget(ok);
    // rect() is the dialog's own size here, so the dialog's centre lands on the centre of the
    // screen's available area. With no primary screen the position is left to the window manager.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString Tfrmconfigini::code() const
{
    return core::normalizeUserCode(m_edit1->text());
}

void Tfrmconfigini::Button1Click()
{
    // A failed store shows its error and returns with the dialog still open, so the user can
    // correct the code or try again.
    if (const platform::os::Status stored = core::TessoraIni::storeUserCode(code()); !stored) {
        platform::ui::error(stored.error());
        return;
    }
    accept();
}

QString Tfrmconfigini::ask()
{
    // code() is read once exec() ends, whichever way the dialog was closed.
    Tfrmconfigini dialog;
    dialog.exec();
    return dialog.code();
}

} // namespace exchange
