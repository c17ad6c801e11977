// The frame's toolbars: buttons from the host's toolbar resource, and the
// user's arrangement and docking record saved in and loaded from the
// application profile.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>

#include "../QStringPrint.h"
#include "../TestQtApplication.h"
#include "bars/LcOmControlBarInfo.h"
#include "profile/LcOmAppProfile.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "text/LcOmDesktopResourceModule.h"
#include "toolbar/LcOmEmbeddedToolBar.h"
#include "toolbar/LcOmToolBar.h"

namespace
{

constexpr unsigned kToolBar = 128;
constexpr unsigned kControl = 59392;
constexpr unsigned kTitle = 13500;

// The parts of a button that decide the layout. The state bits are left out, so two lists compare
// equal even where a button is pressed in one and not in the other.
struct Saved
{
    int bitmap;
    int command;
    bool separator;
};

// Reads the bar back through GetButton in display order, separators included, so the tests compare
// a whole arrangement at once instead of single buttons.
std::vector<Saved> Buttons(const LcOmBasicToolBar &bar)
{
    std::vector<Saved> out;
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        LcOmToolBarButton b;
        bar.GetButton(i, &b);
        out.push_back({b.iBitmap, b.idCommand, b.IsSeparator()});
    }
    return out;
}

// Comparing two vectors of Saved in EXPECT_EQ needs this operator for their elements.
bool operator==(const Saved &a, const Saved &b)
{
    return a.bitmap == b.bitmap && a.command == b.command && a.separator == b.separator;
}

// GoogleTest finds this function by argument lookup and prints a failed comparison as, for
// example, {2,102,0} instead of raw bytes.
void PrintTo(const Saved &s, std::ostream *os)
{
    *os << "{" << s.bitmap << "," << s.command << "," << s.separator << "}";
}

// A host module with toolbar 128 (three commands and a separator, a strip of
// three pictures) over a folder of the test's own, and a frame.
class ToolBars : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application object has to exist before the main window, because Qt cannot construct
        // a widget without one.
        TestQtApplication();
        m_frameWindow = std::make_unique<QMainWindow>();
        m_frame = m_frameWindow.get();
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zugui-toolbar-XXXXXX";
        // mkdtemp replaces the X's inside pattern itself, so the folder's real name is known only
        // after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        WriteToolBar("toolbar 128 16 15 4\nbutton 100\nbutton 101\nseparator\nbutton 102\nend\n");
        // The strip is 48 pixels wide for three pictures of 16, matching the size in the toolbar
        // text and picture numbers 0 to 2.
        QImage strip(48, 15, QImage::Format_ARGB32);
        strip.fill(Qt::darkBlue);
        ASSERT_TRUE(strip.save(QString::fromStdString(m_folder + "/tkbar_bitmap_128.png"), "PNG"));
        m_module = std::make_unique<LcOmDesktopResourceModule>("tkbar", m_folder.c_str());
        LcUResource::AddString("tkbar_res_13500", reinterpret_cast<const unsigned short *>(u"Standard"));
        // The text after the line break is the part that the first test expects as the button's
        // tooltip.
        LcUResource::AddString("tkbar_res_100",
                               reinterpret_cast<const unsigned short *>(u"Open a file\nOpen"));
        LcOmAppProfile::SetRegistryKey("ToolBarHost");
        // The running test's name is the prefix, so each test saves into a section of its own.
        m_prefix = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Must be the same name that Save and Load form from the prefix and the title: prefix,
        // space, title. SavedCount and SaveLayout reach the bar's data through it.
        m_section = m_prefix.toStdString() + " Standard";
    }
    void TearDown() override
    {
        // The sections are deleted while the host's key is still set, since that key decides where
        // the profile looks for them. The docking record lies in a section of its own, with
        // "-Bar0" added to the name.
        LcOmAppProfile::DeleteSection(m_section.c_str());
        LcOmAppProfile::DeleteSection((m_section + "-Bar0").c_str());
        LcOmAppProfile::SetRegistryKey(nullptr);
        m_module.reset();
        std::error_code ignored;
        // The overload with an error code does not throw when the folder cannot be removed.
        std::filesystem::remove_all(m_folder, ignored);
    }
    void WriteToolBar(const std::string &text)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and a bar created next reads the complete text. A second call replaces the
        // earlier resource.
        std::ofstream(m_folder + "/tkbar_toolbar_128.txt", std::ios::binary) << text;
    }
    // A toolbar as the frame makes it: created, initialised, its defaults taken.
    std::unique_ptr<LcOmToolBar> Make(QMainWindow *frame)
    {
        auto bar = std::make_unique<LcOmToolBar>(m_module.get());
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a pointer.
        EXPECT_EQ(bar->Create(frame, kToolBar, kControl, kTitle), 1);
        bar->Init();
        // Takes the present buttons as the defaults. Save later compares with them to decide
        // between writing a section and removing it.
        bar->SetDefault();
        return bar;
    }
    // Answers -1 when no count is stored. A saved count is 0 or more, so -1 tells a removed
    // section from an empty layout.
    int SavedCount() const { return LcOmAppProfile::GetProfileInt(m_section.c_str(), "NumButtons", -1); }
    // Writes a layout by hand, without a bar. A null entry leaves its key out, and count is
    // independent of the entries: {"x", nullptr, "y"} with 3 writes Button0 and Button2 and claims
    // three buttons.
    void SaveLayout(const std::vector<const char *> &buttons, int count)
    {
        LcOmAppProfile::WriteProfileInt(m_section.c_str(), "NumButtons", count);
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i])
                LcOmAppProfile::WriteProfileString(m_section.c_str(), ("Button" + std::to_string(i)).c_str(),
                                                   buttons[i]);
    }

    std::string m_folder;
    std::unique_ptr<LcOmDesktopResourceModule> m_module;
    QString m_prefix;
    std::string m_section;
    std::unique_ptr<QMainWindow> m_frameWindow;
    QMainWindow *m_frame = nullptr;
};

// Pictures are numbered over the buttons alone. The separator takes none, so 102, the fourth
// entry, has picture 2 and not 3.
const std::vector<Saved> kDefault = {{0, 100, false}, {1, 101, false}, {0, 0, true}, {2, 102, false}};

} // namespace

TEST_F(ToolBars, CreateShowsTheResourcesButtons)
{
    auto bar = Make(m_frame);
    EXPECT_EQ(Buttons(*bar), kDefault);
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Standard"));
    EXPECT_EQ(bar->GetControlStyle(), LcOmToolBar::kAdjustableStyle);
    EXPECT_EQ(m_frame->toolBarArea(bar.get()), Qt::TopToolBarArea);
    const QList<QAction *> actions = bar->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->data().toInt(), 100);
    EXPECT_EQ(actions[0]->toolTip(), QStringLiteral("Open"));
    EXPECT_FALSE(actions[0]->icon().isNull());
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(bar->GetTemplateState().GetMaxBitmap(), 2);

    // On screen the buttons show the strip's pictures.
    m_frame->resize(400, 200);
    m_frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
    const QImage shown = bar->grab().toImage();
    // Counting pixels catches a picture that is missing, scaled or partly covered: the total must
    // be exactly 720.
    int blue = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            blue += shown.pixel(x, y) == QColor(Qt::darkBlue).rgb();
    // Three pictures of 16 x 15 pixels.
    EXPECT_EQ(blue, 3 * 16 * 15);

    // Creation must answer 0 both for a toolbar number without a resource file and for a null
    // frame.
    LcOmToolBar missing(m_module.get());
    EXPECT_EQ(missing.Create(m_frame, 129, kControl + 1, kTitle), 0);
    EXPECT_EQ(missing.Create(nullptr, kToolBar, kControl + 1, kTitle), 0);
}

TEST_F(ToolBars, AChangedLayoutIsRestoredAndAnUnchangedOneRemovesItsSection)
{
    {
        auto bar = Make(m_frame);
        bar->RemoveButton(101);
        LcOmToolBarButton moved;
        // GetButton fills the caller's own copy, so the button can be put back at the end after
        // DeleteButton has removed it from the bar.
        bar->GetButton(0, &moved);
        bar->DeleteButton(0);
        bar->AddButtons(1, &moved);
        ASSERT_EQ(bar->Save(m_prefix, "Standard", nullptr), 1);
        // Removing 101 leaves 100, separator, 102. Moving the first to the end gives separator,
        // 102, 100, and the separator counts as one of the three.
        EXPECT_EQ(SavedCount(), 3);
    }
    auto bar = Make(m_frame);
    bar->Load(m_prefix, "Standard", nullptr);
    const std::vector<Saved> changed = {{0, 0, true}, {2, 102, false}, {0, 100, false}};
    EXPECT_EQ(Buttons(*bar), changed);

    // Back to the defaults: the section goes, and a later load keeps the defaults.
    bar->Reset();
    ASSERT_EQ(bar->Save(m_prefix, "Standard", nullptr), 1);
    EXPECT_EQ(SavedCount(), -1);
    auto again = Make(m_frame);
    again->Load(m_prefix, "Standard", nullptr);
    EXPECT_EQ(Buttons(*again), kDefault);
}

TEST_F(ToolBars, StateBytesAreNoChangeOfLayout)
{
    auto bar = Make(m_frame);
    // A different layout is stored first, so the -1 at the end proves that Save removed the
    // section and not merely that nothing was ever written.
    SaveLayout({"0,100,4,0"}, 1);
    LcOmToolBarButton pressed;
    bar->GetButton(1, &pressed);
    pressed.fsState = LcOmToolBarButton::kStatePressed | LcOmToolBarButton::kStateChecked;
    bar->SetButton(1, pressed);
    EXPECT_TRUE(LcOmToolBarState(bar.get()) == bar->GetDefaultState());
    ASSERT_EQ(bar->Save(m_prefix, "Standard", nullptr), 1);
    EXPECT_EQ(SavedCount(), -1);
}

TEST_F(ToolBars, ASavedLayoutWithAMissingOrMalformedEntryIsIgnoredWhole)
{
    // Every case begins with a valid entry for 102. A Load that applied entries until it met the
    // bad one would therefore leave 102 in front and fail the comparison with the defaults.
    const struct
    {
        std::vector<const char *> buttons;
        int count;
    } cases[] = {
        {{"2,102,4,0", nullptr, "0,100,4,0"}, 3}, // Button1 missing
        {{"2,102,4,0", "0,100,4"}, 2},            // three numbers
        {{"2,102,4,0", "0,100,4,0,7"}, 2},        // five numbers
        {{"2,102,4,0", "a,b,c,d"}, 2},
        {{"2,102,4,0", "0,100,4,0x"}, 2},
        {{"2,102,4,0"}, 2},               // fewer entries than NumButtons
        {{"2,102,4,0", "0,102,4,0"}, 2},  // a command twice
        {{"2,102,4,0", "-1,100,4,0"}, 2}, // a negative picture
        {{"2,102,4,0", "0,0,4,0"}, 2},    // a button without a command
        {{"2,102,4,0", "0,70000,4,0"}, 2},
        {{"2,102,4,0", "0,100,4,2"}, 2}, // neither button nor separator
    };
    for (const auto &c : cases) {
        // Names the case by its second entry. The size is checked first because one case has a
        // single entry, and the pointer because another has a null there.
        SCOPED_TRACE(c.buttons.size() > 1 && c.buttons[1] ? c.buttons[1] : "(missing)");
        // Without this, Button1 of the previous case would still be stored and would fill the gap
        // in the case that has fewer entries than its count.
        LcOmAppProfile::DeleteSection(m_section.c_str());
        SaveLayout(c.buttons, c.count);
        auto bar = Make(m_frame);
        bar->Load(m_prefix, "Standard", nullptr);
        EXPECT_EQ(Buttons(*bar), kDefault);
    }
    // The same layout whole is taken.
    LcOmAppProfile::DeleteSection(m_section.c_str());
    SaveLayout({"2,102,4,0", "0,100,4,0"}, 2);
    auto bar = Make(m_frame);
    bar->Load(m_prefix, "Standard", nullptr);
    EXPECT_EQ(Buttons(*bar), (std::vector<Saved>{{2, 102, false}, {0, 100, false}}));
}

TEST_F(ToolBars, ALostCommandDisappearsAndAMovedPictureKeepsItsPlace)
{
    // Saved under an older resource: 102 had picture 5, 999 is gone since.
    SaveLayout({"5,102,4,0", "7,999,4,0", "0,100,4,0"}, 3);
    // The newer resource moved 102's picture to the front of the strip.
    WriteToolBar("toolbar 128 16 15 3\nbutton 102\nbutton 100\nbutton 101\nend\n");
    // The new resource numbers 102, 100, 101 as pictures 0, 1, 2. Load keeps the saved order but
    // takes the picture by command: 102 goes from 5 to 0, 100 from 0 to 1, and 999 is dropped. 101
    // was not in the saved layout, so it stays hidden.
    auto bar = Make(m_frame);
    bar->Load(m_prefix, "Standard", nullptr);
    EXPECT_EQ(Buttons(*bar), (std::vector<Saved>{{0, 102, false}, {1, 100, false}}));
}

TEST_F(ToolBars, ValidateTurnsUnknownPicturesIntoSeparators)
{
    auto bar = Make(m_frame);
    LcOmToolBarButton unknown;
    unknown.iBitmap = 9;
    unknown.idCommand = 555;
    unknown.fsState = LcOmToolBarButton::kStateEnabled;
    // The bar now holds 100, 555, 101, separator, 102. Validate changes the unknown button in
    // place, so the count stays five and 102 is still found at index 4.
    bar->InsertButton(1, unknown);
    bar->Validate();
    LcOmToolBarButton b;
    ASSERT_EQ(bar->GetButton(1, &b), 1);
    EXPECT_EQ(b.iBitmap, 2);
    EXPECT_EQ(b.idCommand, 0);
    EXPECT_EQ(b.fsState, 0x24);
    EXPECT_TRUE(b.IsSeparator());
    // Known pictures stay.
    EXPECT_EQ(bar->GetButtonCount(), 5);
    bar->GetButton(4, &b);
    EXPECT_EQ(b.idCommand, 102);
}

TEST_F(ToolBars, TheDockingRecordIsSavedAndLoadedWithTheLayout)
{
    auto bar = Make(m_frame);
    // Make docks the bar at the top. The left side is chosen so that the saved area cannot be
    // mistaken for the starting place.
    m_frame->addToolBar(Qt::LeftToolBarArea, bar.get());
    bar->RemoveButton(100);
    LcOmControlBarInfoList list;
    list.push_back(std::make_unique<LcOmControlBarInfo>());
    list.back()->m_pBar = bar.get();
    list.push_back(std::make_unique<LcOmControlBarInfo>());
    // This record belongs to no bar. Its address is kept to show that Save erases only the records
    // that point to the bar being saved.
    const LcOmControlBarInfo *other = list.back().get();
    ASSERT_EQ(bar->Save(m_prefix, "Standard", &list), 1);
    // The list's records of this bar are gone; others stay.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].get(), other);
    list.clear();

    // In a second window the bar starts at the top again, so only Apply can bring it to the left.
    // The window is declared before the bars and thus outlives them.
    QMainWindow frame;
    auto loaded = Make(&frame);
    EXPECT_NE(loaded->Load(m_prefix, "Standard", &list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->m_pBar, loaded.get());
    EXPECT_EQ(list[0]->m_nBarID, int(kControl));
    EXPECT_EQ(list[0]->m_nDockArea, int(Qt::LeftToolBarArea));
    list[0]->Apply(&frame);
    EXPECT_EQ(frame.toolBarArea(loaded.get()), Qt::LeftToolBarArea);
    list.clear();

    // Without a saved record Load answers 0 but still hands a record over.
    auto fresh = std::make_unique<LcOmToolBar>(m_module.get());
    ASSERT_EQ(fresh->Create(&frame, kToolBar, kControl, kTitle), 1);
    fresh->Init();
    fresh->SetDefault();
    EXPECT_EQ(fresh->Load(m_prefix, "Other", &list), 0);
    ASSERT_EQ(list.size(), 1u);
    list.clear();

    // The record starts from the frame's dock state, not from the bar's
    // place now.
    LcOmControlBarInfoList dockState;
    dockState.push_back(std::make_unique<LcOmControlBarInfo>());
    // Load finds the frame's record by the bar's number, as the pointer in it is still null. That
    // pointer stays null afterwards, so the record handed over is a separate one.
    dockState.back()->m_nBarID = int(kControl);
    dockState.back()->m_nDockArea = int(Qt::RightToolBarArea);
    dockState.back()->m_pointPos = QPoint(40, 120);
    EXPECT_EQ(fresh->Load(m_prefix, "Other", &list, &dockState), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->m_pBar, fresh.get());
    EXPECT_EQ(list[0]->m_nDockArea, int(Qt::RightToolBarArea));
    EXPECT_EQ(list[0]->m_pointPos, QPoint(40, 120));
    EXPECT_EQ(dockState[0]->m_pBar, nullptr);
}

// A toolbar's layout and docking record are one save of the application
// profile under the host's key: a host killed after any value of the save
// starts again with the old layout whole or the new one, never a mix. An
// unchanged toolbar's removal of its section is part of an enclosing save.
TEST_F(ToolBars, ALayoutSaveKilledAfterAnyWriteLeavesTheOldLayoutOrTheNew)
{
    // Both layouts have three entries and differ from each other only in the first, and the
    // docking sides differ too. A half-written save would thus show as a new side with old
    // buttons, or the reverse.
    const std::vector<Saved> kOld = {{1, 101, false}, {0, 0, true}, {2, 102, false}};
    const std::vector<Saved> kNew = {{0, 100, false}, {0, 0, true}, {2, 102, false}};
    auto old = Make(m_frame);
    old->RemoveButton(100);
    LcOmControlBarInfoList list;
    ASSERT_EQ(old->Save(m_prefix, "Standard", &list), 1);
    // Reads the stored values directly under the host's key, past the profile class, to show where
    // a save ends up.
    EXPECT_EQ(LcUSysRegistry::GetInt32(("ToolBarHost\\" + m_section).c_str(), "NumButtons", -1,
                                       LcUSysRegistry::eUser),
              3);
    EXPECT_EQ(LcUSysRegistry::GetInt32(("ToolBarHost\\" + m_section + "-Bar0").c_str(), "DockArea", -1,
                                       LcUSysRegistry::eUser),
              int(Qt::TopToolBarArea));

    auto changed = Make(m_frame);
    changed->RemoveButton(101);
    m_frame->addToolBar(Qt::LeftToolBarArea, changed.get());
    auto unchanged = Make(m_frame);
    // A save of the changed bar ends in its child process after the n-th value.
    auto saveIn = [&](int n, const std::function<void()> &save) {
        // The child works on its own copy of the bars, so the parent's objects stay unchanged and
        // each round can repeat the same save.
        pid_t child = fork();
        if (child == 0) {
            // The n-th write ends the process with kFaultExitStatus. With 0, the save runs to its
            // end.
            LcUSysRegistry::WriteBatch::SetFaultAfterWrites(n);
            save();
            // _exit skips static destructors and exit handlers, which would otherwise tear down in
            // the child what it shares with the parent, such as the connection to the display.
            _exit(0);
        }
        int status = 0;
        // -1 stands for a failed fork or wait and for a child ended by a signal. It can't be
        // confused with an exit status, which lies between 0 and 255.
        if (child == -1 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    };
    // What a restart finds: the buttons and the recorded side.
    auto stored = [&](std::vector<Saved> *buttons) {
        // A new window and a new bar hold no trace of the earlier ones, so the buttons and the
        // side can come only from the stored profile.
        QMainWindow frame;
        auto probe = Make(&frame);
        LcOmControlBarInfoList records;
        probe->Load(m_prefix, "Standard", &records);
        *buttons = Buttons(*probe);
        return records.empty() ? -1 : records[0]->m_nDockArea;
    };
    // Six values of the record, the count and three buttons.
    constexpr int kWrites = 10;
    // Rounds 1 to 10 must leave the old layout, even when all ten values were written but the save
    // was not completed. Round 11 never reaches its limit and must show the new one.
    for (int n = 1; n <= kWrites + 1; ++n) {
        SCOPED_TRACE("killed after write " + std::to_string(n));
        const int status = saveIn(n, [&] {
            LcOmControlBarInfoList records;
            changed->Save(m_prefix, "Standard", &records);
        });
        std::vector<Saved> buttons;
        const int area = stored(&buttons);
        if (n <= kWrites) {
            EXPECT_EQ(status, LcUSysRegistry::WriteBatch::kFaultExitStatus);
            EXPECT_EQ(buttons, kOld);
            EXPECT_EQ(area, int(Qt::TopToolBarArea));
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(buttons, kNew);
            EXPECT_EQ(area, int(Qt::LeftToolBarArea));
        }
    }

    // The unchanged bar's removal and a later value of the same save.
    auto frameSave = [&] {
        // This object keeps the save open until the lambda ends, so the bar's removal of its
        // section and the later value take effect together.
        LcOmAppProfileSave save;
        unchanged->Save(m_prefix, "Standard", nullptr);
        LcOmAppProfile::WriteProfileInt(m_section.c_str(), "Later", 1);
    };
    // The child dies at its first write, so the three buttons left by round 11 must still be
    // there: the removal alone has not reached the store.
    EXPECT_EQ(saveIn(1, frameSave), LcUSysRegistry::WriteBatch::kFaultExitStatus);
    EXPECT_EQ(SavedCount(), 3);
    EXPECT_EQ(saveIn(0, frameSave), 0);
    EXPECT_EQ(SavedCount(), -1);
    // The later value lies in the very section that was removed, so the removal must come first in
    // the save and must not take this value with it.
    EXPECT_EQ(LcOmAppProfile::GetProfileInt(m_section.c_str(), "Later", -1), 1);
}

TEST_F(ToolBars, TheIdlePassLeavesEmbeddedToolbarsAlone)
{
    int updates = 0;
    LcOmToolBar frameBar(m_module.get());
    LcOmEmbeddedToolBar embedded(m_module.get());
    frameBar.SetIdleUpdate([&](LcOmBasicToolBar *) { ++updates; });
    // The step of 100 separates the two bars in one counter: 1 means only the frame's bar was
    // updated, 100 only the embedded one, 101 both.
    embedded.SetIdleUpdate([&](LcOmBasicToolBar *) { updates += 100; });
    LcOmBasicToolBar *bars[] = {&frameBar, &embedded};
    for (LcOmBasicToolBar *bar : bars)
        EXPECT_EQ(bar->OnIdleUpdateCmdUI(1, 0), 0);
    EXPECT_EQ(updates, 1);
}

TEST_F(ToolBars, TheUserHidesAndShowsCommandsFromTheContextMenu)
{
    auto bar = Make(m_frame);
    int customized = 0;
    // Runs after each change made through the menu. Calling Validate here shows that the hook may
    // work on the bar while the menu is still in use.
    bar->SetCustomizeHook([&](LcOmToolBar *changed) {
        EXPECT_EQ(changed, bar.get());
        changed->Validate();
        ++customized;
    });
    std::unique_ptr<QMenu> menu(bar->CreateCustomizeMenu(nullptr));
    const QList<QAction *> entries = menu->actions();
    ASSERT_EQ(entries.size(), 5); // three commands, a separator, reset
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Open"));
    EXPECT_EQ(entries[1]->data().toUInt(), 101u);
    EXPECT_TRUE(entries[1]->isChecked());

    entries[1]->trigger(); // hide 101
    entries[0]->trigger(); // hide 100
    EXPECT_EQ(Buttons(*bar), (std::vector<Saved>{{0, 0, true}, {2, 102, false}}));
    // A command that returns is placed by the default order and not at the end: 101 goes before
    // the separator, and 100 then goes before 101.
    entries[1]->trigger(); // 101 comes back first: nothing before it shows
    EXPECT_EQ(Buttons(*bar), (std::vector<Saved>{{1, 101, false}, {0, 0, true}, {2, 102, false}}));
    entries[0]->trigger(); // 100 before it
    EXPECT_EQ(Buttons(*bar), kDefault);
    // Hiding 102 leaves 100, 101 and the separator, hence a saved count of 3.
    entries[2]->trigger();
    ASSERT_EQ(bar->Save(m_prefix, "Standard", nullptr), 1);
    EXPECT_EQ(SavedCount(), 3);
    entries[4]->trigger(); // reset
    EXPECT_EQ(Buttons(*bar), kDefault);
    // Five toggles and the reset each call the hook once.
    EXPECT_EQ(customized, 6);
}

TEST_F(ToolBars, ARightClickOpensTheCustomizeMenuOnceAdjustable)
{
    m_frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
    // Built by hand because Make also calls Init, and the first click has to come before it.
    auto bar = std::make_unique<LcOmToolBar>(m_module.get());
    ASSERT_EQ(bar->Create(m_frame, kToolBar, kControl, kTitle), 1);
    bar->show();
    const QPoint at(bar->width() - 2, bar->height() / 2);
    const auto popupAfterRightClick = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        // sendEvent returns only after the event has been handled, so a menu opened by it is
        // already the active popup on the next line.
        QApplication::sendEvent(bar.get(), &event);
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // The parent has to be checked, because a right click that the bar ignores passes on to
        // QMainWindow, which can open a toolbar menu of its own.
        const bool customize = popup && popup->parent() == bar.get();
        if (popup)
            popup->close();
        return customize;
    };
    EXPECT_FALSE(popupAfterRightClick());
    bar->Init();
    EXPECT_TRUE(popupAfterRightClick());
}
