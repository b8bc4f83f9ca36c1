#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testing_support {

// The environment every test process runs in, set by the test mains before Qt starts so that the
// programs and helpers a test starts inherit it too. Set here rather than by ctest: a list of
// variables given to gtest_discover_tests arrives split, and only the first one applied.
// The tests' temporary folders (program folders, their databases) go to a memory file system
// where the machine has one with room to spare and TMPDIR names no folder of its own: the
// database engine writes every page through to the disk, and that wait is most of a database's
// creation and no part of what a test checks. A folder of this user's own, made once.
inline void useMemoryTemporaryFolder()
{
    if (!qEnvironmentVariableIsEmpty("TMPDIR"))
        return;
    struct statvfs memory {};
    constexpr unsigned long long Room = 4ULL << 30;
    if (::statvfs("/dev/shm", &memory) != 0 || static_cast<unsigned long long>(memory.f_bavail) * memory.f_frsize < Room)
        return;
    const QByteArray folder = "/dev/shm/tessora-tests-" + QByteArray::number(::getuid());
    ::mkdir(folder.constData(), 0700);
    struct stat own {};
    if (::lstat(folder.constData(), &own) != 0 || !S_ISDIR(own.st_mode) || own.st_uid != ::getuid() || (own.st_mode & 077) != 0)
        return;
    qputenv("TMPDIR", folder);
}

inline void setTestEnvironment()
{
    useMemoryTemporaryFolder();
    // Pauses meant for people (retries, waits between attempts) take no time in tests.
    qputenv("TESSORA_PAUSE_SCALE", "0");
    // No window system needed; a test that wants one (screenshots under Xvfb) says so itself.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web engine's sandbox cannot start inside the containers the tests run in.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace testing_support
