#include "platform/crash/CrashReports.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// Each crash happens in a named function that is not inlined, so the report's stack can be
// checked for it. Values come from the command line so the compiler cannot see the fault.

[[gnu::noinline]] void crashHelperNullWrite(const char* zero)
{
    volatile int* target = reinterpret_cast<volatile int*>(std::strtoull(zero, nullptr, 10));
    *target = 1;
}

[[gnu::noinline]] int crashHelperDivide(const char* zero)
{
    volatile int divisor = std::atoi(zero);
    return 7 / divisor;
}

[[gnu::noinline]] void crashHelperThrow()
{
    throw std::runtime_error("pedido perdido");
}

[[gnu::noinline]] int crashHelperRecurse(int depth)
{
    if (depth > 100000000)  // far beyond any stack
        return 0;
    volatile char frame[1024];
    frame[0] = char(depth);
    return crashHelperRecurse(depth + 1) + frame[0];
}

int main(int argc, char** argv)
{
    platform::crash::installCrashReports(QStringLiteral("crashhelper"), QStringLiteral("9.8.7.6"));
    const char* what = argc > 1 ? argv[1] : "";
    if (!std::strcmp(what, "segv"))
        crashHelperNullWrite("0");
    else if (!std::strcmp(what, "fpe"))
        return crashHelperDivide("0");
    else if (!std::strcmp(what, "abort"))
        std::abort();
    else if (!std::strcmp(what, "bus"))
        std::raise(SIGBUS);
    else if (!std::strcmp(what, "ill"))
        std::raise(SIGILL);
    else if (!std::strcmp(what, "throw"))
        crashHelperThrow();
    else if (!std::strcmp(what, "overflow"))
        return crashHelperRecurse(argc);
    return 0;
}
