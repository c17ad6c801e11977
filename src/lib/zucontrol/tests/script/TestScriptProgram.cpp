// tkscript, the program that runs a user's script against a document, run
// as a user runs it: a real plant on disk, the program's output and exit
// status, a saved document read back by a second run, the limits of the
// user's settings file, and the scripts of the review scripts page run as
// the page says on the sample plant.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TkPlantBuilder.h"
#include "partition/LcOaPartition.h"
#include "viewer/ViewerTestSupport.h"

namespace
{
struct Outcome
{
    int status = -1;
    std::string out, err;
};

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScriptProgram : public ::testing::Test
{
protected:
    // Runs tkscript with `arguments` (paths of the scratch folder, which
    // hold no quotes), with the environment that `environment` sets.
    Outcome Run(const std::string &arguments, const std::string &environment = "")
    {
        const std::string err = m_folder.Path() + "/stderr.txt";
        const std::string command =
            environment + " '" + TK_BINARY_DIR + "/bin/tkscript' " + arguments + " 2>'" + err + "'";
        Outcome o;
        FILE *p = popen(command.c_str(), "r");
        if (!p)
            return o;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            o.out.append(buffer, n);
        const int raw = pclose(p);
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.err = ReadAll(err);
        return o;
    }
    std::string Script(const std::string &name, const std::string &text)
    {
        const std::string path = m_folder.Path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string Plant()
    {
        const std::string path = m_folder.Path() + "/plant.tkd";
        EXPECT_EQ(viewertest::WritePlant(path, kTriangles), "");
        return path;
    }

    static constexpr std::uint64_t kTriangles = 2000;
    viewertest::ScratchFolder m_folder;
};
} // namespace

TEST_F(ScriptProgram, AScriptReadsTheDocumentAndPrintsWhatItFound)
{
    TkPlantBuilder builder;
    LcOaPartition *root = builder.Build(kTriangles);
    ASSERT_EQ(root->Update(), 1);
    const unsigned expected = root->GetNumTris();
    root->Unref();
    const std::string plant = Plant();
    const std::string script =
        Script("read.lua", "print('triangles ' .. m_state.NumTriangles)\n"
                           "local bg = m_state.BackgroundColor\n"
                           "print(string.format('background %.2f %.2f %.2f', bg.data1, "
                           "bg.data2, bg.data3))\n");
    Outcome o = Run("'" + plant + "' '" + script + "'");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "triangles " + std::to_string(expected) + "\nbackground 0.10 0.12 0.16\n");
    EXPECT_EQ(o.err, "");
}

TEST_F(ScriptProgram, SaveWritesTheDocumentAsTheScriptLeftIt)
{
    const std::string plant = Plant();
    const std::string before = ReadAll(plant);
    const std::string output = m_folder.Path() + "/reviewed.tkd";
    const std::string change = Script("change.lua", "local c = m_state:ObjectFactory(3)\n"
                                                    "c:SetValue(0.25, 0.5, 0.75)\n"
                                                    "m_state.BackgroundColor = c\n");
    Outcome saved = Run("'" + plant + "' '" + change + "' --save '" + output + "'");
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "tkscript: wrote " + output + "\n");
    // The document the script was run on is left as it was.
    EXPECT_EQ(ReadAll(plant), before);

    const std::string read = Script("read.lua", "local bg = m_state.BackgroundColor\n"
                                                "print(bg.data1, bg.data2, bg.data3)\n");
    Outcome back = Run("'" + output + "' '" + read + "'");
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, "0.25\t0.5\t0.75\n");
}

// A script that fails, or asks for what a page's script may not do, ends
// the run with the script's error and writes nothing.
TEST_F(ScriptProgram, AFailingOrRefusedScriptWritesNothing)
{
    const std::string plant = Plant();
    const std::string output = m_folder.Path() + "/never.tkd";
    struct Case
    {
        const char *name;
        const char *text;
        const char *error;
    } cases[] = {
        {"syntax.lua", "x = = 1\n", "syntax.lua: script:1:"},
        {"runtime.lua", "local n = m_state.NumTriangles\nerror('stopped at ' .. n)\n",
         "script:2: stopped at"},
        {"export.lua", "return m_state:DriveIOPlugin('any', '" __FILE__ "', nil)\n",
         "member 'DriveIOPlugin' is refused to scripts"},
        {"files.lua", "io.open('/tmp/x', 'w')\n", "script:1:"},
    };
    for (const Case &c : cases) {
        Outcome o = Run("'" + plant + "' '" + Script(c.name, c.text) + "' --save '" + output + "'");
        EXPECT_EQ(o.status, 1) << c.name;
        EXPECT_NE(o.err.find(c.error), std::string::npos) << c.name << ": " << o.err;
        EXPECT_EQ(ReadAll(output), "") << c.name;
    }
}

TEST_F(ScriptProgram, ACommandLineItCannotUseIsRefused)
{
    const std::string plant = Plant();
    const std::string script = Script("ok.lua", "x = 1\n");
    struct Case
    {
        std::string arguments;
        int status;
        const char *error;
    } cases[] = {
        {"", 2, "usage: tkscript DOCUMENT SCRIPT.lua [--save OUTPUT]"},
        {"'" + plant + "'", 2, "usage:"},
        {"'" + plant + "' '" + script + "' --save", 2, "usage:"},
        {"'" + plant + "' '" + script + "' --frobnicate", 2, "usage:"},
        {"'" + plant + "' '" + m_folder.Path() + "/missing.lua'", 1, "missing.lua cannot be opened"},
        {"'" + plant + "' '" + m_folder.Path() + "'", 1, "is not a file"},
        {"'" + m_folder.Path() + "/missing.tkd' '" + script + "'", 1, "missing.tkd"},
        {"'" + script + "' '" + script + "'", 1, "tkscript:"},
    };
    for (const Case &c : cases) {
        Outcome o = Run(c.arguments);
        EXPECT_EQ(o.status, c.status) << c.arguments;
        EXPECT_NE(o.err.find(c.error), std::string::npos) << c.arguments << ": " << o.err;
    }
}

// The script limits come from the user's settings file (a folder made here,
// the store's own format): the instruction limit, 0 for none, and the
// processor-time limit, which stops what the instruction count cannot see
// (library calls of growing size). The default stops at 1,000,000,000.
TEST_F(ScriptProgram, TheLimitsOfTheUsersSettingsStopTheScript)
{
    const std::string plant = Plant();
    // 1,100,000,000 loop instructions: past the default, not past none.
    const std::string past = Script("past.lua", "for i = 1, 1100000000 do end\nprint('done')\n");
    const std::string small =
        Script("small.lua", "local n = 0\nfor i = 1, 100000 do n = n + i end\nprint(n)\n");
    const std::string growing = Script("growing.lua", "for i = 1, 1e14 do s = string.rep('x', i) end\n");
    struct Case
    {
        const char *settings; // the values of the section Script, or null for no file
        const std::string *script;
        int status;
        const char *out;
        const char *error;
    } cases[] = {
        {nullptr, &past, 1, "",
         "script:1: instruction limit reached: the script ran more than 1000000000 instructions (the limit "
         "is "
         "the setting Script\\InstructionLimit)"},
        {"\"InstructionLimit\"=int:0\n", &past, 0, "done\n", nullptr},
        {"\"InstructionLimit\"=int:5000\n", &small, 1, "",
         "instruction limit reached: the script ran more than 5000 instructions (the limit is the setting "
         "Script\\InstructionLimit)"},
        {"\"InstructionLimit\"=int:0\n\"TimeLimitSeconds\"=int:1\n", &growing, 1, "",
         "time limit reached: the script ran more than 1 s of processor time (the limit is the setting "
         "Script\\TimeLimitSeconds)"},
    };
    int k = 0;
    for (const Case &c : cases) {
        const std::string home = m_folder.Path() + "/home" + std::to_string(k);
        const std::string machine = m_folder.Path() + "/machine" + std::to_string(k++);
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(machine.c_str(), 0700), 0);
        if (c.settings) {
            ASSERT_EQ(mkdir((home + "/tarnwick").c_str(), 0700), 0);
            std::ofstream(home + "/tarnwick/settings.ini") << "[Software\\Tarnwick\\Tarnwick\\4.0\\Script]\n"
                                                           << c.settings;
        }
        Outcome o = Run("'" + plant + "' '" + *c.script + "'",
                        "XDG_CONFIG_HOME='" + home + "' TK_MACHINE_CONFIG='" + machine + "'");
        const char *settings = c.settings ? c.settings : "(none)";
        EXPECT_EQ(o.status, c.status) << settings << o.err;
        EXPECT_EQ(o.out, c.out) << settings;
        if (c.error)
            EXPECT_NE(o.err.find(c.error), std::string::npos) << settings << o.err;
        else
            EXPECT_EQ(o.err, "") << settings;
    }
}

namespace
{

// One fenced block of a Markdown page: its language and its lines.
struct Block
{
    std::string language;
    std::vector<std::string> lines;
};

std::vector<Block> FencedBlocks(const std::string &page)
{
    std::vector<Block> blocks;
    std::istringstream in(page);
    Block *open = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("```", 0) == 0) {
            if (open) {
                open = nullptr;
            } else {
                blocks.push_back(Block{line.substr(3), {}});
                open = &blocks.back();
            }
        } else if (open) {
            open->lines.push_back(line);
        }
    }
    return blocks;
}

} // namespace

// Every Lua block of the page is saved under the name its first line gives
// ("-- name.lua: …"), and every command of a console block ("$ …") is run
// in a folder that holds the sample as build/release/sample/plant.tkd,
// written by tkplant as the set-up writes it: each prints exactly the lines
// the page shows after it, with nothing on stderr.
TEST_F(ScriptProgram, TheReviewScriptsPageRunsAsItSays)
{
    const std::string page = ReadAll(TK_REVIEW_SCRIPTS_PAGE);
    ASSERT_FALSE(page.empty()) << TK_REVIEW_SCRIPTS_PAGE;
    const std::string folder = m_folder.Path();
    ASSERT_EQ(system(("mkdir -p '" + folder + "/build/release/sample' && '" + TK_BINARY_DIR +
                      "/bin/tkplant' '" + folder + "/build/release/sample/plant.tkd' >/dev/null")
                         .c_str()),
              0);

    const std::string kProgram = "build/release/bin/tkscript";
    std::vector<std::string> scripts, run;
    int commands = 0;
    for (const Block &block : FencedBlocks(page)) {
        if (block.language == "lua") {
            ASSERT_FALSE(block.lines.empty());
            const std::string &first = block.lines.front();
            const std::size_t end = first.find(".lua");
            ASSERT_TRUE(first.rfind("-- ", 0) == 0 && end != std::string::npos) << first;
            const std::string name = first.substr(3, end + 4 - 3);
            std::string text;
            for (const std::string &line : block.lines)
                text += line + "\n";
            Script(name, text);
            scripts.push_back(name);
            continue;
        }
        if (block.language != "console")
            continue;
        // The commands of the block, each with the output the page gives it.
        for (std::size_t i = 0; i < block.lines.size();) {
            const std::string &command = block.lines[i];
            ASSERT_EQ(command.rfind("$ " + kProgram + " ", 0), 0u) << command;
            std::string expected;
            for (++i; i < block.lines.size() && block.lines[i].rfind("$ ", 0) != 0; ++i)
                expected += block.lines[i] + "\n";
            std::string arguments;
            std::istringstream words(command.substr(2 + kProgram.size()));
            for (std::string word; words >> word;) {
                ASSERT_EQ(word.find('\''), std::string::npos) << command;
                arguments += " '" + word + "'";
                if (word.size() > 4 && word.compare(word.size() - 4, 4, ".lua") == 0)
                    run.push_back(word);
            }
            SCOPED_TRACE(command);
            const Outcome o = Run(arguments, "cd '" + folder + "' &&");
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_EQ(o.out, expected);
            EXPECT_EQ(o.err, "");
            ++commands;
        }
    }
    ASSERT_GT(commands, 0) << "the page runs no script";
    for (const std::string &name : scripts)
        EXPECT_NE(std::find(run.begin(), run.end(), name), run.end()) << name << " is never run on the page";
}
