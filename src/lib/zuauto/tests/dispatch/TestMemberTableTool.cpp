// The member-list tool refuses lists it cannot read with the line at fault,
// and the table it generated for the test interface is the one Invoke uses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dispatch/TestCalc.h"

namespace
{
// Small member lists are written to a scratch directory and given to the generator script as a
// child process, and its exit status and messages are checked; the last test compares the
// generated ITestCalc table with fixed expectations. RunTool merges the tool's standard output and
// error into one string, so a message is found whichever stream it went to. Running it takes a
// shell and python3.
const std::string kTool = TK_TEST_DATA_DIR "/../../tools/make_member_table.py";

// Runs the tool on `list`; its exit status and what it printed.
int RunTool(const std::string &list, std::string *output)
{
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/zuauto-tool-XXXXXX";
    if (!mkdtemp(dir))
        return -1;
    const std::string in = std::string(dir) + "/IBad.members", out = std::string(dir) + "/IBad.h";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool reads it.
    std::ofstream(in) << list;
    const std::string command = "python3 '" + kTool + "' '" + in + "' '" + out + "' 2>&1";
    FILE *p = popen(command.c_str(), "r");
    char buf[512];
    output->clear();
    while (p && fgets(buf, sizeof buf, p))
        *output += buf;
    int status = p ? pclose(p) : -1;
    std::filesystem::remove_all(dir);
    // If popen fails, status is -1, which does not count as a normal exit, so the answer is -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(MemberTableTool, RefusesListsItCannotRead)
{
    const struct
    {
        const char *list;
        const char *message;
    } cases[] = {
        {"propget Value 0 -> I4\n", "no interface line"},
        {"interface IBad {1234}\n", "bad interface identifier"},
        {"interface IBad {5B1C0E2A-6D44-4E7B-9A51-2C3D4E5F6071}\nmethod Go 1 (QWORD x)\n",
         "IBad.members:2: bad argument"},
        {"interface IBad {5B1C0E2A-6D44-4E7B-9A51-2C3D4E5F6071}\npropput Value 0 -> I4\n",
         "a put takes its value"},
        {"interface IBad {5B1C0E2A-6D44-4E7B-9A51-2C3D4E5F6071}\nmethod Go one\n", "cannot read"},
    };
    for (const auto &c : cases) {
        std::string output;
        // A nonzero status could also mean that python3 did not start, hence the check of the
        // message too.
        EXPECT_NE(RunTool(c.list, &output), 0) << c.list;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.list << ": " << output;
    }
    std::string output;
    EXPECT_EQ(RunTool("interface IGood {5B1C0E2A-6D44-4E7B-9A51-2C3D4E5F6071}\nmethod Go 1\n", &output), 0)
        << output;
}

TEST(MemberTableTool, GeneratedTableKeepsTheListsOrderAndTypes)
{
    const LcAuMemberTable &t = kITestCalcTable;
    // Seven members make nine entries, because Value and Name each have one for get and one for
    // put. So Scale, identifier 2, sits at index 4.
    ASSERT_EQ(t.GetCount(), 9u);
    EXPECT_STREQ(t.GetMember(4).name, "Scale");
    EXPECT_EQ(t.GetMember(4).id, 2);
    EXPECT_EQ(t.GetMember(4).result, VT_R8);
    ASSERT_EQ(t.GetMember(4).paramCount, 2u);
    EXPECT_EQ(t.GetMember(4).params[1].flags, kLcAuIn | kLcAuOptional);
    EXPECT_EQ(t.GetMember(5).params[1].flags, kLcAuOut);
    EXPECT_EQ(t.GetMember(1).kind, DISPATCH_PROPERTYPUT);
    EXPECT_TRUE(t.GetIID() == IID_ITestCalc);
}
