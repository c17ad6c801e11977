// The sanitizer options ctest hands the kit's test programs: every variable
// of a program's ENVIRONMENT arrives, not only the first one.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

TEST(TestEnvironment, EveryVariableCtestSetsArrives)
{
    // Run straight from a shell none of them is set; ctest sets all three.
    if (!std::getenv("ASAN_OPTIONS"))
        GTEST_SKIP() << "not run by ctest";
    const char *ubsan = std::getenv("UBSAN_OPTIONS");
    const char *tsan = std::getenv("TSAN_OPTIONS");
    ASSERT_NE(ubsan, nullptr);
    ASSERT_NE(tsan, nullptr);
    EXPECT_EQ(std::string(ubsan), "print_stacktrace=1");
    EXPECT_EQ(std::string(tsan), "halt_on_error=1");
}
