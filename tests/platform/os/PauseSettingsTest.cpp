/*
 * Tests reading typed settings from settings.conf in the program folder, and the scale that
 * shortens every pause. A value that is missing or does not parse gives the caller's default. The
 * pause scale comes from TESSORA_PAUSE_SCALE, then from the pause/scale setting, and otherwise is
 * 1. setOverride replaces both sources, and pause waits the scaled time while the event loop keeps
 * running.
 */
#include "platform/os/Pause.h"
#include "platform/os/Settings.h"
#include "support/TempProgramFolder.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using platform::os::PauseScale;
using platform::os::Settings;
using testing_support::TempProgramFolder;

namespace {

// Restores the test harness's pause scale and overrides after a test that changes them.
class PauseScaleGuard
{
public:
    // Saves the variable at construction; the destructor writes it back and drops any override, so
    // later tests see the harness's pause settings.
    PauseScaleGuard() : m_env(qgetenv("TESSORA_PAUSE_SCALE")) {}
    ~PauseScaleGuard()
    {
        qputenv("TESSORA_PAUSE_SCALE", m_env);
        PauseScale::setOverride(std::nullopt);
    }

private:
    QByteArray m_env;
};

} // namespace

TEST(Settings, TypedValuesWithDefaults)
{
    TempProgramFolder folder;
    // The password holds a comma and must come back as one string, not a list.
    folder.write("settings.conf",
                 "[db]\npassword=segredo,com virgula\nport=3050\n"
                 "[pause]\nscale=0.25\n"
                 "[tls]\nverify=S\nlegacy=no\nbroken=talvez\nnumber=abc\n");
    const Settings settings;
    EXPECT_EQ(settings.text("db/password"), QStringLiteral("segredo,com virgula"));
    EXPECT_EQ(settings.text("db/missing", "padrao"), QStringLiteral("padrao"));
    EXPECT_EQ(settings.integer("db/port", 0), 3050);
    EXPECT_EQ(settings.integer("tls/number", 7), 7);
    EXPECT_DOUBLE_EQ(settings.number("pause/scale", 1.0), 0.25);
    EXPECT_DOUBLE_EQ(settings.number("tls/number", 1.5), 1.5);
    // A flag reads S as true and no as false, and an unrecognised word such as talvez gives the
    // default.
    EXPECT_TRUE(settings.flag("tls/verify", false));
    EXPECT_FALSE(settings.flag("tls/legacy", true));
    EXPECT_TRUE(settings.flag("tls/broken", true));
    EXPECT_FALSE(settings.flag("tls/none", false));
    EXPECT_TRUE(settings.contains("db/port"));
    EXPECT_FALSE(settings.contains("db/other"));
}

TEST(Settings, AMissingFileGivesTheDefaults)
{
    TempProgramFolder folder;
    const Settings settings;
    // Even without a file, the default path names settings.conf in the program folder.
    EXPECT_EQ(Settings::defaultPath(), folder.file("settings.conf"));
    EXPECT_EQ(settings.integer("db/port", 42), 42);
}

TEST(Settings, ShippedFileHoldsThePauseScale)
{
    // TESSORA_SOURCE_DIR points at the source tree, so this reads the settings file that is
    // deployed.
    const Settings shipped(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/settings.conf"));
    EXPECT_TRUE(shipped.contains("pause/scale"));
    EXPECT_DOUBLE_EQ(shipped.number("pause/scale", -1), 1.0);
}

// The test mains switch the pauses off for every test and every program a test starts; when
// that breaks, the suite still passes but each retry loop waits as long as it does for a user.
TEST(Pause, TestProcessesRunWithoutPauses)
{
    EXPECT_EQ(qgetenv("TESSORA_PAUSE_SCALE"), QByteArray("0"));
    EXPECT_DOUBLE_EQ(PauseScale::current(), 0.0);
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray("1"));
    EXPECT_FALSE(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"));
}

TEST(Pause, ScaleComesFromEnvironmentThenSettings)
{
    PauseScaleGuard guard;
    TempProgramFolder folder;
    folder.write("settings.conf", "[pause]\nscale=0.5\n");

    struct Case { const char* env; double expected; };
    // A negative or nan scale counts as 0. A value that does not parse falls through to the
    // setting of 0.5, and so does an unset variable.
    const Case cases[] = {
        {"0", 0.0}, {"2", 2.0}, {"-1", 0.0}, {"nan", 0.0}, {"lixo", 0.5}, {nullptr, 0.5},
    };
    for (const Case& c : cases) {
        if (c.env)
            qputenv("TESSORA_PAUSE_SCALE", c.env);
        else
            qunsetenv("TESSORA_PAUSE_SCALE");
        EXPECT_DOUBLE_EQ(PauseScale::current(), c.expected) << (c.env ? c.env : "(unset)");
    }

    // Without the environment variable nor a setting the pauses last as written.
    TempProgramFolder empty;
    // The second TempProgramFolder, which has no settings file, is now the program folder.
    qunsetenv("TESSORA_PAUSE_SCALE");
    EXPECT_DOUBLE_EQ(PauseScale::current(), 1.0);
}

TEST(Pause, ZeroScaleReturnsAtOnce)
{
    PauseScaleGuard guard;
    PauseScale::setOverride(0.0);
    QElapsedTimer clock;
    clock.start();
    platform::os::pause(5000);
    // With scale 0, a pause of five seconds returns within one.
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(Pause, KeepsTheEventLoopRunning)
{
    PauseScaleGuard guard;
    PauseScale::setOverride(1.0);
    bool fired = false;
    // The timer can fire only if pause runs the event loop while it waits.
    QTimer::singleShot(10, [&fired] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    platform::os::pause(200);
    EXPECT_TRUE(fired);
    EXPECT_GE(clock.elapsed(), 190);

    // The scale shortens the wait.
    PauseScale::setOverride(0.1);
    clock.restart();
    // At scale 0.1 this 2000 ms pause lasts about 200 ms, which the two bounds bracket.
    platform::os::pause(2000);
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_LT(clock.elapsed(), 1500);
}
