// The tool-bar file: its reader's exact reasons for refused texts, the
// texts it takes, cut copies of the shipped file, where the framework finds
// the file, and the bars made from it or from none.
#include "../../fuzz/ToolBarResourceFuzz.h"
#include "Api/LcToolBar.h"
#include "FwTestSupport.h"
#include "Managers/LcDialogTBM.h"
#include "Misc/LcBar.h"
#include "Misc/LfToolBarResource.h"

#include <QAction>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace
{
// Reads in binary mode so that line ends and zero bytes arrive unchanged. A file that cannot be
// opened gives an empty text, not an error.
std::string FileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file the build puts beside the libraries.
const std::string kInstalled = std::string(ZURTKIT_LIBRARY_DIR) + "/" + kLfToolBarFile;

// A scratch folder of the test's own, removed with everything in it.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal. On failure the path stays empty; a test must check
        // Path() before it writes, and the destructor then removes nothing.
        char name[] = "/tmp/fwtoolbars-XXXXXX";
        if (mkdtemp(name))
            m_path = name;
    }
    ~ScratchFolder()
    {
        if (!m_path.empty())
            std::filesystem::remove_all(m_path);
    }
    std::string Write(const std::string &name, const std::string &text) const
    {
        const std::string path = m_path + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned to a reader.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    const std::string &Path() const { return m_path; }

private:
    std::string m_path;
};
} // namespace

TEST(LfToolBarResource, RefusedTextsNameTheirExactReason)
{
    using namespace std::string_literals;
    struct Case
    {
        // A std::string and not a plain pointer, because one case holds a zero byte and must keep
        // the text behind it.
        std::string text;
        const char *error;
    };
    const Case cases[] = {
        {"", "the file ends before its \"toolbars 1\" line"},
        {"# only a comment\n\n", "the file ends before its \"toolbars 1\" line"},
        {"toolbar 1\n511 1049\nend\n", "line 1: the file does not start with \"toolbars 1\""},
        {"511 1049\nend\n", "line 1: the file does not start with \"toolbars 1\""},
        {"\ntoolbars 1 2\n", "line 2: the file does not start with \"toolbars 1\""},
        {"toolbars 2\n511 1049\nend\n", "line 1: only version 1 of the tool-bar file is read"},
        {"toolbars 1\n", "the file ends before its end line"},
        {"toolbars 1\n511 1049 -\n", "the file ends before its end line"},
        {"toolbars 1\n511 1049\nen", "line 3: the bar id is not a number from 1 to 65535"},
        {"toolbars 1\nend\n", "line 2: the end line comes before any bar"},
        {"toolbars 1\n511 1049\nend now\n", "line 3: the end line holds more than \"end\""},
        {"toolbars 1\n511 1049\nend\n512 1037\n", "line 4: text after the end line"},
        {"toolbars 1\n0 1049\nend\n", "line 2: the bar id is not a number from 1 to 65535"},
        {"toolbars 1\n65536 1049\nend\n", "line 2: the bar id is not a number from 1 to 65535"},
        {"toolbars 1\n-511 1049\nend\n", "line 2: the bar id is not a number from 1 to 65535"},
        {"toolbars 1\n511\nend\n", "line 2: bar 511 has no buttons"},
        {"toolbars 1\n# the first\n511 1049\n\n511 1050\nend\n",
         "line 5: bar 511 is given twice (first on line 3)"},
        {"toolbars 1\n511 1049 0\nend\n",
         "line 2: button 2 of bar 511 is neither a command id from 1 to 65535 nor \"-\""},
        {"toolbars 1\n511 - 1049 +12\nend\n",
         "line 2: button 3 of bar 511 is neither a command id from 1 to 65535 nor \"-\""},
        {"toolbars 1\n511 1049 100000\nend\n",
         "line 2: button 2 of bar 511 is neither a command id from 1 to 65535 nor \"-\""},
        {"toolbars 1\n511 1049 --\nend\n",
         "line 2: button 2 of bar 511 is neither a command id from 1 to 65535 nor \"-\""},
        {"toolbars 1\n511 1049 # cut\nend\n",
         "line 2: button 2 of bar 511 is neither a command id from 1 to 65535 nor \"-\""},
        // A zero byte inside a command id.
        {"toolbars 1\n511 10\0"
         "49\nend\n"s,
         "line 2: button 1 of bar 511 is neither a command id from 1 to 65535 nor \"-\""},
        {"toolbars 1\n511 1049 - 1050 1049\nend\n", "line 2: bar 511 holds command 1049 twice"},
    };
    for (const Case &c : cases) {
        const std::string_view text = c.text;
        // The table starts with a bar in it, so the check for an empty table shows that a refusal
        // clears old content and does not merely add nothing.
        LfToolBarTable table = {{1, {1}}};
        EXPECT_EQ(LfReadToolBarResources(text, &table), c.error) << text;
        EXPECT_TRUE(table.empty()) << text;
    }
}

TEST(LfToolBarResource, TakenTextsGiveTheirButtonsInOrder)
{
    struct Case
    {
        const char *text;
        LfToolBarTable bars;
    };
    // A separator is stored as 0, which cannot be mistaken for a command because the reader
    // refuses 0 as a command id. Leading zeros are accepted, so "00001" gives command 1.
    const Case cases[] = {
        {"toolbars 1\n7 1 -\nend\n", {{7, {1, 0}}}},
        // Comments, blank lines, tabs, runs of blanks and CR LF line ends.
        {"# a comment\r\n\r\n  toolbars\t1\r\n  548  1079 - 1000\t1001  \r\n511 1049\r\nend\r\n# after\r\n",
         {{548, {1079, 0, 1000, 1001}}, {511, {1049}}}},
        // The limits of both ids, separators side by side, no last line end.
        {"toolbars 1\n65535 65535 - - 00001\n1 2\nend", {{65535, {65535, 0, 0, 1}}, {1, {2}}}},
        // A command may stand in two bars.
        {"toolbars 1\n511 1006 1007\n513 1006\nend\n", {{511, {1006, 1007}}, {513, {1006}}}},
    };
    for (const Case &c : cases) {
        LfToolBarTable table;
        EXPECT_EQ(LfReadToolBarResources(c.text, &table), "") << c.text;
        EXPECT_EQ(table, c.bars) << c.text;
    }
}

TEST(LfToolBarResource, EveryCutOfTheShippedFileIsRefused)
{
    const std::string text = FileText(FW_TOOLBARS);
    // Finds the line feed before the last end line. The search runs from the back, so it depends
    // on no later line, such as a closing comment, starting with "end".
    const std::size_t end = text.rfind("\nend");
    ASSERT_NE(end, std::string::npos);
    LfToolBarTable table;
    ASSERT_EQ(LfReadToolBarResources(text, &table), "");
    // Every copy that stops before the whole of the end line is refused,
    // whatever line the cut falls in.
    for (std::size_t cut = 0; cut < end + 4; ++cut) {
        LfToolBarTable part;
        EXPECT_NE(LfReadToolBarResources(std::string_view(text).substr(0, cut), &part), "") << cut;
        EXPECT_TRUE(part.empty()) << cut;
    }
    // Cut right after the last bar: its buttons are all there, yet refused.
    EXPECT_EQ(LfReadToolBarResources(std::string_view(text).substr(0, end + 1), &table),
              "the file ends before its end line");
}

TEST(LfToolBarResource, TheFrameworkReadsTheCopyBesideTheLibraries)
{
    // The build's copy is the shipped file itself.
    EXPECT_EQ(FileText(kInstalled), FileText(FW_TOOLBARS));
    const std::vector<std::string> folders = LfToolBarResourceFolders();
    // The folder list is compared as text, so the expected folder is first resolved to its
    // canonical form; a path with links or dots in it would not match.
    const std::string kitFolder = std::filesystem::canonical(ZURTKIT_LIBRARY_DIR).string();
    EXPECT_NE(std::find(folders.begin(), folders.end(), kitFolder), folders.end());
    ASSERT_EQ(LfToolBarResourceError(), "");
    // Both paths are resolved before the comparison, since the framework may name the same file in
    // another way than the build does.
    EXPECT_EQ(std::filesystem::canonical(LfToolBarResourcePath()), std::filesystem::canonical(kInstalled));

    LfToolBarTable shipped;
    ASSERT_EQ(LfReadToolBarResources(FileText(FW_TOOLBARS), &shipped), "");
    // Every standard bar has a resource, and each is the file's list.
    for (unsigned id : {511u, 512u, 513u, 544u, 548u, 551u, 552u, 553u, 554u, 558u, 559u, 562u, 570u, 573u}) {
        const std::vector<unsigned> *buttons = LfToolBarButtons(id);
        ASSERT_NE(buttons, nullptr) << id;
        EXPECT_EQ(*buttons, shipped.at(id)) << id;
    }
    // An id without a resource gives null, not an empty list, so callers have to check the pointer
    // before they use it.
    EXPECT_EQ(LfToolBarButtons(999), nullptr);
}

TEST_F(FwTest, BarsAreMadeFromTheFileAndARefusedFileLeavesNone)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    // Whatever happens, the next test finds the shipped bars again.
    struct Restore
    {
        // The loaded table is shared by the whole process. Restoring it in a destructor also
        // covers a failed ASSERT, which returns from the test early. Being declared after the
        // scratch folder, this runs before the folder is removed.
        ~Restore() { LfLoadToolBarResources(kInstalled); }
    } restore;

    // Loading replaces the whole table and does not merge: afterwards bar 511 has the buttons
    // given here and bar 513 no longer exists.
    ASSERT_EQ(LfLoadToolBarResources(scratch.Write("own", "toolbars 1\n511 1006 - 1007\nend\n")), 0u);
    {
        // The inner scope ends the dialog and its manager before the next load replaces the table
        // they were made from.
        QWidget dialog;
        LcDialogTBM manager;
        ASSERT_EQ(manager.Init(&dialog, LcBar::kDialog), 0u);
        LcBar *bar = manager.GetToolBar(511);
        ASSERT_NE(bar, nullptr);
        // Separators count as buttons, so the three entries of the file keep their positions 0, 1
        // and 2.
        ASSERT_EQ(bar->ButtonCount(), 3);
        EXPECT_EQ(bar->Button(0)->data().toUInt(), 1006u);
        EXPECT_TRUE(bar->Button(1)->isSeparator());
        EXPECT_EQ(bar->Button(2)->data().toUInt(), 1007u);
        // A bar the file does not name is not made.
        EXPECT_EQ(manager.GetToolBar(513), nullptr);
    }

    struct Case
    {
        std::string name, text, error;
    };
    // The empty name stands for a file that is never written, so its path leads nowhere. The other
    // two are written and then refused by the reader, whose reason must come through unchanged.
    const Case cases[] = {
        {"cut", "toolbars 1\n511 1006 -\n", "the file ends before its end line"},
        {"damaged", "toolbars 1\n511 1006 1006\nend\n", "line 2: bar 511 holds command 1006 twice"},
        {"", "", "cannot be read"},
    };
    for (const Case &c : cases) {
        const std::string path = c.name.empty() ? scratch.Path() + "/missing" : scratch.Write(c.name, c.text);
        // Each round expects a failed load to leave no bars at all. The first round follows a load
        // that worked, so it shows that the earlier bar 511 is dropped and not kept as a fallback.
        // The path of the refused file is still remembered, so that it can be named beside the
        // reason.
        EXPECT_EQ(LfLoadToolBarResources(path), 0x40000002u) << path;
        EXPECT_EQ(LfToolBarResourceError(), c.error) << path;
        EXPECT_EQ(LfToolBarResourcePath(), path);
        EXPECT_EQ(LfToolBarButtons(511), nullptr) << path;
        QWidget dialog;
        LcDialogTBM manager;
        // Missing bars do not make the manager fail: Init still returns 0, and only asking for a
        // bar gives null.
        ASSERT_EQ(manager.Init(&dialog, LcBar::kDialog), 0u);
        EXPECT_EQ(manager.GetToolBar(511), nullptr) << path;
        EXPECT_TRUE(dialog.findChildren<LcBar *>().empty()) << path;
        // An application bar of the id cannot be made either.
        QWidget frame;
        LcToolBar application(511);
        // Unlike the manager, an application bar reports the missing resource through its return
        // value, and it must not keep a window.
        EXPECT_EQ(application.Create(&frame), 0x40000002u) << path;
        EXPECT_EQ(application.GetWindow(), nullptr) << path;
    }

    // A good load after the failures must also clear the remembered reason, or the empty error
    // text would no longer mean that bars are available.
    ASSERT_EQ(LfLoadToolBarResources(kInstalled), 0u);
    EXPECT_EQ(LfToolBarResourceError(), "");
    ASSERT_NE(LfToolBarButtons(511), nullptr);
}

TEST(ToolBarResourceFuzzSeeds, SeedsAndTheirDamagedFormsAnswer)
{
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(FW_FUZZ_CORPUS "/FuzzToolBarResources")) {
        const std::string text = FileText(entry.path().string());
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data());
        ++seeds;
        // The upper bound is included, so the undamaged seed is run as well as each shorter
        // beginning of it, down to no bytes at all.
        for (std::size_t cut = 0; cut <= text.size(); ++cut)
            EXPECT_EQ(FwFuzzToolBarResources(bytes, cut), 0) << entry.path() << " cut " << cut;
        std::string damaged = text;
        for (std::size_t i = 0; i < damaged.size(); ++i) {
            // The damage adds up: bytes changed earlier stay changed, so step i runs the text with
            // its first i + 1 bytes altered and the last step has none left intact. A line feed,
            // 0x0A, becomes 0x76, the letter v, so lines also run together as the loop moves on.
            // The byte in a failure message is the last one changed, not the only one.
            damaged[i] = static_cast<char>(damaged[i] ^ 0x7C);
            EXPECT_EQ(FwFuzzToolBarResources(reinterpret_cast<const std::uint8_t *>(damaged.data()),
                                             damaged.size()),
                      0)
                << entry.path() << " byte " << i;
        }
    }
    // Guards against a folder with too few seeds, where the loops above would pass having tested
    // little. Adding or removing a seed means changing this number.
    EXPECT_EQ(seeds, 6);
    // The seed of the shipped file follows the file.
    EXPECT_EQ(FileText(FW_FUZZ_CORPUS "/FuzzToolBarResources/shipped"), FileText(FW_TOOLBARS));
}
