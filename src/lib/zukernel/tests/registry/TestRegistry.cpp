// Start-up settings and option sections: a first start leaves every start-up
// setting with its default in the user's settings file, stored settings
// take effect, option sections stay one section per owner, and enable lists
// read their switches once and write only changes.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TkTestSettingsFolder.h"
#include "name/LcOaName.h"
#include "property/LcOaPropertyVector.h"
#include "registry/LcOpRegistry.h"
#include "registry/LcOpRegistryEnableList.h"
#include "registry/LcOpRegistryItemInterface.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Points the user's settings at an empty folder of its own for one test.
class FreshUserSettings
{
public:
    FreshUserSettings()
    {
        const char *old = std::getenv("XDG_CONFIG_HOME");
        m_had = old != nullptr;
        // Copied at once, since the pointer from getenv need not survive the setenv below. m_had
        // is kept apart from the text so that a variable that was set but empty is restored as
        // empty and not removed.
        if (old)
            m_saved = old;
        m_folder = TkTestSettingsFolder::Path() + "/fresh-XXXXXX";
        // mkdtemp replaces the six X in place. On failure the name is cleared and Ok() returns
        // false; a test has to check that first, because without a folder the settings would not
        // be its own.
        if (!mkdtemp(m_folder.data()))
            m_folder.clear();
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    }
    ~FreshUserSettings()
    {
        if (m_had)
            setenv("XDG_CONFIG_HOME", m_saved.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    std::string SettingsFile() const { return m_folder + "/tarnwick/settings.ini"; }
    bool Ok() const { return !m_folder.empty(); }

private:
    bool m_had = false;
    std::string m_saved;
    std::string m_folder;
};

class Items : public LcOpRegistryItemInterface
{
public:
    // Item 1 starts off and the others on, so a list of three starts as 1, 0, 1.
    int GetDefault(int item) override { return item != 1; }
    int CanEdit(int) override { return 1; }
    void GetRegistryName(int item, LcUStringBuffer *name) override
    {
        name->SetString(("Item " + std::to_string(item)).c_str());
    }
    void GetUserName(int, LcUWideStringBuffer *) override {}
};

} // namespace

TEST(Registry, FirstStartWritesEveryStartSettingWithItsDefault)
{
    FreshUserSettings settings;
    ASSERT_TRUE(settings.Ok());
    // A registry left initialised by an earlier test, or a settings file already there, would make
    // the result meaningless: everything found below must come from this Initialise.
    ASSERT_EQ(LcOpRegistry::IsInitialised(), 0);
    ASSERT_NE(access(settings.SettingsFile().c_str(), F_OK), 0);

    EXPECT_EQ(LcOpRegistry::Initialise(), 1);
    std::string text = ReadText(settings.SettingsFile());
    LcOpRegistry::Terminate();

    // Only the tail of each section header is matched, which leaves the path in front open, while
    // the bracket keeps longer section names out. The quotes around the value names below do the
    // same for them.
    for (const char *section : {"\\Log]", "\\Memory]", "\\Lang]"})
        EXPECT_NE(text.find(section), std::string::npos) << section;
    for (const char *value :
         {"\"Log Dir\"", "\"Log File\"", "\"Enable Console\"", "\"Enable File\"", "\"Memory Limit\"",
          "\"Memory Zone Factor\"", "\"Memory Zone Offset\"", "\"Memory Target Factor\"",
          "\"Memory Target Offset\"", "\"Alloc Limit\"", "\"Alloc Zone Factor\"", "\"Alloc Zone Offset\"",
          "\"Alloc Target Factor\"", "\"Alloc Target Offset\"", "\"Value\"", "\"Force\""})
        EXPECT_NE(text.find(value), std::string::npos) << value;
}

TEST(Registry, StoredLanguageIsForced)
{
    FreshUserSettings settings;
    ASSERT_TRUE(settings.Ok());
    // The language outlives this test, so the code in use before is kept here and put back once
    // the forced one has been read.
    LcUStringBuffer before, secondary;
    LcUResource::GetCurrentLocaleCodes(&before, &secondary);

    LcUSysRegistry::SetString("Lang", "Value", "deu", 9);
    LcUSysRegistry::SetBoolean("Lang", "Force", 1, 9);
    ASSERT_EQ(LcOpRegistry::Initialise(), 1);
    LcUStringBuffer primary;
    LcUResource::GetCurrentLocaleCodes(&primary, &secondary);
    LcOpRegistry::Terminate();
    LcUResource::OverridePrimaryLang(before.GetString(), 1);

    EXPECT_STREQ(primary.GetString(), "deu");
}

TEST(Registry, OptionSectionsAreOneSectionPerOwner)
{
    LcUStringBuffer section;
    LcOpRegistry::MakeOptionsSection(&section, "zupqel");
    EXPECT_STREQ(section.GetString(), "Options\\zupqel");
    // A name from a module cannot reach into another section.
    LcOpRegistry::MakeOptionsSection(&section, "..\\Kernel");
    // "Options" and its separator take indexes 0 to 7, so the search from 8 looks at the owner's
    // part alone. Passed through unchanged, the name would show a backslash at index 10.
    EXPECT_EQ(std::string(section.GetString()).find('\\', 8), std::string::npos);
}

TEST(Registry, OptionsRoundTripByInternalName)
{
    FreshUserSettings settings;
    ASSERT_TRUE(settings.Ok());
    const unsigned short empty[] = {0};
    LcOaPropertyVector written;
    written.AddInt32(new LcOaName(empty, "count"), 12);
    written.AddFloat(new LcOaName(empty, "scale"), 0.25);
    LcOpRegistry::WriteOptions("tkregistry", written, 11);

    LcOaPropertyVector read;
    // The starting values 1 and 1.0 differ from the stored 12 and 0.25, so a read that did nothing
    // would fail. "absent" was never written and has to keep its 1. As 0.25 is exact in binary, it
    // can be compared without a tolerance.
    read.AddInt32(new LcOaName(empty, "count"), 1);
    read.AddFloat(new LcOaName(empty, "scale"), 1.0);
    read.AddBoolean(new LcOaName(empty, "absent"), 1);
    LcOpRegistry::ReadOptions("tkregistry", &read, 11);
    EXPECT_EQ(read.GetSafeInt32(0), 12);
    EXPECT_EQ(read.GetSafeLinearFloat(1), 0.25);
    EXPECT_EQ(read.GetSafeBoolean(2), 1);
}

TEST(Registry, EnableListReadsOnceAndWritesOnlyChanges)
{
    FreshUserSettings settings;
    ASSERT_TRUE(settings.Ok());
    Items items;
    LcOpRegistryEnableList none("Tk Enable", 0, &items);
    EXPECT_EQ(none.GetSize(), 0);

    LcOpRegistryEnableList list("Tk Enable", 3, &items);
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list.IsEnabled(0), 1);
    EXPECT_EQ(list.IsEnabled(1), 0);
    // The defaults were written back.
    EXPECT_EQ(LcUSysRegistry::GetBoolean("Tk Enable", "Item 1", 1, 1), 0);

    // Changed behind the list's back: an unchanged switch writes nothing.
    LcUSysRegistry::SetBoolean("Tk Enable", "Item 2", 0, 9);
    // The list already holds 1 for item 2 from its default, so this call is no change and the 0
    // stored from outside stays. The fallback of 1 in the next read makes a missing value fail
    // too.
    list.SetEnabled(2, 1);
    EXPECT_EQ(LcUSysRegistry::GetBoolean("Tk Enable", "Item 2", 1, 1), 0);

    list.SetEnabled(1, 1);
    EXPECT_EQ(list.IsEnabled(1), 1);
    EXPECT_EQ(LcUSysRegistry::GetBoolean("Tk Enable", "Item 1", 0, 1), 1);

    // A new list takes what is stored over the defaults: item 1 is on against its default of 0,
    // item 2 off against its default of 1.
    LcOpRegistryEnableList again("Tk Enable", 3, &items);
    EXPECT_EQ(again.IsEnabled(1), 1);
    EXPECT_EQ(again.IsEnabled(2), 0);
}
