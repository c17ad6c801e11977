// "-Script" under the limits of the user's settings file, as a user meets
// them: the instruction limit (5,000; 0 for none) and the processor-time
// limit that stops what the instruction count cannot see (library calls of
// growing size). A stopped script is reported with what stopped it and the
// window stays with the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AmberlyTestKit.h"

namespace
{

using amberlytest::Scratch;
using amberlytest::Viewer;
using amberlytest::WaitFor;

TEST(ScriptLimits, TheLimitsOfTheUsersSettingsStopAScriptAndTheWindowStays)
{
    ASSERT_TRUE(amberlytest::StartDisplay());
    struct Case
    {
        const char *settings; // the values of the section Script
        const char *script;
        const char *out;   // what the script prints, or null
        const char *error; // what stopped it, or null
    } cases[] = {
        {"\"InstructionLimit\"=int:5000\n", "local n = 0\nfor i = 1, 100000 do n = n + i end\nprint(n)\n",
         nullptr,
         "instruction limit reached: the script ran more than 5000 instructions (the limit is the setting "
         "Script\\InstructionLimit)"},
        // Past the default of 1,000,000,000 instructions.
        {"\"InstructionLimit\"=int:0\n", "for i = 1, 1100000000 do end\nprint('done')\n", "done\n", nullptr},
        {"\"InstructionLimit\"=int:0\n\"TimeLimitSeconds\"=int:1\n",
         "for i = 1, 1e14 do s = string.rep('x', i) end\n", nullptr,
         "time limit reached: the script ran more than 1 s of processor time (the limit is the setting "
         "Script\\TimeLimitSeconds)"},
    };
    for (const Case &c : cases) {
        Scratch folder;
        const std::string document = folder / "limited.tkd";
        ASSERT_EQ(amberlytest::WriteReview(document, 2000, {}), "");
        const std::string script = folder / "limited.lua";
        std::ofstream(script) << c.script;
        const std::string config = folder / "config";
        std::filesystem::create_directories(config + "/tarnwick");
        std::ofstream(config + "/tarnwick/settings.ini") << "[Software\\Tarnwick\\Tarnwick\\4.0\\Script]\n"
                                                         << c.settings;
        Viewer viewer(folder, {{"XDG_CONFIG_HOME", config}});
        ASSERT_TRUE(viewer.Start({document, "-Script", script}));
        ASSERT_FALSE(viewer.MainWindow("limited.tkd - Tarnwick Amberly SR").empty()) << viewer.Errors();
        if (c.error) {
            EXPECT_TRUE(WaitFor([&] { return viewer.Errors().find(c.error) != std::string::npos; }))
                << c.settings << viewer.Errors();
        } else {
            EXPECT_TRUE(WaitFor([&] { return amberlytest::ReadFile(folder / "viewer.out") == c.out; }))
                << c.settings << amberlytest::ReadFile(folder / "viewer.out") << viewer.Errors();
            EXPECT_EQ(viewer.Errors().find("amberly:"), std::string::npos) << viewer.Errors();
        }
        EXPECT_TRUE(viewer.Running()) << c.settings;
    }
}

} // namespace
