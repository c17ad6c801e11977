// The memory, speed and profile pages and the prioritisation records: what
// they load, check and store, over the running process's paging service,
// its temporary folder and the settings store.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "../ScratchFolder.h"
#include "OptionsTestSupport.h"
#include "file/LcUSysFile.h"
#include "options/LcOmCoherenceProps.h"
#include "options/LcOmOptionsSheet.h"
#include "options/LcOmPerformanceOpts.h"
#include "options/LcOmPriorityProps.h"
#include "options/LcOmProfileOpts.h"
#include "options/LcOmSpeedOpts.h"
#include "paging/LcUPage.h"
#include "registry/LcUSysRegistry.h"
#include "scene/LcOpScene.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using Perf = LcOmPerformanceOpts;
using Speed = LcOmSpeedOpts;

// Puts the process-wide settings the memory page applies back as they were.
class SpeedAndMemoryPages : public optionstest::OptionsFixture, protected ScratchFolder
{
protected:
    // The limits and the collapse switch are read before the scratch folder is asserted: TearDown
    // runs even when SetUp fails fatally, and by then it must have real values to put back.
    void SetUp() override
    {
        optionstest::OptionsFixture::SetUp();
        m_automatic = LcUPage::IsProcessMemoryLimitAutomatic();
        m_limit = LcUPage::GetProcessMemoryLimit64();
        m_collapse = LcOpScene::IsCollapseCompositeObjects();
        ASSERT_TRUE(MakeScratch("zugui-options"));
    }
    void TearDown() override
    {
        // A limit of 0 is what turns automatic mode on. Writing m_limit back in that mode would
        // leave the process with a fixed limit of the same size.
        LcUPage::SetProcessMemoryLimit64(m_automatic ? 0 : m_limit);
        LcOpScene::SetCollapseCompositeObjects(m_collapse);
        // The override is cleared while the scratch folder still exists, since the folder tests
        // point it inside that folder.
        LcUSysFile::SetOverrideTempDir(nullptr, 0);
        RemoveScratch();
        optionstest::OptionsFixture::TearDown();
    }
    // Reads the limit at user level. The fallback 7 equals no value the tests expect, and the cast
    // turns a stored -1 back into 4294967295.
    static unsigned StoredLimit()
    {
        return unsigned(
            LcUSysRegistry::GetInt32(Perf::kMemorySection, "Memory Limit", 7, LcUSysRegistry::eUser));
    }
    int m_automatic = 1;
    uint64_t m_limit = 0;
    int m_collapse = 1;
};

// With no override set this gives an empty string, which is how the folder cases spell "no folder
// kept".
QString OverrideFolder()
{
    const unsigned short *text = LcUSysFile::GetOverrideTempDir();
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

} // namespace

// The accepted range is 1 to 4096 MB, and bytes are the typed number times 1048576. 4095 gives
// 4293918720, while 4096 would give 4294967296, one more than 32 bits hold, so the stored value
// stops at 4294967295.
TEST_F(SpeedAndMemoryPages, MemoryLimitsInMBBecomeThirtyTwoBitBytes)
{
    const struct Case
    {
        const char *typed;
        bool kept;
        unsigned stored;
    } cases[] = {{"4096", true, 4294967295u}, {"4095", true, 4293918720u},
                 {"1", true, 1048576u},       {"0", false, 0},
                 {"4097", false, 0},          {"-5", false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The recorder belongs to the fixture, so it is emptied for each case; otherwise the count
        // below would include earlier refusals.
        m_messages.clear();
        Perf page;
        page.SetValues();
        page.Create();
        QCheckBox *automatic = ControlOf<QCheckBox>(&page, Perf::eIDC_AUTOMATIC);
        // Clicked only when checked: once the first case has applied a fixed limit, later pages
        // load with the box already cleared, and a click would switch automatic back on.
        if (automatic->isChecked())
            automatic->click();
        EXPECT_TRUE(ControlOf<QLineEdit>(&page, Perf::eIDC_MEMORY)->isEnabled());
        Type(&page, Perf::eIDC_MEMORY, QString::fromUtf8(c.typed));
        // A refused number gives 0 with one message and keeps the page active. GetValues is then
        // skipped, as it belongs after an accepted check.
        ASSERT_EQ(page.OnKillActive(), c.kept ? 1 : 0);
        EXPECT_EQ(m_messages.size(), c.kept ? 0u : 1u);
        if (!c.kept)
            continue;
        // This one call both writes the settings store and changes the running process, so the two
        // are checked separately.
        page.GetValues();
        EXPECT_EQ(StoredLimit(), c.stored);
        EXPECT_EQ(LcUPage::GetProcessMemoryLimit64(), c.stored);
        EXPECT_FALSE(LcUPage::IsProcessMemoryLimitAutomatic());
        // The stored limit loads as it was set.
        Perf again;
        again.SetValues();
        EXPECT_FALSE(again.m_automatic);
        // Loading shifts the bytes down again and drops the remainder. The capped 4294967295
        // therefore comes back as 4095 MB, not the 4096 that was typed; the other accepted cases
        // come back exactly.
        EXPECT_EQ(again.m_memory_mb, c.stored >> 20);
    }
}

TEST_F(SpeedAndMemoryPages, AnAutomaticLimitAboveTheRangeLoadsAndLeavesThePage)
{
    // A machine whose automatic limit is 8 GB: the process runs with it.
    LcUPage::SetProcessMemoryLimit64(uint64_t(8) << 30);
    // A stored 0 stands for automatic, and it is what the page is expected to load here, whatever
    // number of bytes the process is running with.
    ASSERT_TRUE(LcUSysRegistry::SetInt32(Perf::kMemorySection, "Memory Limit", 0, 9));
    Perf page;
    page.SetValues();
    page.Create();
    EXPECT_TRUE(ControlOf<QCheckBox>(&page, Perf::eIDC_AUTOMATIC)->isChecked());
    EXPECT_FALSE(ControlOf<QLineEdit>(&page, Perf::eIDC_MEMORY)->isEnabled());
    // 8 GB would be 8192 MB, which the field's own check refuses. The page shows the top of the
    // range instead.
    EXPECT_EQ(ControlOf<QLineEdit>(&page, Perf::eIDC_MEMORY)->text(), QStringLiteral("4096"));
    // The page can be left without touching anything; a refusal here would trap the user on a page
    // whose memory field is disabled.
    EXPECT_EQ(page.OnKillActive(), 1);
    EXPECT_TRUE(m_messages.empty());
    page.GetValues();
    EXPECT_EQ(StoredLimit(), 0u);
    // Confirming also moves the process from the explicit 8 GB set above to automatic mode.
    EXPECT_TRUE(LcUPage::IsProcessMemoryLimitAutomatic());
}

// The page asks for the automatic limit just to show it, so asking must not alter how the process
// runs, whether its limit is automatic (0) or fixed at 300 MB, which is 314572800 bytes.
TEST_F(SpeedAndMemoryPages, FindingTheAutomaticLimitKeepsTheProcessesMode)
{
    for (uint64_t set : {uint64_t(0), uint64_t(300) << 20}) {
        SCOPED_TRACE(set);
        LcUPage::SetProcessMemoryLimit64(set);
        // Read back after setting rather than taken from the loop value, since in automatic mode
        // the reported limit need not be 0.
        const uint64_t before = LcUPage::GetProcessMemoryLimit64();
        const unsigned mb = Perf::AutomaticLimitMB();
        EXPECT_GE(mb, 1u);
        // The result is bounded to the range the memory field accepts, so it can be shown there on
        // a machine of any size.
        EXPECT_LE(mb, Perf::kMaxMemoryMB);
        EXPECT_EQ(LcUPage::IsProcessMemoryLimitAutomatic(), set == 0 ? 1 : 0);
        EXPECT_EQ(LcUPage::GetProcessMemoryLimit64(), before);
    }
}

// An existing folder becomes the override, a missing one does not, and the default box wins over a
// typed folder even when that folder exists.
TEST_F(SpeedAndMemoryPages, TheTemporaryFolderIsKeptOnlyWhenItExists)
{
    const std::string folder = m_dir + "/temp";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const struct Case
    {
        std::string typed;
        bool useDefault;
        QString kept;
    } cases[] = {{folder, false, QString::fromStdString(folder)},
                 {m_dir + "/missing", false, QString()},
                 {folder, true, QString()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Perf page;
        page.SetValues();
        page.Create();
        QCheckBox *useDefault = ControlOf<QCheckBox>(&page, Perf::eIDC_DEFAULT_FOLDER);
        // The first case leaves its override in place, so the next page may open with the default
        // box already cleared.
        if (useDefault->isChecked())
            useDefault->click();
        EXPECT_TRUE(ControlOf<QLineEdit>(&page, Perf::eIDC_TEMP_FOLDER)->isEnabled());
        Type(&page, Perf::eIDC_TEMP_FOLDER, QString::fromStdString(c.typed));
        if (c.useDefault) {
            // Going back to the default replaces the typed text with the default path and locks
            // the field, so the typed folder must not reach the store.
            useDefault->click();
            EXPECT_EQ(ControlOf<QLineEdit>(&page, Perf::eIDC_TEMP_FOLDER)->text(), page.m_default_folder);
            EXPECT_FALSE(ControlOf<QLineEdit>(&page, Perf::eIDC_TEMP_FOLDER)->isEnabled());
        }
        // A missing folder is not refused on leaving the page; it shows only in what GetValues
        // applies.
        ASSERT_EQ(page.OnKillActive(), 1);
        page.GetValues();
        // In the second case the override from the first is still set beforehand, so an empty
        // result also shows that a missing folder takes the old override away.
        EXPECT_EQ(OverrideFolder(), c.kept);
    }
    rmdir(folder.c_str());
}

// Applying a temporary folder clears the auto-delete files of the one before it. Doing so for an
// unchanged folder would remove files the process still uses, so GetValues has to tell the two
// apart.
TEST_F(SpeedAndMemoryPages, ConfirmingAnUnchangedFolderKeepsTheFilesInUse)
{
    const std::string folder = m_dir + "/temp";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::u16string wide = QString::fromStdString(folder).toStdU16String();
    LcUSysFile::SetOverrideTempDir(reinterpret_cast<const unsigned short *>(wide.c_str()), 0);
    // A file of this process's auto-delete folder, as a download in use is.
    LcUWideStringBuffer autoDelete;
    // Asked for after the override is set, so the auto-delete folder belongs to the folder the
    // page is about to load.
    ASSERT_TRUE(LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &autoDelete));
    const std::string inUse =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(autoDelete.GetString())).toStdString() +
        "/model.tkd";
    // The unnamed stream closes at the end of this statement, so the file is on disk before the
    // page runs.
    std::ofstream(inUse) << "in use";
    Perf page;
    page.SetValues();
    EXPECT_FALSE(page.m_use_default_folder);
    page.GetValues();
    struct stat st;
    EXPECT_EQ(stat(inUse.c_str(), &st), 0) << "the file in use was removed";
    // Changing the folder clears the old one's auto-delete files.
    page.m_use_default_folder = 1;
    page.GetValues();
    EXPECT_NE(stat(inUse.c_str(), &st), 0);
    LcUSysFile::CleanAutoDeleteDir();
    std::error_code ignored;
    // The folder may still hold the auto-delete folder, so it is removed with its contents; the
    // error code overload reports a failure without throwing.
    std::filesystem::remove_all(folder, ignored);
}

TEST_F(SpeedAndMemoryPages, MergeSwitchesAndCollapseAreStoredAndApplied)
{
    Perf page;
    page.SetValues();
    page.Create();
    // With nothing chosen by the user, all five boxes start checked.
    for (int id : {int(Perf::eIDC_MERGE_LOAD), int(Perf::eIDC_MERGE_APPEND), int(Perf::eIDC_MERGE_FILE_SET),
                   int(Perf::eIDC_MERGE_SAVE), int(Perf::eIDC_COLLAPSE)})
        EXPECT_TRUE(ControlOf<QCheckBox>(&page, id)->isChecked()) << id;
    // setChecked emits no clicked signal, so the page has to pick up the boxes' state itself when
    // it is confirmed.
    ControlOf<QCheckBox>(&page, Perf::eIDC_MERGE_APPEND)->setChecked(false);
    ControlOf<QCheckBox>(&page, Perf::eIDC_MERGE_SAVE)->setChecked(false);
    ControlOf<QCheckBox>(&page, Perf::eIDC_COLLAPSE)->setChecked(false);
    ASSERT_EQ(page.OnKillActive(), 1);
    page.GetValues();
    // On and off alternate, so a switch stored under its neighbour's name would fail. The fallback
    // 7 is neither 0 nor 1 and exposes a value that was never written.
    const struct
    {
        const char *name;
        int on;
    } stored[] = {{"On Load", 1}, {"On Append", 0}, {"On Load TKF", 1}, {"On Save TKD", 0}};
    for (const auto &s : stored)
        EXPECT_EQ(LcUSysRegistry::GetBoolean(Perf::kMergeSection, s.name, 7, LcUSysRegistry::eUser), s.on)
            << s.name;
    // The collapse switch is checked where the scene reads it, as a process-wide setting; TearDown
    // puts it back.
    EXPECT_EQ(LcOpScene::IsCollapseCompositeObjects(), 0);
}

// Scaling from 8 upwards loads as checked, below it as unchecked. Confirming writes only 16 or 1,
// so 8.0 becomes 16.0 and 7.99 becomes 1.0 although nobody touched the box.
TEST_F(SpeedAndMemoryPages, StressScalingLoadsFromItsThresholdAndStoresItsTwoValues)
{
    const struct Case
    {
        double stored;
        bool checked;
        double confirmed;
    } cases[] = {
        {4.0, false, 1.0}, {8.0, true, 16.0}, {7.99, false, 1.0}, {16.0, true, 16.0}, {1.0, false, 1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        LcOmSpeedProps current;
        current.m_stress_scaling = c.stored;
        Speed page(1, 1, 1, 1);
        page.SetValues(current, LcOmSpeedProps());
        page.Create();
        EXPECT_EQ(ControlOf<QCheckBox>(&page, Speed::eIDC_STRESS)->isChecked(), c.checked);
        ASSERT_EQ(page.OnKillActive(), 1);
        LcOmSpeedProps out;
        page.GetValues(&out);
        EXPECT_EQ(out.m_stress_scaling, c.confirmed);
    }
}

// The policy adds 1 for the frame rate box and 2 for fill-in. Fill-in can be used only with frame
// rate on, and copy detail only with both on.
TEST_F(SpeedAndMemoryPages, RenderPolicyAndItsDependentChecks)
{
    LcOmSpeedProps current;
    current.m_render_policy = 1;
    current.m_copy_detail = 1;
    Speed page(1, 1, 1, 1);
    page.SetValues(current, LcOmSpeedProps());
    page.Create();
    QCheckBox *frameRate = ControlOf<QCheckBox>(&page, Speed::eIDC_FRAME_RATE);
    QCheckBox *fillIn = ControlOf<QCheckBox>(&page, Speed::eIDC_FILL_IN);
    QCheckBox *copy = ControlOf<QCheckBox>(&page, Speed::eIDC_COPY_DETAIL);
    EXPECT_TRUE(frameRate->isChecked());
    EXPECT_FALSE(fillIn->isChecked());
    EXPECT_FALSE(copy->isEnabled());
    // Switching frame rate off disables the whole chain below it, and the confirmed policy drops
    // from 1 to 0.
    frameRate->click();
    EXPECT_FALSE(fillIn->isEnabled());
    EXPECT_FALSE(copy->isEnabled());
    ASSERT_EQ(page.OnKillActive(), 1);
    LcOmSpeedProps out;
    page.GetValues(&out);
    EXPECT_EQ(out.m_render_policy, 0);
    // Back on with fill-in: the copy detail the record had comes back.
    frameRate->click();
    fillIn->click();
    EXPECT_TRUE(copy->isEnabled());
    // The page was confirmed once while this box was disabled, and the copy detail of 1 still
    // survived; a disabled box must not overwrite it.
    EXPECT_TRUE(copy->isChecked());
    ASSERT_EQ(page.OnKillActive(), 1);
    page.GetValues(&out);
    // Frame rate and fill-in together make 1 + 2 = 3.
    EXPECT_EQ(out.m_render_policy, 3);
    EXPECT_EQ(out.m_copy_detail, 1);
}

TEST_F(SpeedAndMemoryPages, SpeedFieldsRoundTripAndSizesAreChecked)
{
    LcOmSpeedProps current;
    current.m_acceleration = 2;
    current.m_interactive_transparency = 0;
    current.m_overhead_adjust = 1;
    current.m_point_size = 4;
    current.m_line_size = 2;
    current.m_snap_point_size = 9;
    current.m_heads_up_mode = 2;
    current.m_occlusion_culling = 1;
    Speed page(1, 1, 1, 1);
    page.SetValues(current, LcOmSpeedProps());
    // Never opened: every field comes back as given.
    LcOmSpeedProps out;
    page.GetValues(&out);
    EXPECT_EQ(out, current);
    page.Create();
    // An acceleration of 2 shows as unchecked, yet the confirmed record below still equals the
    // given one. The box cannot express the 2, so the page must not flatten it to 0.
    EXPECT_FALSE(ControlOf<QCheckBox>(&page, Speed::eIDC_ACCELERATION)->isChecked());
    EXPECT_EQ(ControlOf<QComboBox>(&page, Speed::eIDC_HEADS_UP)->currentIndex(), 2);
    ASSERT_EQ(page.OnKillActive(), 1);
    page.GetValues(&out);
    EXPECT_EQ(out, current);
    // 0, 10 and text that is no number are each refused with one message; the sizes 4, 2 and 9
    // given above passed the same confirmation.
    for (const char *size : {"0", "10", "x"}) {
        SCOPED_TRACE(size);
        m_messages.clear();
        Type(&page, Speed::eIDC_LINE_SIZE, QString::fromUtf8(size));
        EXPECT_EQ(page.OnKillActive(), 0);
        EXPECT_EQ(m_messages.size(), 1u);
    }
}

TEST_F(SpeedAndMemoryPages, ProfileShowsValuesGivenBeforeItsWindow)
{
    LcOmOptionsSheet sheet(nullptr);
    sheet.AddPage(new Speed);
    auto *page = new LcOmProfileOpts;
    LcOpProfileProps current;
    current.m_type = 14;
    LcOpProfileProps defaults;
    defaults.m_type = 8;
    // The values arrive before the sheet is shown. They have to be kept until the page's controls
    // are made, then shown in them.
    page->SetValues(current, defaults);
    sheet.AddPage(page);
    sheet.show();
    // The speed page sits in front at index 0, so the profile page is reached by switching, as a
    // user would.
    ASSERT_EQ(sheet.SetActivePage(1), 1);
    EXPECT_TRUE(ControlOf<QRadioButton>(page, LcOmProfileOpts::eIDC_TYPE_14)->isChecked());
    ControlOf<QRadioButton>(page, LcOmProfileOpts::eIDC_TYPE_12)->click();
    EXPECT_EQ(page->OnKillActive(), 1);
    LcOpProfileProps out;
    page->GetValues(&out);
    EXPECT_EQ(out.m_type, 12);
    Click(page, LcOmProfileOpts::eIDC_DEFAULTS);
    EXPECT_TRUE(ControlOf<QRadioButton>(page, LcOmProfileOpts::eIDC_TYPE_8)->isChecked());
    // The defaults button moves the choice to type 8; confirming the page takes that choice into
    // the record before it is read out.
    page->OnKillActive();
    page->GetValues(&out);
    EXPECT_EQ(out.m_type, 8);
    sheet.hide();
}

// The first zero ends a list and everything after it is cleared: 3, 2, 0, 5, 1 counts 2 and loses
// the 5 and the 1. Only zero ends it, so -1 and 0.5 count, and a list without a zero stops at its
// five entries.
TEST(PriorityRecords, PrioritiesEndAtTheirFirstZero)
{
    const struct Case
    {
        double in[5];
        int count;
        double out[5];
    } cases[] = {{{3, 2, 0, 5, 1}, 2, {3, 2, 0, 0, 0}},
                 {{1, 1, 1, 1, 1}, 5, {1, 1, 1, 1, 1}},
                 {{0, 4, 4, 4, 4}, 0, {0, 0, 0, 0, 0}},
                 {{-1, 0.5, 2, 0, 0}, 3, {-1, 0.5, 2, 0, 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        LcOmPriorityProps priority;
        std::copy(c.in, c.in + 5, priority.m_area_priorities);
        std::copy(c.in, c.in + 5, priority.m_distance_priorities);
        priority.SetNumPriorities();
        EXPECT_EQ(priority.m_num_area_priorities, c.count);
        EXPECT_EQ(priority.m_num_distance_priorities, c.count);
        LcOmCoherenceProps coherence;
        std::copy(c.in, c.in + 5, coherence.m_priority_factors);
        coherence.SetNumPriorities();
        EXPECT_EQ(coherence.m_num_priorities, c.count);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(priority.m_area_priorities[i], c.out[i]) << i;
            EXPECT_EQ(priority.m_distance_priorities[i], c.out[i]) << i;
            EXPECT_EQ(coherence.m_priority_factors[i], c.out[i]) << i;
        }
    }
    // The counts are not compared.
    LcOmPriorityProps a, b;
    // The count follows from the priorities through SetNumPriorities, so records that differ in it
    // alone are still equal.
    b.m_num_area_priorities = 3;
    EXPECT_EQ(a, b);
    // The change is made at index 4, so a comparison that stopped early would miss it.
    b.m_distance_values[4] = 1.0;
    EXPECT_NE(a, b);
    LcOmCoherenceProps c, d;
    d.m_num_priorities = 2;
    EXPECT_EQ(c, d);
    d.m_tolerance_max = 0.5;
    EXPECT_NE(c, d);
}
