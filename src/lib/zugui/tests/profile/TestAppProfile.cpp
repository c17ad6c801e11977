// The application profile: sections under the key the host names, a save
// stored as one batch (nested saves commit once), and a host killed after
// any write of a save that starts again with the old layout or the new one.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "dialog/DialogTestSupport.h"
#include "profile/LcOmAppProfile.h"
#include "registry/LcUSysRegistry.h"

namespace
{

const char *const kNames[] = {"sizeHorzCX", "sizeHorzCY",  "sizeVertCX",
                              "sizeVertCY", "sizeFloatCX", "sizeFloatCY"};

void SaveLayout(int base)
{
    LcOmAppProfileSave save;
    for (int i = 0; i < 6; ++i) {
        // Half the values in a nested save of their own, as a bar saving
        // inside the frame's save does.
        LcOmAppProfileSave inner;
        LcOmAppProfile::WriteProfileInt(i < 3 ? "Bars\\Tree" : "Bars\\Props", kNames[i], base + i);
    }
}

// The base of the layout stored, -1 for none, -2 for a mix.
int StoredLayout()
{
    int base = LcOmAppProfile::GetProfileInt("Bars\\Tree", kNames[0], -1);
    for (int i = 1; i < 6; ++i) {
        int v = LcOmAppProfile::GetProfileInt(i < 3 ? "Bars\\Tree" : "Bars\\Props", kNames[i], -1);
        if (base == -1 ? v != -1 : v != base + i)
            return -2;
    }
    return base;
}

} // namespace

TEST(AppProfile, SectionsLiveUnderTheHostsKeyAndASaveIsOneBatch)
{
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    LcOmAppProfile::SetRegistryKey("Viewer Host");
    EXPECT_STREQ(LcOmAppProfile::GetRegistryKey(), "Viewer Host");
    ASSERT_EQ(LcOmAppProfile::WriteProfileInt("Main", "Top", 12), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Viewer Host\\Main", "Top", -1, 1), 12);
    {
        LcOmAppProfileSave save;
        EXPECT_TRUE(LcOmAppProfile::IsSaving());
        LcOmAppProfile::WriteProfileInt("Main", "Top", 40);
        // Queued: the store still holds the old value until the save ends.
        EXPECT_EQ(LcOmAppProfile::GetProfileInt("Main", "Top", -1), 12);
    }
    EXPECT_FALSE(LcOmAppProfile::IsSaving());
    EXPECT_EQ(LcOmAppProfile::GetProfileInt("Main", "Top", -1), 40);
    EXPECT_EQ(LcOmAppProfile::EndSave(), 0) << "an end without a begin";
    LcOmAppProfile::SetRegistryKey(nullptr);
    EXPECT_STREQ(LcOmAppProfile::GetRegistryKey(), "Desktop");
}

TEST(AppProfile, HostKilledAfterAnyWriteOfASaveRestartsWithTheOldLayoutOrTheNew)
{
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    LcOmAppProfile::SetRegistryKey("Killed");
    SaveLayout(100);
    ASSERT_EQ(StoredLayout(), 100);
    for (int n = 1; n <= 7; ++n) {
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            LcUSysRegistry::WriteBatch::SetFaultAfterWrites(n);
            SaveLayout(200 + n);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const int expected = n <= 6 ? 100 : 207;
        EXPECT_EQ(WEXITSTATUS(status), n <= 6 ? LcUSysRegistry::WriteBatch::kFaultExitStatus : 0) << n;
        EXPECT_EQ(StoredLayout(), expected) << "killed after write " << n;
    }
}
