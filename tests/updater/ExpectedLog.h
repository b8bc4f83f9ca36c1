#pragma once

#include <QByteArray>
#include <QString>

// The updater's log, byte for byte (Windows-1252, CR LF after every line), for a version
// package in receber\pedido that carries only Tessora's program file and installs cleanly.
// `folder` is the program folder, `sorvanel` and `tessora` the two program paths as the run
// sees them.
inline QByteArray versionFromPedidoLog(const QString& folder, const QString& sorvanel, const QString& tessora)
{
    // "<F>" stands for the program folder; "\xe1", "\xe3", "\xe7" are Windows-1252's á, ã, ç.
    QByteArray text =
        "Verificando se existe o arquivo \"cargaJSON._zip\" no diret\xf3rio: \"\\receber\\pedido\";\r\n"
        "Rotina de descompress\xe3o OK.\r\n"
        "Paramstr(0) = \"<S>\"; Paramstr(1) = \"<T>\" \r\n"
        "Verificando o arquivo versaoatu._zip no diret\xf3rio \"\\receber\\tudo\"\r\n"
        "Verificando o arquivo versaoatu._zip no diret\xf3rio \"\\receber\\pedido\"\r\n"
        "encontrou o arquivo versaoatu._zip no diret\xf3rio \"\\receber\\pedido\"\r\n"
        "Copiando arquivo \"versaoatu._zip\" com o nome \"versaoatu1._zip\" no dri. \"\\receber\\pedido\\\"\r\n"
        "Arquivo foi copiado no dir.(\"\\receber\\pedido\\\") com o nome \"versaoatu1._zip\"\r\n"
        "Chamando a procedure \"DecompressFiles\"...\r\n"
        "Parametros passados para a procedure: \"<F>/receber/pedido/versaoatu1._zip\"; \"<F>/\"\r\n"
        "Vari\xe1vel destino = \"<F>/\".\r\n"
        "Vari\xe1vel origem = \"<F>/receber/pedido/versaoatu1._zip\".\r\n"
        "Preparando pra descompactar...\r\n"
        "Entrando no loop de arquivos...\r\n"
        "Vari\xe1vel S = \"<F>/tessora\".\r\n"
        "Criando arquivo de sa\xed" "da \"<F>/tessora\"...\r\n"
        "Arquivo de sa\xed" "da \"<F>/tessora\" criado.\r\n"
        "Descompactando...\r\n"
        "Descompactado.\r\n"
        "Verificando se existe o arquivo \"cargaJSON._zip\" no diret\xf3rio: \"\\receber\\pedido\";\r\n"
        "Rotina de descompress\xe3o OK.\r\n"
        "Verificando a existencia do arquivo \"versaoatu1._zip\" para deletar...\r\n"
        "Deletou o arquivo \"versaoatu1._zip\".\r\n"
        "Preparando para deletar o arquivo de origem \"versaoatu._zip\"...\r\n"
        "Arquivo \"versaoatu._zip\" deletado.\r\n"
        "Verificando se houve atualiza\xe7\xe3o...\r\n"
        "Houve atualiza\xe7\xe3o.\r\n"
        "Preparando pra inicilaizar o \"Tessora\" passando o ParamStr(1)...\r\n"
        "Tessora inicializado.\r\n";
    // The paths here are plain ASCII, so their bytes are the same in Windows-1252.
    text.replace("<S>", sorvanel.toLatin1());
    text.replace("<T>", tessora.toLatin1());
    text.replace("<F>", folder.toLatin1());
    return text;
}
