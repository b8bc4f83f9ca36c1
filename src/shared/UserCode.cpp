/*
 * Decides whether a user code is usable by checking every character, and echoes the code back in
 * the message.
 */
#include "shared/UserCode.h"

#include "platform/os/CodePage.h"

namespace shared {

namespace {

bool isControl(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

bool fitsCodePage(QChar c)
{
    using platform::os::CodePage;
    // A character fits when encoding it to the code page and decoding it back gives the same
    // character.
    return CodePage::decode(CodePage::encode(QStringView(&c, 1))) == QString(c);
}

} // namespace

QString userCodeProblem(const QString& code)
{
    if (code.trimmed().isEmpty())
        return QStringLiteral("Código do usuário não informado.");
    bool bad = false;
    QString shown;
    for (const QChar c : code) {
        const bool control = isControl(c.unicode());
        bad = bad || control || c == u'|' || c == u'/' || c == u'\\' || !fitsCodePage(c);
        // Control characters are echoed as "?" so the message stays on one line. The loop goes on
        // past the first bad character so that the echo is complete.
        shown += control ? QChar(u'?') : c;
    }
    if (!bad)
        return {};
    return QStringLiteral("Código do usuário inválido: \"%1\". Ele não pode conter \"|\", \"/\", \"\\\", "
                          "caracteres de controle nem caracteres fora do alfabeto do sistema.")
        .arg(shown);
}

} // namespace shared
