// Numbered resource strings of a resource module and the text conversions.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "resource/LcUResource.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"

namespace
{

// A null text compares as an empty string here, so a check through this helper cannot tell the two
// apart; null itself has to be asked for with IsNull. The text must end in a zero unit, since its
// length is found by reading up to it.
std::u16string U16(const unsigned short *text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : std::u16string();
}

// Texts entered under keys of a module of the test's own, forgotten again
// when the test ends, since the table lives for the whole process.
class ModuleStrings
{
public:
    explicit ModuleStrings(const char *module) : m_module(module) {}
    // Runs at the end of the scope that declared it, so strings added by one test are not found by
    // the next one using the same module name.
    ~ModuleStrings()
    {
        for (const std::string &key : m_keys)
            LcUResource::RemoveString(key.c_str());
    }
    void Add(unsigned number, const std::u16string &text)
    {
        // The key is the module's name, "_res_" and the decimal number, so number 7 of
        // "zutestresmod" is entered as "zutestresmod_res_7". The loads by number below find their
        // text under this form.
        std::string key = m_module + "_res_" + std::to_string(number);
        LcUResource::AddString(key.c_str(), reinterpret_cast<const unsigned short *>(text.c_str()));
        m_keys.push_back(key);
    }

private:
    std::string m_module;
    std::vector<std::string> m_keys;
};

class BasicString : public ::testing::Test
{
protected:
    // Initialise and Terminate bracket each test of this fixture, so no test inherits the state
    // another one left.
    void SetUp() override { LcOmWin32BasicString::Initialise(); }
    void TearDown() override { LcOmWin32BasicString::Terminate(); }
};

} // namespace

std::u16string Letters(int length)
{
    std::u16string text;
    // The alphabet repeats every 26 units, so unit 26 is 'a' again. A unit lost or doubled where a
    // buffer was enlarged shifts the letters after it and shows up in the comparison.
    for (int k = 0; k < length; ++k)
        text.push_back(char16_t(u'a' + (k % 26)));
    return text;
}

TEST_F(BasicString, LoadsNumberedStringsWholeWhateverTheirLength)
{
    ModuleStrings strings("zutestresmod");
    // Lengths around each growth of the 50-unit load buffer.
    const int lengths[] = {1, 48, 49, 50, 99, 100, 120, 149, 150, 1000};
    // Strings 100 to 109 get the ten lengths. The zero unit needs room as well: 49 units fit a
    // buffer of 50 while 50 do not, and the same holds for 99 and 100, and for 149 and 150.
    for (int i = 0; i < int(std::size(lengths)); ++i)
        strings.Add(unsigned(100 + i), Letters(lengths[i]));
    LcOmResourceModule module("zutestresmod");
    for (int i = 0; i < int(std::size(lengths)); ++i) {
        LcUWideStringBuffer out;
        EXPECT_EQ(LcOmWin32BasicString::LoadResString(&module, unsigned(100 + i), &out), lengths[i]);
        EXPECT_EQ(U16(out.GetString()), Letters(lengths[i])) << lengths[i];
    }
}

TEST_F(BasicString, TheLoaderCopyIsCutAtTheBuffer)
{
    ModuleStrings strings("zutestresmod");
    strings.Add(7, Letters(120));
    LcOmResourceModule module("zutestresmod");
    // The three loads of a 120-unit string: 49 and 99 units fill their
    // buffers, 120 does not.
    const struct
    {
        int capacity;
        int copied;
    } cases[] = {{50, 49}, {100, 99}, {150, 120}, {1, 0}};
    for (const auto &c : cases) {
        // Filled with 0xFFFF so that the zero checked below must have been written by the call.
        // With capacity 1 the terminator takes the only place and 0 units are copied.
        std::vector<unsigned short> buffer(size_t(c.capacity), 0xFFFF);
        EXPECT_EQ(LcOmWin32BasicString::CopyResString(&module, 7, buffer.data(), c.capacity), c.copied);
        EXPECT_EQ(buffer[size_t(c.copied)], 0);
    }
}

TEST_F(BasicString, AbsentStringsAndModulesLoadNothing)
{
    LcOmResourceModule module("zutestresmod");
    // Starts with a text so that the length of 0 shows that a failed load empties the buffer and
    // does not leave the old string in it.
    LcUWideStringBuffer out(reinterpret_cast<const unsigned short *>(u"old"));
    EXPECT_EQ(LcOmWin32BasicString::LoadResString(&module, 99999, &out), 0);
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(LcOmWin32BasicString::LoadResString(nullptr, 1, &out), 0);
    // The process-wide module is none until a host sets it.
    LcOmWin32SetGResourceHandle(nullptr);
    EXPECT_EQ(LcOmWin32BasicString::LoadResString(1, &out), 0);
    ModuleStrings strings("zutestresmod");
    // The module object was made before this string was entered, so the lookup happens at the time
    // of the load and not when the module is constructed.
    strings.Add(3, u"drei");
    LcOmWin32SetGResourceHandle(&module);
    EXPECT_EQ(LcOmWin32GetGResourceHandle(), &module);
    EXPECT_EQ(LcOmWin32BasicString::LoadResString(3, &out), 4);
    EXPECT_EQ(U16(out.GetString()), u"drei");
    // The process-wide handle is the bare address of a local object, so it is taken back before
    // that object goes out of scope.
    LcOmWin32SetGResourceHandle(nullptr);
}

// Runs without the fixture, so without Initialise. The literal is split before the C because a hex
// escape takes every hex digit that follows, and C is one. The text is 6 bytes and becomes 5 wide
// units.
TEST(LcOmWin32BasicString, ConvertsSystemCodePageTexts)
{
    // The system code page is UTF-8: a degree sign is two bytes, one unit.
    const char *text = "20 \xC2\xB0"
                       "C";
    LcUWideString wide;
    LcOmWin32BasicString::SetFromTCHAR(&wide, text);
    EXPECT_EQ(U16(wide.GetString()), u"20 \u00B0C");
    LcUWideStringBuffer buffer;
    LcOmWin32BasicString::SetFromTCHAR(&buffer, text);
    EXPECT_EQ(U16(buffer.GetString()), u"20 \u00B0C");
    // The returned string is a temporary that lives until the end of this statement, long enough
    // for U16 to copy its text.
    EXPECT_EQ(U16(LcOmWin32BasicString::WideStringFromTCHAR(text).GetString()), u"20 \u00B0C");
    LcUStringBuffer utf8;
    LcOmWin32BasicString::UTF8FromTCHAR(&utf8, text);
    EXPECT_STREQ(utf8.GetString(), text);
    LcUString copy;
    LcOmWin32BasicString::SetFromTCHAR(&copy, text);
    EXPECT_STREQ(copy.GetString(), text);
    EXPECT_STREQ(LcOmWin32BasicString::StringFromTCHAR(text).GetString(), text);
    // The target still holds the converted text here, so this shows that a null source replaces it
    // with a null string.
    LcOmWin32BasicString::SetFromTCHAR(&wide, nullptr);
    EXPECT_TRUE(wide.IsNull());
}
