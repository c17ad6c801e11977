// The module's folders and texts.
#include "ZurenderTestSupport.h"

#include "plugindb/LcOpDB.h"
#include "resource/LcOwResource.h"
#include "resource/LcOwVistrelResourceFile.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

// Both names are relative and need no folder set up beforehand. The folder tests below expect
// these same tails behind their bases.
TEST(LcOwResourceTest, SubDirsNameTheModuleFolderAndTheKitLibraryBelowIt)
{
    EXPECT_EQ(Utf8(LcOwResource::GetVistrelSubDir()), "Vistrel");
    EXPECT_EQ(Utf8(LcOwResource::GetTessalySubDir()), "Vistrel/kivo/tessaly_data");
}

TEST(LcOwResourceTest, WithoutAUserDataFolderNothingIsMade)
{
    // Terminate is repeated until the resources report that they are down, so the single
    // Initialise that follows really starts from nothing, whatever was started before.
    const std::string answer = RunInChild([] {
        // A fresh start of the texts and folders names no data folder.
        while (LcUResource::IsInitialised())
            LcUResource::Terminate();
        LcUResource::Initialise();
        // This checks the test's own precondition. If a user folder is already named, the child
        // says so instead of giving a misleading result.
        if (!LcUWideString::IsEmpty(LcUResource::GetDataSearchDir(LcUResource::eSearchUser)))
            return std::string("a user data folder is named");
        // The buffer is filled beforehand to show that a failed call also empties it: "0 []" is
        // expected, and a buffer left alone would give "0 [stale]".
        LcUWideStringBuffer dir(W(u"stale"));
        const int got = LcOwResource::GetUserDataDir(&dir);
        return std::to_string(got) + " [" + Utf8(dir.GetString()) + "]";
    });
    EXPECT_EQ(answer, "0 []");
}

TEST(LcOwResourceTest, DataAndPluginFoldersLieBelowTheirBases)
{
    ScratchDir scratch;
    const std::string answer = RunInChild([&] {
        // The data folder and the application name are set before the first query, because the
        // user folder is built from them.
        setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
        LcUResource::SetAppName(W(u"tarnwick"));
        LcUWideStringBuffer user;
        const int made = LcOwResource::GetUserDataDir(&user);
        // The expected path is derived from the search folder the resources report, so the test
        // checks only the "/Vistrel" step below it and that the folder exists afterwards.
        const std::string expected =
            Utf8(LcUResource::GetDataSearchDir(LcUResource::eSearchUser)) + "/Vistrel";
        std::string text = "user " + std::to_string(made) +
                           (Utf8(user) == expected ? " at base" : " elsewhere") +
                           (IsDir(expected) ? " made" : " missing");
        // A second call finds the folder.
        text += " again " + std::to_string(LcOwResource::GetUserDataDir(&user));
        // Loading from this path makes it the base of the next two answers. Only the path texts
        // are compared for them, with no check that the folders exist.
        LcOpDB::LoadPlugins(W(U16(scratch / "plugins")), 0);
        LcUWideStringBuffer vistrel, tessaly;
        LcOwResource::GetVistrelDir(&vistrel);
        LcOwResource::GetTessalyDir(&tessaly);
        return text + "; " + Utf8(vistrel) + "; " + Utf8(tessaly);
    });
    EXPECT_EQ(answer, "user 1 at base made again 1; " + (scratch / "plugins/Vistrel") + "; " +
                          (scratch / "plugins/Vistrel/kivo/tessaly_data"));
}

TEST(LcOwResourceTest, KitWritableFoldersFollowTheXdgFoldersAndTheirDefaults)
{
    // In a case, a null value or home means the variable is unset, the other paths lie below the
    // scratch folder, and an empty expected text means that no folder can be found.
    ScratchDir scratch;
    struct Case
    {
        const char *variable, *value, *home, *expected;
        int (*get)(LcUWideStringBuffer *);
    };
    const Case cases[] = {
        {"XDG_STATE_HOME", "state/deep", "home", "state/deep/tarnwick/Vistrel", LcOwResource::GetKitStateDir},
        {"XDG_STATE_HOME", nullptr, "home", "home/.local/state/tarnwick/Vistrel",
         LcOwResource::GetKitStateDir},
        {"XDG_CACHE_HOME", "cache", "home", "cache/tarnwick/Vistrel", LcOwResource::GetKitCacheDir},
        // A relative XDG folder is not one: the default applies.
        {"XDG_CACHE_HOME", "relative", "home", "home/.cache/tarnwick/Vistrel", LcOwResource::GetKitCacheDir},
        {"XDG_CACHE_HOME", nullptr, nullptr, "", LcOwResource::GetKitCacheDir},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + (c.value ? c.value : "(unset)"));
        const std::string answer = RunInChild([&] {
            // A value starting with "relative" is passed as it stands. Putting the scratch path in
            // front, as for the others, would make it absolute and the case would no longer test
            // the fallback to HOME.
            if (c.value)
                setenv(c.variable,
                       std::string(c.value).rfind("relative", 0) == 0 ? c.value : (scratch / c.value).c_str(),
                       1);
            else
                unsetenv(c.variable);
            if (c.home)
                setenv("HOME", (scratch / c.home).c_str(), 1);
            else
                unsetenv("HOME");
            LcUWideStringBuffer dir;
            const int got = c.get(&dir);
            return std::to_string(got) + " " + Utf8(dir) + (IsDir(Utf8(dir)) ? " made" : "");
        });
        // For the unset state variable with "home", the answer is "1
        // <scratch>/home/.local/state/tarnwick/Vistrel made". With neither variable set it is "0
        // ": a zero result, an empty path and so no "made".
        EXPECT_EQ(answer, *c.expected ? "1 " + (scratch / c.expected) + " made" : std::string("0 "));
    }
}

// These tests add strings to the shared resource table directly, not in a child, so the keys have
// to be removed afterwards or they would reach the tests that follow. A test that adds another key
// must list it here.
class LcOwVistrelResourceFileTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (const char *key : {"lcowvistrel_res_0", "lcowvistrel_res_57", "lcowvistrel_res_77",
                                "branding_zurender_name_replace_Vistrel"})
            LcUResource::RemoveString(key);
    }
};

TEST_F(LcOwVistrelResourceFileTest, TextsAreLookedUpByNumberAndBrandedEverywhere)
{
    struct Case
    {
        const char16_t *text, *brand, *expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, u""},
        {nullptr, u"Acme", u""},
        {u"Vistrel", nullptr, u"Vistrel"},
        {u"Undo Vistrel of Vistrel", u"Acme", u"Undo Acme of Acme"},
        // The branding text may hold the brand word itself.
        {u"Vistrel and Vistrel", u"Vistrel Pro", u"Vistrel Pro and Vistrel Pro"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Utf8(W(c.expected)));
        // The cases share one table, so it is cleared by hand before each. Otherwise the "Acme"
        // brand of the second case would still apply in the third, which expects a plain
        // "Vistrel".
        TearDown();
        if (c.text)
            LcUResource::AddString("lcowvistrel_res_77", W(c.text));
        if (c.brand)
            LcUResource::AddString("branding_zurender_name_replace_Vistrel", W(c.brand));
        // The number 77 selects the key "lcowvistrel_res_77". With no text under it the result is
        // empty even if a brand is set. Replaced text is not searched again, so "Vistrel Pro" does
        // not grow into "Vistrel Pro Pro".
        const LcUWideStringBuffer text =
            LcOwVistrelResourceFile::GetString(LcOwVistrelResourceFile::StringId(77));
        EXPECT_EQ(Utf8(text.GetString()), Utf8(W(c.expected)));
    }
}

TEST_F(LcOwVistrelResourceFileTest, TheShippedTableNamesBothElements)
{
    const std::u16string dir = U16(TK_BINARY_DIR "/lib");
    // The strings come from the build's lib folder, so the table must have been built there. No
    // brand is set in this test, which is why both names keep the word "Vistrel".
    LcUResource::AddStrings(W(dir), nullptr, nullptr);
    EXPECT_EQ(Utf8(LcOwVistrelResourceFile::GetString(LcOwVistrelResourceFile::eVISTREL_ELEMENT_NAME)),
              "Vistrel");
    EXPECT_EQ(Utf8(LcOwVistrelResourceFile::GetString(LcOwVistrelResourceFile::eLIGHTS_ELEMENT_NAME)),
              "Vistrel Lights");
}

} // namespace
