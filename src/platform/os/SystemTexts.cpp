/*
 * Maps error texts from the system, the database engine, the network and OpenSSL to Portuguese
 * sentences a user can act on. find scans the whole KnownTexts table for phrases contained in the
 * text, ignoring case. The earliest table row found picks the sentence, while the smallest
 * position among all phrases found marks where to insert it. explained puts the sentence on a line
 * of its own before the line holding that position; explainedInline puts it in front, with the
 * original text on one line in parentheses. Both return the text unchanged when no phrase is found
 * or the sentence is already there.
 */
#include "platform/os/SystemTexts.h"

#include <array>

namespace platform::os {

namespace {

struct Known
{
    const char* phrase; // as the system writes it; compared ignoring letter case
    const char* sentence;
};

// Sentences shared by several rows that name one reason, such as the two mismatch phrases.
constexpr const char* NotItsAddress =
    "O certificado do servidor não é do endereço em tessora.ini: o endereço pode estar errado, ou outro servidor respondeu "
    "no lugar do da distribuidora. Confira o endereço do servidor com a distribuidora ou avise o suporte.";
constexpr const char* UntrustedRoot =
    "O certificado do servidor não é de uma autoridade confiável: pode ser outro servidor no lugar do da distribuidora. "
    "Avise o suporte.";
constexpr const char* OldProtocol =
    "O servidor só aceita uma versão antiga do protocolo de segurança (TLS), que este computador recusa por não ser "
    "segura. Avise o suporte: o servidor precisa ser atualizado.";

// The more particular phrases first: an engine text holds several of them.
const std::array<Known, 31> KnownTexts{{
    {"File size is less than expected",
     "O arquivo do banco de dados está incompleto, menor do que deveria (foi cortado ou copiado pela metade). "
     "Restaure uma cópia de segurança do banco de dados ou avise o suporte."},
    {"file is not a valid database",
     "O arquivo do banco de dados está danificado ou não é um banco de dados. Restaure uma cópia de segurança ou avise o suporte."},
    {"database file appears corrupt",
     "O arquivo do banco de dados está danificado. Restaure uma cópia de segurança ou avise o suporte."},
    {"Your user name and password are not defined",
     "O banco de dados recusou o usuário ou a senha de settings.conf. Avise o suporte."},
    {"lock time-out on wait transaction",
     "O banco de dados está ocupado com outra operação. Aguarde um momento e tente de novo."},
    {"deadlock", "O banco de dados está ocupado com outra operação. Aguarde um momento e tente de novo."},
    {"No space left on device", "Não há mais espaço no disco. Libere espaço e tente de novo."},
    {"Permission denied", "O sistema negou acesso a um arquivo ou pasta. Verifique as permissões da pasta do programa ou avise o suporte."},
    {"Is a directory", "Há uma pasta com o nome do arquivo a gravar. Renomeie ou remova essa pasta e tente de novo."},
    {"Read-only file system", "O disco não aceita gravação. Verifique o disco ou avise o suporte."},
    {"I/O error", "Falhou a leitura ou a gravação de um arquivo no disco. Verifique o disco e tente de novo; se continuar, avise o suporte."},
    {"Connection refused",
     "O servidor recusou a conexão: ele pode estar fora do ar, ou o endereço e a porta em tessora.ini estão errados. "
     "Tente de novo em alguns minutos; se continuar, avise o suporte."},
    {"Connection timed out", "O servidor não respondeu a tempo. Verifique a conexão com a internet e tente de novo."},
    {"Connection reset by peer", "O servidor encerrou a conexão no meio da troca de dados. Conecte de novo."},
    {"Broken pipe", "A conexão com o servidor caiu no meio da troca de dados. Conecte de novo."},
    {"Network is unreachable", "Não há rede até o servidor. Verifique a conexão com a internet e tente de novo."},
    {"No route to host", "Não há rede até o servidor. Verifique a conexão com a internet e tente de novo."},
    {"Name or service not known",
     "O nome do servidor não foi encontrado. Verifique a conexão com a internet e o endereço em tessora.ini."},
    {"Temporary failure in name resolution",
     "O nome do servidor não pôde ser procurado. Verifique a conexão com a internet e tente de novo."},
    // OpenSSL's reasons for a server it does not trust, or cannot talk to.
    {"IP address mismatch", NotItsAddress},
    {"hostname mismatch", NotItsAddress},
    {"certificate has expired",
     "O certificado do servidor está vencido, ou a data deste computador está errada. Confira a data e a hora do "
     "computador; se estiverem certas, avise o suporte."},
    {"certificate is not yet valid",
     "O certificado do servidor ainda não vale, ou a data deste computador está errada. Confira a data e a hora do "
     "computador; se estiverem certas, avise o suporte."},
    {"unable to get local issuer certificate", UntrustedRoot},
    {"self-signed certificate", UntrustedRoot},
    {"self signed certificate", UntrustedRoot},
    {"unable to verify the first certificate", UntrustedRoot},
    {"certificate verify failed",
     "O certificado do servidor foi recusado: pode ser outro servidor no lugar do da distribuidora. Avise o suporte."},
    {"alert protocol version", OldProtocol},
    {"unsupported protocol", OldProtocol},
    {"no protocols available", OldProtocol},
}};

// The most particular phrase the text holds; `at` is where the first of all the phrases it holds
// begins (an engine text opens with its general line and ends with its particular one).
const Known* find(const QString& text, qsizetype& at)
{
    const Known* found = nullptr;
    at = -1;
    for (const Known& known : KnownTexts) {
        const qsizetype here = text.indexOf(QLatin1String(known.phrase), 0, Qt::CaseInsensitive);
        if (here < 0)
            continue;
        // Table order decides the sentence: a text holding both "file is not a valid database" and
        // "database file appears corrupt" gets the first of the two rows, which is listed earlier.
        if (!found)
            found = &known;
        // The position is taken over every phrase found, not just the chosen one. For "I/O error
        // ... Permission denied", the "Permission denied" row picks the sentence, but `at` is
        // where "I/O error" starts.
        if (at < 0 || here < at)
            at = here;
    }
    return found;
}

} // namespace

// Only the sentence, empty when no phrase is known; the position find reports is not used here.
QString SystemTexts::sentenceFor(const QString& text)
{
    qsizetype at = -1;
    const Known* known = find(text, at);
    return known ? QString::fromUtf8(known->sentence) : QString();
}

QString SystemTexts::explained(const QString& text)
{
    qsizetype at = -1;
    const Known* known = find(text, at);
    if (!known)
        return text;
    const QString sentence = QString::fromUtf8(known->sentence);
    // A text that already holds the sentence was explained before; returning it keeps a second
    // call from adding the sentence twice.
    if (text.contains(sentence))
        return text;
    // The sentence comes right before the line that holds the phrase, after the program's own
    // lines about what it was doing.
    qsizetype lineStart = 0;
    // Walks back from the first phrase to the CR or LF before it; with none, the sentence goes at
    // the very start. For "Saving\rI/O error", `at` is 7, the CR is at 6, and the result is
    // "Saving\r<sentence>\rI/O error".
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            lineStart = i + 1;
            break;
        }
    }
    QString result = text;
    result.insert(lineStart, sentence + u'\r');
    return result;
}

QString SystemTexts::explainedInline(const QString& text)
{
    const QString sentence = sentenceFor(text);
    if (sentence.isEmpty() || text.contains(sentence))
        return text;
    QString original = text;
    // Line breaks become spaces and simplified collapses runs of blanks. "Failed:\r\n  No space
    // left on device" is then quoted as "(Failed: No space left on device)" after the sentence.
    original.replace(u'\r', u' ').replace(u'\n', u' ');
    return sentence + QStringLiteral(" (") + original.simplified() + u')';
}

} // namespace platform::os
