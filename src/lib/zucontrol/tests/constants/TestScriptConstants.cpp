// The script constant table: values by name, repeated values, names that
// differ by a blank or by case, names no enumeration declares, and the
// value checks that accept every value.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "constants/ScriptConstantTable.h"

namespace
{
// The code of the error GetEnum raised for `name` (0 when it answered).
int GetEnumCode(const std::u16string &name, std::int32_t *value)
{
    // The length is passed explicitly so that an embedded NUL or an empty name reaches GetEnum
    // whole, instead of being cut at the first zero.
    BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(name.data()), unsigned(name.size()));
    int code = 0;
    try {
        *value = ScriptConstantTable::GetEnum(text);
    } catch (const LcOcomErr &e) {
        // When GetEnum throws, the assignment above has not happened, so *value keeps what the
        // caller put there. Catching the error here also lets the string be freed below.
        code = e.GetCode();
    }
    SysFreeString(text);
    return code;
}
} // namespace

TEST(ScriptConstants, KnownNamesAnswerTheirValues)
{
    struct Case
    {
        const char16_t *name;
        std::int32_t value;
    };
    // Values are neither unique nor contiguous: eCap_EXPORT_HELP and eCap_SCENE_XREFS both answer
    // 1024, and eNavigationMode_NONE is negative. A lookup must therefore go by name and cannot
    // treat a negative number as a failure.
    const Case cases[] = {
        {u"eFileType_AUTO", 0},
        {u"ePublishFlag_DISPLAY_AT_PASSWORD", 128},
        {u"eSearchMode_ALL_PATHS", 3},
        {u"eSavedViewType_Folder", 4},
        {u"eParadigm_NUM_PARADIGMS", 13},
        {u"eObjectType_tkLRotation3f", 12},
        {u"eObjectType_tkOaPublishAttribute", 40},
        {u"eCap_EXPORT_HELP", 1024},
        {u"eCap_SCENE_XREFS", 1024},
        {u"eCap_LOAD", 1},
        {u"eCap_CUSTOM_OPTION", 536870912},
        {u"eCap_NO_USER_PARAMS", 1073741824},
        {u"eNavigationMode_NONE", -1},
        {u"eNavigationMode_MEASURE_AREA", 305},
        {u"eTestResultStatus_UNMERGED", 256},
        {u"ePluginType_SCENE", 0},
        {u"ePluginType_INPUT", 18},
        {u"eFileAction_SAVE_REFUSED", 7},
        {u"ePickFlag_LINE_VERTEX", 196608},
        {u"eNONE", 0},
        {u"eTEX_COORD", 4},
        {u"eIgnore_CUSTOM_10", 8192},
        {u"tkESelTreeIcon_FIND_SET_REQUIRED", 29},
        {u"tkESelTreeIconMode_STANDARD", 1},
        {u"eCollidorTestType_CUSTOM", 4},
    };
    for (const Case &c : cases) {
        // A start value that none of the cases expects. With 0, the names whose value is 0 would
        // pass even if nothing were written.
        std::int32_t value = 12345;
        EXPECT_EQ(GetEnumCode(c.name, &value), 0);
        EXPECT_EQ(value, c.value);
        // Copying unit by unit is correct because these names are plain ASCII.
        std::string narrow(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        // Set back so that Lookup has to write the value itself and cannot pass on what GetEnum
        // left.
        value = 12345;
        EXPECT_TRUE(ScriptConstantTable::Lookup(narrow.c_str(), &value)) << narrow;
        EXPECT_EQ(value, c.value) << narrow;
    }
}

TEST(ScriptConstants, UnknownNamesAreRefusedWith508)
{
    // The match is exact: a blank, another case, a shortened or a lengthened name is refused. The
    // NUL case needs its length of 11, nine characters plus the NUL and x, because a comparison
    // stopping at the NUL would find eCap_LOAD. The last two hold characters beyond ASCII.
    const std::u16string names[] = {
        u"eCap_LOAD ",
        u" eCap_LOAD",
        u"ecap_load",
        u"ECAP_LOAD",
        u"eCap_LOA",
        u"eCap_LOADX",
        u"",
        u"tkECaps",
        u"ePluginType_OUTPUT",
        std::u16string(u"eCap_LOAD\0x", 11),
        u"eCap_LOAD\u00e9",
        u"eCap_\u4e00",
    };
    for (const std::u16string &name : names) {
        std::int32_t value = 12345;
        EXPECT_EQ(GetEnumCode(name, &value), 508);
        // GetEnum leaves the caller's value alone on failure, in contrast to Lookup, which
        // overwrites it with kNotFound.
        EXPECT_EQ(value, 12345);
    }
    for (const char *name : {"eCap_LOAD ", "ecap_load", "", "eCap_LOA"}) {
        std::int32_t value = 0;
        EXPECT_FALSE(ScriptConstantTable::Lookup(name, &value)) << name;
        EXPECT_EQ(value, ScriptConstantTable::kNotFound);
    }
    std::int32_t value = 0;
    EXPECT_FALSE(ScriptConstantTable::Lookup(nullptr, &value));
    // Null is treated as an unknown name. The number is written out here, so changing it would be
    // noticed.
    EXPECT_EQ(value, -999);
    EXPECT_EQ(GetEnumCode(std::u16string(), &value), 508);
}

TEST(ScriptConstants, TableHoldsEveryGroupWholeAndNamesOnce)
{
    std::size_t count = 0, groups = 0;
    const ScriptConstant *constants = ScriptConstantTable::Constants(&count);
    const ScriptConstantGroup *group = ScriptConstantTable::Groups(&groups);
    // Fatal checks, because the loop below indexes sizes by group and would run past its 46
    // entries if the table had more groups.
    ASSERT_EQ(count, 393u);
    ASSERT_EQ(groups, 46u);
    // The sizes of the enumerations, in order.
    const std::size_t sizes[] = {4,  7,  3, 2,  5, 2, 2,  9, 16, 3,  4, 14, 5,  6, 41, 2,
                                 19, 40, 7, 11, 5, 3, 3,  6, 8,  19, 8, 17, 20, 5, 2,  4,
                                 3,  14, 6, 7,  4, 2, 30, 3, 7,  3,  3, 2,  2,  5};
    std::size_t next = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        // Groups must follow one another without gaps or overlap. With sizes 4, 7 and 3, the
        // second starts at 4, the third at 11 and the fourth at 14; the last must end at 393.
        EXPECT_EQ(group[g].first, next) << g;
        EXPECT_EQ(group[g].count, sizes[g]) << g;
        next += group[g].count;
    }
    EXPECT_EQ(next, count);
    EXPECT_STREQ(group[2].name, "tkESearchMode");
    // A group may have an empty name. This one still holds 19 constants, starting at 125, and code
    // that reads group names must allow for it.
    EXPECT_STREQ(group[16].name, "");
    EXPECT_STREQ(group[45].name, "tkECollidorTestType");
    // Every name is found, and answers its own value (names are unique, so
    // the first equal name is the one itself).
    std::set<std::string> seen;
    for (std::size_t i = 0; i < count; ++i) {
        // insert reports false for a name already seen. A repeated name would hide the later
        // constant, since Lookup answers with the first match.
        EXPECT_TRUE(seen.insert(constants[i].name).second) << constants[i].name;
        std::int32_t value = 0;
        EXPECT_TRUE(ScriptConstantTable::Lookup(constants[i].name, &value));
        EXPECT_EQ(value, constants[i].value) << constants[i].name;
    }
}

TEST(ScriptConstants, ValueChecksAcceptEveryValue)
{
    // Covers both ends of the range and a negative number, so adding a range check to one of these
    // functions would fail here.
    for (std::int32_t v : {-1, 0, 99, INT32_MIN, INT32_MAX}) {
        EXPECT_TRUE(IsValidSearchMode(v));
        EXPECT_TRUE(IsValidFindCondition(v));
        EXPECT_TRUE(IsValidSelTreeTextFormat(v));
        EXPECT_TRUE(IsValidPickFlags(v));
        EXPECT_TRUE(IsValidPluginType(v));
        EXPECT_TRUE(IsValidCollidorTestType(v));
    }
}
