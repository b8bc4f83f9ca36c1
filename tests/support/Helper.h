#pragma once

// Helpers: bodies of a test program that are no tests. A test that needs a run killed half-way
// starts its own program again on one helper and kills it where the helper says it stands
// (KilledChild.h); scripts/screenshots.sh saves windows as pictures through others. A helper is
// written like a test (fixture, assertions) but is registered with GoogleTest only in the process
// started for it (`<test program> --tessora-helper=<Fixture>.<Name>`), so the list of tests and
// ctest never show it.
//
//   TESSORA_HELPER(ItemCommitChild, CommitsUntilKilled) { ... }         // on ::testing::Test
//   TESSORA_HELPER_F(ImportChild, ImportsUntilKilled) { ... }            // on the fixture ImportChild

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace testing_support {

// The option of a test program that runs one helper instead of its tests.
inline constexpr char HelperOption[] = "--tessora-helper=";

// Each helper's name and how it registers itself with GoogleTest.
inline std::map<std::string, void (*)()>& helpers()
{
    static std::map<std::string, void (*)()> all;
    return all;
}

struct HelperRegistration
{
    HelperRegistration(const char* name, void (*registerIt)()) { helpers()[name] = registerIt; }
};

// Called by the test mains after GoogleTest has read its options: with --tessora-helper=<name>,
// registers that helper alone and runs only it. False where the option names no helper.
inline bool selectHelperFromArguments(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], HelperOption, sizeof HelperOption - 1) != 0)
            continue;
        const std::string name = argv[i] + sizeof HelperOption - 1;
        const auto found = helpers().find(name);
        if (found == helpers().end())
            return false;
        found->second();
        GTEST_FLAG_SET(filter, name);
        return true;
    }
    return true;
}

} // namespace testing_support

#define TESSORA_HELPER_F_(fixture, name, base)                                                                   \
    class fixture##_##name##_Helper : public base                                                                \
    {                                                                                                            \
    public:                                                                                                      \
        void TestBody() override;                                                                                \
    };                                                                                                           \
    static const testing_support::HelperRegistration fixture##_##name##_registration(#fixture "." #name, [] {     \
        ::testing::RegisterTest(#fixture, #name, nullptr, nullptr, __FILE__, __LINE__,                           \
                                []() -> base* { return new fixture##_##name##_Helper; });                        \
    });                                                                                                          \
    void fixture##_##name##_Helper::TestBody()

#define TESSORA_HELPER_F(fixture, name) TESSORA_HELPER_F_(fixture, name, fixture)
#define TESSORA_HELPER(suite, name) TESSORA_HELPER_F_(suite, name, ::testing::Test)
