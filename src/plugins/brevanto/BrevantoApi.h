#pragma once

// The entry points of the shortage-order library `Brevanto`, shared by the library and the
// program that loads it. Plain C, as `ConvertApi.h`: texts are UTF-8 and end with a NUL; paths are
// absolute; a list is a pointer to its first element and the index of its last one (-1 when
// empty). Errors come back as a text cut to `errorSize` bytes, always NUL-terminated.

extern "C" {

struct BrevantoItem
{
    int produto;
    int quantidade;
};

// One shortage order of the orders file.
struct BrevantoOrder
{
    const char* pedido;     // the new order's key
    const char* pedidoorig; // the number of the billed order whose shortages it carries
    int cliente;
    int faturamento;        // billing condition; -1: the billed order's own
    int prazo;              // payment term; -1: the billed order's own
    int filial;             // billing branch
    const BrevantoItem* itens;
    int itensHigh;
};

// The caller's store for one order (its database connection and transaction stay the caller's).
// Returns 1 when stored; 0 with the reason in `error`, which ends the insert.
using BrevantoStoreFn = int (*)(void* context, const BrevantoOrder* order, char* error, int errorSize);

// Reads the billing return `returnFile` and writes one shortage order per returned order with
// missing items into `target`, numbered on from `*counter` (which is left at the last number
// used). `condition`, when not empty, is the billing condition of every new order (otherwise each
// keeps its order's, -1 when the return leaves it out); every new order is billed by the branch
// `branchCode` (`branchItem` is the chosen list item, code " - " name). Returns 1 when orders
// were written, 0 when the return has no shortages or does not exist (nothing written, counter
// unchanged), -1 with the reason in `error`, which names files without their folder.
using PEdidodefaltasXMLFn = int (*)(const char* returnFile, const char* target, const char* condition,
                                    const char* extra, int* counter, const char* branchItem, const char* branchCode,
                                    char* error, int errorSize);

// Reads the orders file `ordersFile` written by `PEdidodefaltasXML` and hands each order to
// `store`, in file order. `dbFolder`, `mode`, `flag` and `tmpFolder` are kept for the other order
// programs' variants. Returns the number of orders stored, or -1 with the reason in `error` (the
// orders stored before the failure are the caller's to undo).
using INSERTPEDIDOIBFn = int (*)(BrevantoStoreFn store, void* context, const char* dbFolder, int mode,
                                 const char* ordersFile, int flag, const char* tmpFolder, char* error, int errorSize);

} // extern "C"
