// A stand-in program for the process terminator's tests, copied around under other names.
//   (no argument)    sleeps for a minute
//   end <path>       waits for a line on its input, then ends every process of <path> with the
//                    default end of its own process (a normal exit with code 0)
//   observe <path>   the same, but its own end only reports whether any other process of its
//                    program file is still alive at that moment; then it exits with 7
#include "platform/os/ProcessList.h"
#include "platform/os/ProgramFolder.h"
#include "shared/ProcessTerminator.h"

#include <QString>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

bool otherCopiesAlive()
{
    const QString own = platform::os::ProgramFolder::programFile();
    // The ended processes are gone from the listing once the kernel has torn them down.
    for (int attempt = 0; attempt < 200; ++attempt) {
        bool alive = false;
        for (const platform::os::RunningProcess& p : platform::os::listProcesses())
            alive = alive || (p.programFile == own && p.pid != ::getpid());
        if (!alive)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 3;
    }
    const std::string mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    std::string line;
    std::getline(std::cin, line);
    if (mode == "end")
        return shared::TerminateProcessesByPath(path) ? 4 : 5;
    const bool ended = shared::TerminateProcessesByPath(path, [] {
        std::cout << (otherCopiesAlive() ? "others alive" : "others ended") << std::endl;
    });
    return ended ? 7 : 8;
}
