#pragma once

#include <initializer_list>
#include <string_view>

namespace platform::os {

// What a program's command line allows before the program touches a file or the network.
struct CommandLineRules
{
    const char* program;                               // its name in the messages ("vandrel")
    const char* usage;                                 // what --help prints
    std::initializer_list<std::string_view> withValue; // options that take the next argument
    int plainArguments = 0;                            // how many arguments without a dash it takes
};

// -h or --help anywhere: the usage on standard output, 0. An unknown option, an option without
// its value or one plain argument too many: the reason on standard error with a pointer to
// --help, 2. Otherwise -1: the program goes on with the line as it is.
int answerCommandLine(int argc, char** argv, const CommandLineRules& rules);

} // namespace platform::os
