// Classes by class and programmatic identifier, their keys in the settings
// store, and the handle table's keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "classes/LcAuClassTable.h"
#include "dispatch/TestCalc.h"
#include "handles/LcAuHandleTable.h"
#include "registry/LcUSysRegistry.h"

namespace
{
// The object starts with the reference its creation gave it and QueryInterface adds one for the
// caller. Release drops the first, so on success the caller holds the only reference, and when the
// interface is refused the object goes away here.
HRESULT MakeCalc(REFIID iid, void **out)
{
    TestCalc *c = new TestCalc;
    HRESULT hr = c->QueryInterface(iid, out);
    c->Release();
    return hr;
}

// A settings store in a folder of the test's own.
class ClassTable : public ::testing::Test
{
protected:
    // Both environment variables are set before Initialise, so that the store is opened with its
    // user and machine paths inside the temporary folder rather than in the settings of whoever
    // runs the tests.
    void SetUp() override
    {
        // mkdtemp writes the folder's real name over the six X's, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/zuauto-classes-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
        setenv("TK_MACHINE_CONFIG", (m_dir + "/machine").c_str(), 1);
        ASSERT_TRUE(LcUSysRegistry::Initialise());
    }
    // The class table is reached through static calls and outlives the fixture, so the class is
    // taken out here for the next test. This also runs when a test has already removed the class
    // or never added it. The store is closed before its folder is deleted.
    void TearDown() override
    {
        LcAuClassTable::RemoveClass(CLSID_TestCalc);
        LcUSysRegistry::Terminate();
        std::filesystem::remove_all(m_dir);
    }
    // Reads the raw files instead of asking the registry, so a duplicate or leftover key shows up
    // even where a lookup would hide it.
    std::string StoreText()
    {
        std::string all;
        for (auto &e : std::filesystem::recursive_directory_iterator(m_dir))
            if (e.is_regular_file()) {
                std::ifstream in(e.path());
                all += std::string(std::istreambuf_iterator<char>(in), {});
            }
        return all;
    }
    // Counts plain substrings, so a name that is the beginning of a longer one is found inside
    // that one too: the name without ".1" would also match each versioned name.
    static int Count(const std::string &text, const std::string &what)
    {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    std::string m_dir;
};
} // namespace

TEST_F(ClassTable, CreatesByEitherIdentifierAndRegistersOneSetOfKeys)
{
    ASSERT_TRUE(
        LcAuClassTable::AddClass(CLSID_TestCalc, "Tarnwick.TestCalc.1", &MakeCalc, "Tarnwick.TestCalc"));
    // Another class may not take any of the identifiers.
    GUID other = CLSID_TestCalc;
    // Flips the lowest bit, 0x5B1C0E2A to 0x5B1C0E2B, which gives a different class that differs
    // in nothing else.
    other.Data1 ^= 1;
    EXPECT_FALSE(LcAuClassTable::AddClass(other, "tarnwick.testcalc.1", &MakeCalc));
    // The first name is free and only the second clashes, apart from case; the whole call must
    // still fail.
    EXPECT_FALSE(LcAuClassTable::AddClass(other, "Tarnwick.Other.1", &MakeCalc, "TARNWICK.TESTCALC"));
    EXPECT_FALSE(LcAuClassTable::AddClass(other, "tarnwick.testcalc", &MakeCalc));
    // These names clash with nothing and are refused for their form alone.
    EXPECT_FALSE(LcAuClassTable::AddClass(other, "bad name", &MakeCalc));
    EXPECT_FALSE(LcAuClassTable::AddClass(other, "Tarnwick.Other.1", &MakeCalc, "bad name"));

    for (const char *name : {"Tarnwick.TestCalc.1", "Tarnwick.TestCalc", "tarnwick.testcalc"}) {
        LcAuPtr<IDispatch> d;
        ASSERT_EQ(LcAuClassTable::CreateInstance(name, IID_IDispatch, reinterpret_cast<void **>(d.Out())),
                  S_OK)
            << name;
        EXPECT_STREQ(d->GetTypeInfo()->GetName(), "ITestCalc");
    }
    void *none = nullptr;
    // Also shows that none of the five refused calls left the class behind.
    EXPECT_EQ(LcAuClassTable::CreateInstance(other, IID_IDispatch, &none), REGDB_E_CLASSNOTREG);
    // An unknown version must not fall back to the name without a version.
    EXPECT_EQ(LcAuClassTable::CreateInstance("Tarnwick.TestCalc.2", IID_IDispatch, &none),
              REGDB_E_CLASSNOTREG);

    ASSERT_TRUE(LcAuClassTable::RegisterServer(CLSID_TestCalc));
    // The second registration must write over the first; the counts below would grow if it added
    // keys.
    ASSERT_TRUE(LcAuClassTable::RegisterServer(CLSID_TestCalc));
    std::string store = StoreText();
    const std::string clsid = LcAuClassTable::GuidToString(CLSID_TestCalc);
    EXPECT_EQ(clsid, "{5B1C0E2A-6D44-4E7B-9A51-2C3D4E5F6072}");
    // Once each: the two names' CLSID values and the class's ProgID and
    // VersionIndependentProgID keys.
    EXPECT_EQ(Count(store, clsid), 4) << store;
    // The versioned name's key, the class's ProgID and the CurVer value.
    EXPECT_EQ(Count(store, "Tarnwick.TestCalc.1"), 3) << store;

    // A host in another process knows the class from the store alone, by
    // either name, whether or not it has started the store.
    LcAuClassTable::RemoveClass(CLSID_TestCalc);
    // The order matters: the first pass uses the running store, the second closes it and looks
    // again.
    for (bool started : {true, false}) {
        if (!started)
            LcUSysRegistry::Terminate();
        for (const char *name : {"Tarnwick.TestCalc.1", "Tarnwick.TestCalc"}) {
            CLSID found = GUID_NULL;
            ASSERT_TRUE(LcAuClassTable::CLSIDFromProgID(name, &found)) << name << started;
            EXPECT_TRUE(found == CLSID_TestCalc) << name;
        }
        std::string progId;
        ASSERT_TRUE(LcAuClassTable::ProgIDFromCLSID(CLSID_TestCalc, &progId)) << started;
        EXPECT_EQ(progId, "Tarnwick.TestCalc.1");
        // A lookup must leave the store as it found it, still closed in the second pass.
        EXPECT_EQ(LcUSysRegistry::IsInitialised(), started ? 1 : 0);
    }
    // The second pass closed the store, and it has to be open again for the keys to be removed.
    // The class has already left the table, so UnregisterServer must manage without its entry
    // there.
    ASSERT_TRUE(LcUSysRegistry::Initialise());
    ASSERT_TRUE(LcAuClassTable::UnregisterServer(CLSID_TestCalc));
    CLSID found = GUID_NULL;
    EXPECT_FALSE(LcAuClassTable::CLSIDFromProgID("Tarnwick.TestCalc.1", &found));
    EXPECT_FALSE(LcAuClassTable::CLSIDFromProgID("Tarnwick.TestCalc", &found));
    EXPECT_EQ(Count(StoreText(), clsid), 0);
}

// Stores written by earlier builds kept the identifiers as values of the
// keys themselves; they are still read.
TEST_F(ClassTable, TheEarlierLayoutOfTheKeysIsStillRead)
{
    // The class is never added to the table in this test, so the answers below can come only from
    // the store.
    const std::string clsid = LcAuClassTable::GuidToString(CLSID_TestCalc);
    ASSERT_TRUE(LcUSysRegistry::SetString("Classes\\Tarnwick.TestCalc.1", "CLSID", clsid.c_str(),
                                          LcUSysRegistry::eUser));
    ASSERT_TRUE(LcUSysRegistry::SetString(("Classes\\CLSID\\" + clsid).c_str(), "ProgID",
                                          "Tarnwick.TestCalc.1", LcUSysRegistry::eUser));
    CLSID found = GUID_NULL;
    ASSERT_TRUE(LcAuClassTable::CLSIDFromProgID("Tarnwick.TestCalc.1", &found));
    EXPECT_TRUE(found == CLSID_TestCalc);
    std::string progId;
    ASSERT_TRUE(LcAuClassTable::ProgIDFromCLSID(CLSID_TestCalc, &progId));
    EXPECT_EQ(progId, "Tarnwick.TestCalc.1");
    // A damaged identifier is no class.
    ASSERT_TRUE(LcUSysRegistry::SetString("Classes\\Tarnwick.Broken\\CLSID", "Default", "{not-a-guid}",
                                          LcUSysRegistry::eUser));
    // The name's key and its value both exist, so the failure comes from the text not parsing as
    // an identifier.
    EXPECT_FALSE(LcAuClassTable::CLSIDFromProgID("Tarnwick.Broken", &found));
}

TEST(Guid, TextFormRoundTripsAndRefusesAnythingElse)
{
    GUID g;
    ASSERT_TRUE(LcAuClassTable::StringToGuid("{923e98d3-7B4F-4D58-BED8-F396A864BFFB}", &g));
    EXPECT_EQ(LcAuClassTable::GuidToString(g), "{923E98D3-7B4F-4D58-BED8-F396A864BFFB}");
    // In order: empty, one digit short, no braces, a digit that is not hexadecimal, and a
    // misplaced hyphen. The last three have the right length of 38 characters, so a length check
    // alone would let them through.
    for (const char *bad :
         {"", "{923E98D3-7B4F-4D58-BED8-F396A864BFF}", "923E98D3-7B4F-4D58-BED8-F396A864BFFBAA",
          "{923E98D3-7B4F-4D58-BED8-F396A864BFFG}", "{923E98D37B4F-4D58-BED8-F396A864BFFB-}"})
        EXPECT_FALSE(LcAuClassTable::StringToGuid(bad, &g)) << bad;
}

TEST(HandleTable, KeysAreNeverPointersAndStaleOrForgedKeysAreRefused)
{
    LcAuHandleTable table(1000);
    int a = 0, b = 0;
    std::uint32_t ka = table.Add(&a), kb = table.Add(&b);
    EXPECT_GT(ka, 1000u);
    EXPECT_GT(kb, 1000u);
    EXPECT_NE(ka, kb);
    EXPECT_EQ(table.Find(ka), &a);
    EXPECT_EQ(table.Remove(ka), &a);
    EXPECT_EQ(table.Find(ka), nullptr); // stale
    EXPECT_EQ(table.Remove(ka), nullptr);
    std::uint32_t kc = table.Add(&a);
    EXPECT_NE(kc, ka); // never reused
    EXPECT_EQ(table.Find(0), nullptr);
    EXPECT_EQ(table.Find(kb + 1000), nullptr); // forged
    // The cast keeps the low 32 bits of the address, as a caller passing a pointer for a key
    // would.
    EXPECT_EQ(table.Find(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&b))), nullptr);
    EXPECT_EQ(table.Add(nullptr), 0u);
    // The two are b and the second entry of a; the removed entry and the refused null do not
    // count.
    EXPECT_EQ(table.Size(), 2u);
}
