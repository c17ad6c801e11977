// The desktop host's resource module: its string, menu and toolbar files,
// bitmap strips and dialog templates, and the refusal of damaged files.

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../QStringPrint.h"
#include "../TestQtApplication.h"
#include "TkTestFuzzSeeds.h"
#include "TkTestPostCapture.h"
#include "text/LcOmDesktopResourceModule.h"

namespace
{

using Module = LcOmDesktopResourceModule;

// A module over a folder of the test's own.
class DesktopResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty TMPDIR counts as unset, otherwise the folder would be created at the file
        // system's root.
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zugui-resources-XXXXXX";
        // mkdtemp overwrites the six X in place, so it needs the string's own writable buffer, and
        // the pattern then holds the real folder name. A failure here ends SetUp, and the test
        // body is not run.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_module = std::make_unique<Module>("tkhost", m_folder.c_str());
    }
    void TearDown() override
    {
        // The module goes before the folder it reads from. The error_code form of remove_all
        // reports a failed removal through its argument, which is dropped, so leftovers do not
        // fail a test.
        m_module.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    void Write(const char *kind, unsigned number, const std::string &text)
    {
        // Menu 128 becomes "tkhost_menu_128.txt", with the prefix being the name the module was
        // constructed with. Opening truncates, so a second Write of the same kind and number
        // replaces the file. The stream closes on return, which puts the whole text on disk before
        // a load follows.
        std::ofstream out(m_folder + "/tkhost_" + kind + "_" + std::to_string(number) + ".txt",
                          std::ios::binary);
        out << text;
    }

    std::string m_folder;
    std::unique_ptr<Module> m_module;
};

// n popups, each inside the one before, the innermost holding one item.
std::string NestedMenu(int n)
{
    // Every header says 1 and every block is closed, so depth is the one thing a reader can
    // refuse. For n = 1 the lines are menu, popup, item, end, end; the last end closes the menu
    // itself.
    std::string text = "menu 128 1\n";
    for (int i = 0; i < n; ++i)
        text += "popup 1 level\n";
    text += "item 100 deepest\n";
    for (int i = 0; i < n; ++i)
        text += "end\n";
    return text + "end\n";
}

} // namespace

TEST_F(DesktopResources, ReadsMenusToolbarsAndStringTables)
{
    // The count in a header covers direct entries: File says 3 for New, the separator and Recent,
    // while "(none)" counts for Recent alone. The file holds a backslash and a t, which the reader
    // turns into a tab.
    Write("menu", 128,
          "# the main menu\n"
          "menu 128 2\n"
          "popup 3 &File\n"
          "item 57600 &New\\tCtrl+N\n"
          "separator\n"
          "popup 1 Recent\n"
          "item 57616 (none)\n"
          "end\n"
          "end\n"
          "item 57664 &About\n"
          "end\n");
    Module::Menu menu;
    ASSERT_EQ(m_module->LoadMenu(128, &menu), 1);
    // The sizes are asserted, not merely expected, because the lines after them index into the
    // lists.
    ASSERT_EQ(menu.items.size(), 2u);
    const Module::MenuItem &file = menu.items[0];
    EXPECT_TRUE(file.popup);
    EXPECT_EQ(file.text, QStringLiteral("&File"));
    ASSERT_EQ(file.items.size(), 3u);
    EXPECT_EQ(file.items[0].command, 57600u);
    EXPECT_EQ(file.items[0].text, QStringLiteral("&New\tCtrl+N"));
    EXPECT_TRUE(file.items[1].separator);
    ASSERT_EQ(file.items[2].items.size(), 1u);
    EXPECT_EQ(file.items[2].items[0].command, 57616u);
    EXPECT_EQ(menu.items[1].command, 57664u);

    // Qt needs its application object before the first widget is constructed, so this comes ahead
    // of the menu bar.
    TestQtApplication();
    QMenuBar shown;
    Module::BuildMenuBar(menu, &shown);
    const QList<QAction *> top = shown.actions();
    ASSERT_EQ(top.size(), 2);
    QMenu *fileMenu = top[0]->menu();
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(fileMenu->title(), QStringLiteral("&File"));
    const QList<QAction *> entries = fileMenu->actions();
    ASSERT_EQ(entries.size(), 3);
    // The tab divides the text: what stands before it becomes the action's text and what follows
    // becomes its shortcut.
    EXPECT_EQ(entries[0]->text(), QStringLiteral("&New"));
    EXPECT_EQ(entries[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    // The command number travels in the action's data, which is how a triggered entry can be
    // traced back to its command.
    EXPECT_EQ(entries[0]->data().toUInt(), 57600u);
    EXPECT_TRUE(entries[1]->isSeparator());
    ASSERT_NE(entries[2]->menu(), nullptr);
    EXPECT_EQ(entries[2]->menu()->actions().value(0)->data().toUInt(), 57616u);
    EXPECT_EQ(top[1]->data().toUInt(), 57664u);

    // The 4 in the header counts the separator too. It is stored as command 0 among the button
    // commands, as the comparison below shows.
    Write("toolbar", 128, "toolbar 128 16 15 4\nbutton 57600\nseparator\nbutton 57601\nbutton 57603\nend\n");
    Module::ToolBar bar;
    ASSERT_EQ(m_module->LoadToolBar(128, &bar), 1);
    EXPECT_EQ(bar.buttonWidth, 16);
    EXPECT_EQ(bar.buttonHeight, 15);
    EXPECT_EQ(bar.commands, (std::vector<unsigned>{57600, 0, 57601, 57603}));

    Write("strings", 1, "strings 1 2\n13017 Arial\n13108 already exists.\\nReplace it?\nend\n");
    ASSERT_EQ(m_module->LoadStringTable(1), 1);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(m_module->FindString(13108))),
              QStringLiteral("already exists.\nReplace it?"));
    EXPECT_EQ(m_module->GetLastError(), Module::eERR_NONE);
}

TEST_F(DesktopResources, DamagedFilesAreRefusedWithTheirNumberInTheLog)
{
    const struct
    {
        const char *kind;
        std::string text;
        Module::Error error;
        const char *logged;
    } cases[] = {
        {"toolbar", "toolbar 128 16 15 2\nbutton 1\nbutton 2\n", Module::eERR_TRUNCATED,
         "toolbar 128 of module tkhost: the text ends after 2 buttons of 2 without \"end\""},
        {"toolbar", "toolbar 128 16", Module::eERR_TRUNCATED,
         "toolbar 128 of module tkhost: line 1: the header ends early"},
        {"toolbar", "", Module::eERR_TRUNCATED, "toolbar 128 of module tkhost: no toolbar header"},
        {"toolbar", "toolbar 128 16 15 3\nbutton 1\nend\n", Module::eERR_MISCOUNTED,
         "toolbar 128 of module tkhost: line 3: 1 buttons where the header says 3"},
        {"toolbar", "toolbar 128 16 15 1\nbutton 1\nbutton 2\nend\n", Module::eERR_MISCOUNTED,
         "toolbar 128 of module tkhost: line 3: more than 1 buttons where the header says 1"},
        {"toolbar", "toolbar 128 16 15 1\nbutton\nend\n", Module::eERR_TRUNCATED,
         "toolbar 128 of module tkhost: line 2: a button without its command"},
        {"toolbar", "toolbar 129 16 15 0\nend\n", Module::eERR_WRONG_NUMBER,
         "toolbar 128 of module tkhost: line 1: the file holds toolbar 129"},
        {"toolbar", "toolbar 128 16 15 0\nend\nbutton 1\n", Module::eERR_BAD_LINE,
         "toolbar 128 of module tkhost: line 3: text after the block's end"},
        {"menu", NestedMenu(Module::kMaxMenuDepth), Module::eERR_TOO_DEEP,
         "menu 128 of module tkhost: line 9: menus nest deeper than 8"},
        {"menu", "menu 128 1\npopup 2 &File\nitem 1 a\n", Module::eERR_TRUNCATED,
         "menu 128 of module tkhost: the text ends after 1 entries of 2 without \"end\""},
        {"menu", "menu 128 1\npopup 2 &File\nitem 1 a\nend\nend\n", Module::eERR_MISCOUNTED,
         "menu 128 of module tkhost: line 4: 1 entries where the header says 2"},
        {"menu", "menu 128 1\nitem x a\nend\n", Module::eERR_BAD_LINE,
         "menu 128 of module tkhost: line 2: a number out of range"},
        {"strings", "strings 128 2\n1 a\n", Module::eERR_TRUNCATED,
         "strings 128 of module tkhost: the text ends after 1 strings of 2 without \"end\""},
        {"strings", "strings 128 1\n1 a\n2 b\nend\n", Module::eERR_MISCOUNTED,
         "strings 128 of module tkhost: line 3: more than 1 strings where the header says 1"},
        {"strings", "strings 128 99999\nend\n", Module::eERR_BAD_LINE,
         "strings 128 of module tkhost: line 1: the header's values are not numbers in range"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logged);
        // Each case overwrites file 128 of its kind, so the number asked for stays the same and a
        // header saying 129 is a mismatch.
        Write(c.kind, 128, c.text);
        // A fresh capture for each case lets the size check below count the posts of this load
        // alone.
        TkTestPostCapture posts("LcOmDesktopResourceModule");
        Module::Menu menu;
        // The files are asked for as 128, so a 7 still there afterwards shows that the refused
        // load did not store its number in the caller's object.
        menu.number = 7;
        Module::ToolBar bar;
        bar.number = 7;
        // The kind chooses the loader, and anything other than menu or toolbar goes to the string
        // table, which has no target object.
        int loaded = std::string(c.kind) == "menu"      ? m_module->LoadMenu(128, &menu)
                     : std::string(c.kind) == "toolbar" ? m_module->LoadToolBar(128, &bar)
                                                        : m_module->LoadStringTable(128);
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(m_module->GetLastError(), c.error);
        ASSERT_EQ(posts.Texts().size(), 1u);
        EXPECT_EQ(posts.Texts()[0], c.logged);
        // A refused file leaves what the caller held.
        EXPECT_EQ(menu.number, 7u);
        EXPECT_EQ(bar.number, 7u);
    }
    // One level less than the cap is read.
    Write("menu", 128, NestedMenu(Module::kMaxMenuDepth - 1));
    // The menu bar itself takes one level: 7 nested popups make 8 levels and are read, while the 8
    // popups of the table above are refused.
    Module::Menu menu;
    EXPECT_EQ(m_module->LoadMenu(128, &menu), 1);
    // A missing file is reported too.
    TkTestPostCapture posts("LcOmDesktopResourceModule");
    // No target is needed because the load ends at the missing file.
    EXPECT_EQ(m_module->LoadToolBar(4711, nullptr), 0);
    EXPECT_EQ(m_module->GetLastError(), Module::eERR_NO_FILE);
    ASSERT_EQ(posts.Texts().size(), 1u);
    EXPECT_EQ(posts.Texts()[0], "toolbar 4711 of module tkhost: the module has no such file");
}

TEST_F(DesktopResources, ARefusedStringTableAddsNoString)
{
    // The first line is well formed, but the text ends before the second string and the "end".
    // Finding nothing under 13990 shows that strings are entered once the whole table has been
    // accepted, not line by line.
    Write("strings", 2, "strings 2 2\n13990 first\n");
    EXPECT_EQ(m_module->LoadStringTable(2), 0);
    EXPECT_EQ(m_module->FindString(13990), nullptr);
}

TEST_F(DesktopResources, BitmapStripsAreCutIntoButtonPictures)
{
    QImage strip(48, 15, QImage::Format_ARGB32);
    // Picture i covers columns 16 * i to 16 * i + 15 and gets red 40, 80 or 120, so a picture cut
    // at the wrong place or returned out of order has the wrong colour. PNG is lossless, which
    // allows the exact comparison.
    for (int i = 0; i < 3; ++i)
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 15; ++y)
                strip.setPixel(i * 16 + x, y, qRgb(40 * (i + 1), 0, 0));
    ASSERT_TRUE(strip.save(QString::fromStdString(m_folder + "/tkhost_bitmap_128.png"), "PNG"));
    std::vector<QImage> pictures;
    // The caller gives the width of one picture: 48 columns divided by 16 give 3 pictures, each
    // with the strip's full height.
    ASSERT_EQ(m_module->LoadBitmapStrip(128, 16, &pictures), 1);
    ASSERT_EQ(pictures.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pictures[size_t(i)].size(), QSize(16, 15));
        EXPECT_EQ(qRed(pictures[size_t(i)].pixel(8, 7)), 40 * (i + 1));
    }
    EXPECT_EQ(m_module->LoadBitmapStrip(129, 16, &pictures), 0);
}

TEST_F(DesktopResources, DialogTemplatesGiveEachControlItsId)
{
    TestQtApplication();
    // The function is kept under its number and run by BuildDialog on the widget passed there. The
    // line edits are children of that widget, so Qt deletes them along with it.
    m_module->RegisterDialogTemplate(300, [](QWidget *dialog) {
        Module::SetControlId(new QLineEdit(dialog), 1003);
        Module::SetControlId(new QLineEdit(dialog), 13137);
    });
    QWidget dialog;
    // A number without a registered template returns 0, and the same widget can then be filled
    // from template 300.
    EXPECT_EQ(m_module->BuildDialog(301, &dialog), 0);
    ASSERT_EQ(m_module->BuildDialog(300, &dialog), 1);
    QWidget *edit = Module::FindControl(&dialog, 13137);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Module::ControlId(edit), 13137);
    EXPECT_NE(Module::FindControl(&dialog, 1003), edit);
    // An id that no control was given yields null, so callers have to check the result before
    // using it.
    EXPECT_EQ(Module::FindControl(&dialog, 1), nullptr);
}

// The fuzz target's seeds stay files its readers take, so the fuzzer starts
// from inputs that reach past the headers.
TEST(DesktopResourceSeeds, EverySeedIsReadWhole)
{
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(TkTestFuzzCorpus("FuzzDesktopResources"))) {
        std::vector<unsigned char> bytes = TkTestFileBytes(entry.path().string());
        // At least two bytes are required: one to choose the parser and one of text. This also
        // keeps the subtraction below from wrapping around on an empty file.
        ASSERT_GT(bytes.size(), 1u) << entry.path();
        // The text points into the byte vector and has no terminator of its own, so its size is
        // passed along with it.
        const char *text = reinterpret_cast<const char *>(bytes.data()) + 1;
        const size_t size = bytes.size() - 1;
        std::string reason;
        Module::Error error = Module::eERR_BAD_LINE;
        // The first byte modulo 3 picks the parser: the character '0' is 48 and gives strings, '1'
        // is 49 and gives a menu, '2' is 50 and gives a toolbar. A seed has to keep this byte in
        // step with its header line.
        switch (bytes[0] % 3) {
        case 0:
            // With a null target the parser checks the text without handing back a result. The 128
            // is the number the seed's header must carry, or it is refused as the wrong number.
            error = Module::ParseStrings(text, size, 128, nullptr, &reason);
            break;
        case 1:
            error = Module::ParseMenu(text, size, 128, nullptr, &reason);
            break;
        default:
            error = Module::ParseToolBar(text, size, 128, nullptr, &reason);
            break;
        }
        EXPECT_EQ(error, Module::eERR_NONE) << entry.path() << ": " << reason;
        ++seeds;
    }
    // Without this count an empty corpus folder would pass, since the loop would check nothing.
    // Adding or removing a seed means changing the number here.
    EXPECT_EQ(seeds, 3);
}
