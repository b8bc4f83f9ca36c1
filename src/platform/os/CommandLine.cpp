/*
 * Checks the command line before the program runs. It returns 0 after printing the usage for help,
 * 2 after reporting a bad argument on stderr, and -1 when the program should go on.
 */
#include "platform/os/CommandLine.h"

#include <algorithm>
#include <cstdio>

namespace platform::os {

namespace {

// Prints the program name, the reason and the argument, plus a hint to ask for help; 2 is the exit
// status for misuse.
int refuse(const CommandLineRules& rules, const char* what, std::string_view argument)
{
    std::fprintf(stderr, "%s: %s: %.*s\nUse \"%s --help\" para ver as opções.\n", rules.program, what, int(argument.size()),
                 argument.data(), rules.program);
    return 2;
}

} // namespace

int answerCommandLine(int argc, char** argv, const CommandLineRules& rules)
{
    // Help is looked for first, so "--help" wins even after an unknown option.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(rules.usage, stdout);
            return 0;
        }
    }
    int plain = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // An option listed in withValue takes the next argument as its value, even when that
        // argument starts with "-".
        if (std::find(rules.withValue.begin(), rules.withValue.end(), argument) != rules.withValue.end()) {
            if (++i == argc)
                return refuse(rules, "a opção pede um valor", argument);
        } else if (argument.starts_with('-')) {
            return refuse(rules, "opção desconhecida", argument);
        } else if (++plain > rules.plainArguments) {
            return refuse(rules, "argumento não esperado", argument);
        }
    }
    return -1;
}

} // namespace platform::os
