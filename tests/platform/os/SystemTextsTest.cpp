/*
 * Checks that SystemTexts puts a plain-language explanation in front of texts from the database
 * engine, the network and OpenSSL, and leaves the program's own texts alone. explained works on a
 * message box text whose lines end in \r: it adds the explanation as a line of its own between the
 * program's sentence and the system's text. explainedInline gives a single line instead, with the
 * explanation first and the system's text after it in parentheses.
 */
#include "platform/os/SystemTexts.h"

#include <gtest/gtest.h>

using platform::os::SystemTexts;

// The engine's and the network's texts as they arrive, inside the program's own messages.
TEST(SystemTexts, ASentenceBeforeTheLineThatHoldsTheSystemsText)
{
    const QString engine = QStringLiteral("I/O error during \"read\" operation for file \"/opt/tessora/DB/SB1.GDB\"\n"
                                          "-Error while trying to read from file\n-File size is less than expected");
    // The program's sentence ends in a carriage return, which is the line separator this message
    // uses before the engine's text.
    const QString box = QStringLiteral("Não foi possível abrir o banco de dados. O Tessora será fechado.\r") + engine;
    const QString shown = SystemTexts::explained(box);
    EXPECT_EQ(shown, QStringLiteral("Não foi possível abrir o banco de dados. O Tessora será fechado.\r"
                                    "O arquivo do banco de dados está incompleto, menor do que deveria (foi cortado ou "
                                    "copiado pela metade). Restaure uma cópia de segurança do banco de dados ou avise o "
                                    "suporte.\r")
                         + engine);
    // A text that is already explained comes back unchanged, so calling explained twice on one
    // message does not stack explanations.
    EXPECT_EQ(SystemTexts::explained(shown), shown);

    // Each case pairs a system text with the first words of the explanation explainedInline must
    // put in front of it; several certificate reasons share one explanation.
    struct Case { const char* text; const char* begins; };
    const Case cases[] = {
        {"127.0.0.1:3000: Connection refused", "O servidor recusou a conexão"},
        {"servidor.exemplo: Name or service not known", "O nome do servidor não foi encontrado"},
        {"servidor.exemplo: Temporary failure in name resolution", "O nome do servidor não pôde ser procurado"},
        {"connection reset by peer", "O servidor encerrou a conexão"},
        {"enviar/PEDIDO.ZIP: No space left on device", "Não há mais espaço no disco"},
        {"InconsistenciaPlanilha.log: Is a directory", "Há uma pasta com o nome do arquivo a gravar"},
        {"lock time-out on wait transaction\n-deadlock", "O banco de dados está ocupado"},
        // OpenSSL's reasons for a server that is not trusted, or that speaks an old protocol.
        {"certificado do servidor recusado: IP address mismatch", "O certificado do servidor não é do endereço em tessora.ini"},
        {"certificado do servidor recusado: hostname mismatch", "O certificado do servidor não é do endereço em tessora.ini"},
        {"certificado do servidor recusado: certificate has expired", "O certificado do servidor está vencido, ou a data"},
        {"certificado do servidor recusado: certificate is not yet valid", "O certificado do servidor ainda não vale, ou a data"},
        {"certificado do servidor recusado: unable to get local issuer certificate",
         "O certificado do servidor não é de uma autoridade confiável"},
        {"certificado do servidor recusado: self-signed certificate in certificate chain",
         "O certificado do servidor não é de uma autoridade confiável"},
        {"TLS: error:0A00042E:SSL routines::tlsv1 alert protocol version",
         "O servidor só aceita uma versão antiga do protocolo de segurança (TLS)"},
        {"TLS: error:0A000102:SSL routines::unsupported protocol", "O servidor só aceita uma versão antiga do protocolo de segurança"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString inlined = SystemTexts::explainedInline(text);
        EXPECT_TRUE(inlined.startsWith(QString::fromUtf8(c.begins))) << inlined.toStdString();
        // The system text follows in parentheses with its line breaks and runs of spaces folded by
        // simplified, so the lock case ends in "(lock time-out on wait transaction -deadlock)".
        EXPECT_TRUE(inlined.endsWith(QStringLiteral(" (") + text.simplified() + QStringLiteral(")"))) << inlined.toStdString();
        EXPECT_FALSE(inlined.contains(u'\n'));
    }
    // The program's own texts stay as they are.
    for (const char* own : {"Não foi possível importar os pedidos de faltas.", "tempo de espera esgotado", ""})
        EXPECT_EQ(SystemTexts::explained(QString::fromUtf8(own)), QString::fromUtf8(own));
}
