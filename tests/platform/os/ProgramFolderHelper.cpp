// Started by the program-folder test: once a line arrives on its input (by then its own file
// is gone from disk), prints its program file and its program folder, one a line.
#include "platform/os/ProgramFolder.h"

#include <iostream>
#include <string>

int main()
{
    std::string line;
    std::getline(std::cin, line);
    std::cout << platform::os::ProgramFolder::programFile().toStdString() << '\n'
              << platform::os::ProgramFolder::path().toStdString() << std::endl;
    return 0;
}
