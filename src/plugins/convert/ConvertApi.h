#pragma once

// The entry points of the conversion library `Convert`, shared by the library and the program
// that loads it. Plain C, so that a library built apart still binds: texts are UTF-8 and end
// with a NUL; paths are absolute (the caller resolves them against the program folder); a list
// is a pointer to its first element and the index of its last one (-1 when empty).

extern "C" {

struct TClientes
{
    const char* COD_CLI;
    const char* CPF_CNPJ;
};

struct TEmpresas
{
    const char* RAZAO;
    const char* ID;
};

struct TFats
{
    const char* text;
};

struct TArqPed
{
    const char* first;
    const char* second; // the list of consumed order files to write
};

// Converts the order files (a file or a mask) into the converted order file `target` and lists
// the consumed files in `arqPed[0].second`. Returns 1 when done (also when there was nothing to
// convert); 0 with the reason in `error` (cut to `errorSize` bytes, always NUL-terminated).
using convertPedidoFn = int (*)(int mode, const char* dllFunc, const char* orderFiles, const char* target,
                                const char* reserved1, const char* dirPedido, const char* reserved2,
                                const TClientes* clientes, int clientesHigh, const TFats* fats, int fatsHigh,
                                const TEmpresas* empresas, int empresasHigh, const TArqPed* arqPed,
                                int arqPedHigh, char* error, int errorSize);

// Hands a billing return to the order program in use; whatever the program, the shortage list
// received in `receberPedido` (`faltas.txt`) is first written as the program folder's
// `RETORNOS\retorno.xml` for the shortage import. Returns 1 when the returned-orders file
// was consumed (the caller then deletes it), 0 when there was nothing to hand over, -1 with the
// reason in `error`.
using DistribuiretornoFn = int (*)(void* window, const char* dllFunc, const char* arqRetornado, const char* retorno,
                                   const char* arqNfe, const char* reserved1, const char* receberPedido,
                                   const char* reserved2, const char* dirPedido, const TClientes* clientes,
                                   int clientesHigh, const TFats* fats, int fatsHigh, const TEmpresas* empresas,
                                   int empresasHigh, const char* const* consumedFiles, int consumedHigh,
                                   char* error, int errorSize);

// Prepares the received return page before the program archives it. Returns 1 when done.
using corrigeHtmlFn = int (*)(const char* page, const char* archive, char* error, int errorSize);

// Writes the library's version text into `text`; returns its length in bytes.
using versaoFn = int (*)(char* text, int size);

} // extern "C"
