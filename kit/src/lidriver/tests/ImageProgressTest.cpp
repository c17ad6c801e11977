// The progress of an image read: with the driver module installed, the
// read of a name reports process 0x1A0102 with the name before it and
// 0x1A0108 with no value after it, through the kit's progress callback and
// the module's progress mask; without the module nothing is reported.
#include "DriverFixture.h"
#include "ImageFixture.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{

std::vector<std::pair<LtNat32, std::string>> g_reports;

LtStatus Record(LtNat32 code, const LtData *progress)
{
    std::string text = "(none)";
    if (progress && progress->type == LtTypeString && progress->value.str)
        text = progress->value.str;
    else if (progress && progress->type != LtTypeNull)
        text = "type " + std::to_string(progress->type);
    g_reports.emplace_back(code, text);
    return 0;
}

std::string MissingName()
{
    char folder[] = "/tmp/v103-progress.XXXXXX";
    const char *made = mkdtemp(folder);
    EXPECT_NE(made, nullptr);
    std::string name = std::string(made ? made : "/nonexistent") + "/absent.png";
    if (made)
        rmdir(made);
    return name;
}

void ReadWithProgress(const std::string &name)
{
    g_reports.clear();
    ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(Record)), 0u);
    EXPECT_EQ(LiImageRead(name.c_str()), nullptr);
    ASSERT_EQ(LiCallBackSet(0x1000C, nullptr), 0u);
}

} // namespace

TEST_F(DriverTest, AnImageReadReportsItsProgressThroughTheDriverModule)
{
    const std::string name = MissingName();
    const struct
    {
        LtNat32 mask;
        std::vector<std::pair<LtNat32, std::string>> expected;
    } cases[] = {
        {0x0A, {{0x1A0102, name}, {0x1A0108, "(none)"}}},
        // The mask passes the begin alone, or nothing.
        {0x02, {{0x1A0102, name}}},
        {0x00, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        LtData mask = RlDataNat32(c.mask, LtTypeBitfield);
        ASSERT_EQ(LiProgressControlSet(26, 0x200, &mask), 0u);
        ASSERT_NO_FATAL_FAILURE(ReadWithProgress(name));
        EXPECT_EQ(g_reports, c.expected);
    }
}

TEST_F(ImageTest, WithoutTheDriverModuleAReadReportsNoProgress)
{
    ASSERT_NO_FATAL_FAILURE(ReadWithProgress(MissingName()));
    EXPECT_TRUE(g_reports.empty());
}
