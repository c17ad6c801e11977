// Without the materials module loaded, the control finds no table of its
// calls and lists no element object, and a member that needs the module
// reports 500. Other tests of this program load the plug-in modules, so the
// check runs in a fresh run of the program that loads none.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "values/ValueTestKit.h"
#include "vistrel/LcOwScriptModule.h"
#include "vistrel/tkOwVistrelElement.h"

// Run only by the test below, in a process of its own.
TEST(VistrelWithoutModule, DISABLED_InAFreshProcess)
{
    ValueState state;
    EXPECT_EQ(LcOwScriptModule::Calls(), nullptr);
    EXPECT_FALSE(tkOwVistrelElement::Make(&state.state, state.Writable()));
    bool raised = false;
    try {
        LcOwScriptModule::Require();
    } catch (const LcOcomErr &e) {
        raised = e.GetCode() == LcOcomErr::eUNSPECIFIC;
    }
    EXPECT_TRUE(raised);
}

TEST(VistrelWithoutModule, NoTableAndNoElementObject)
{
    const std::string command = "'/proc/" + std::to_string(getpid()) +
                                "/exe' --gtest_also_run_disabled_tests "
                                "--gtest_filter=VistrelWithoutModule.DISABLED_InAFreshProcess 2>&1";
    FILE *p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        out.append(buffer, n);
    const int raw = pclose(p);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
}
