/*
 * Checks how MakeUniqueName turns a name already in a dictionary into a free one by adding or
 * raising a counter in brackets, with an optional qualifier before it. A table gives the names
 * taken, the request and the expected text; each row fills a fresh dictionary and compares both
 * the result code and the output. Separate tests cover a null name, the dictionary that keeps its
 * own keys, and an output buffer that also supplies the name. Wide and Narrow convert between
 * plain literals and the 16-bit texts the dictionaries take.
 */
#include <string>
#include <vector>

#include "ContainerTestEnv.h"
#include "container/LcUWideStrVoidPtrDict.h"
#include "container/LcUWideTempStrVoidPtrDict.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Each char becomes one 16-bit unit, which is right for ASCII only. The closing zero is part of
// the vector, so data() can be passed as a terminated string for as long as the vector lives.
std::vector<unsigned short> Wide(const std::string &text)
{
    std::vector<unsigned short> units(text.begin(), text.end());
    units.push_back(0);
    return units;
}

// Null and empty text both come back as an empty string, so a test that must tell them apart has
// to look at the pointer itself.
std::string Narrow(const unsigned short *text)
{
    std::string s;
    for (; text && *text; ++text)
        s.push_back(static_cast<char>(*text));
    return s;
}

struct Case
{
    std::vector<std::string> taken;
    const char *name; // null for a null name
    const char *qualifier;
    // 0 when the name was free and is given back unchanged, 1 when it was taken and a new one was
    // made.
    int result;
    const char *expected;
};

} // namespace

class LcUUniqueNameTest : public LcUContainerTest
{};

TEST_F(LcUUniqueNameTest, Table)
{
    // An existing counter is raised rather than followed by a second one: "Box (3)" leads to "Box
    // (4)". With a qualifier the counter moves behind it and keeps its number if that is free, so
    // "Box (2)" with "Copy" gives "Box (Copy) (2)", and "(3)" once that is taken too.
    const Case cases[] = {
        {{}, "Box", nullptr, 0, "Box"},
        {{"Box"}, "Box", nullptr, 1, "Box (1)"},
        {{"Box", "Box (1)", "Box (2)"}, "Box", nullptr, 1, "Box (3)"},
        {{"Box (3)"}, "Box (3)", nullptr, 1, "Box (4)"},
        {{"Box(3)"}, "Box(3)", nullptr, 1, "Box (4)"},
        {{"Box (x)"}, "Box (x)", nullptr, 1, "Box (x) (1)"},
        {{"Box"}, "Box", "Copy", 1, "Box (Copy)"},
        {{"Box", "Box (Copy)"}, "Box", "Copy", 1, "Box (Copy) (1)"},
        {{"Box (2)"}, "Box (2)", "Copy", 1, "Box (Copy) (2)"},
        {{"Box (2)", "Box (Copy) (2)"}, "Box (2)", "Copy", 1, "Box (Copy) (3)"},
        {{""}, "", nullptr, 1, "??? (1)"},
        {{"", "??? (1)"}, "", nullptr, 1, "??? (2)"},
        {{"Box()"}, "Box()", nullptr, 1, "Box (1)"},
        {{"(7)"}, "(7)", nullptr, 1, " (8)"},
        {{"7)"}, "7)", nullptr, 1, "7) (1)"},          // the first character is never a digit of the counter
        {{"Box )"}, "Box )", nullptr, 1, "Box ) (1)"}, // no "(" before the digits
        {{"Box (12)", "Box (13)"}, "Box (12)", nullptr, 1, "Box (14)"},
        {{"A "}, "A ", nullptr, 1, "A (1)"}, // no second space
        {{"A "}, "A ", "Q", 1, "A (Q)"},
        {{"Box"}, "Other", "Copy", 0, "Other"},
        {{"Box"}, "Box", "", 1, "Box (1)"}, // an empty qualifier counts as none
        // A counter too long for any integer is part of the base.
        {{"Box (1234567890123456789012)"},
         "Box (1234567890123456789012)",
         nullptr,
         1,
         "Box (1234567890123456789012) (1)"},
        {{"Box (2147483647)"}, "Box (2147483647)", nullptr, 1, "Box (2147483648)"},
    };
    for (const Case &c : cases) {
        // Declared before the dictionary and filled completely before the first Enter, so the key
        // pointers stay valid until the dictionary is gone.
        std::vector<std::vector<unsigned short>> texts;
        for (const std::string &t : c.taken)
            texts.push_back(Wide(t));
        LcUWideTempStrVoidPtrDict d;
        for (const std::vector<unsigned short> &t : texts)
            d.Enter(t.data(), nullptr);
        std::vector<unsigned short> name = Wide(c.name);
        // A std::string cannot be built from a null pointer, so a missing qualifier is converted
        // as empty text here and still passed on as null below.
        std::vector<unsigned short> qualifier = Wide(c.qualifier ? c.qualifier : "");
        LcUWideStringBuffer out;
        int result = d.MakeUniqueName(&out, name.data(), c.qualifier ? qualifier.data() : nullptr);
        EXPECT_EQ(c.result, result) << c.name;
        EXPECT_EQ(c.expected, Narrow(out.GetString())) << c.name;
        if (result == 1) {
            EXPECT_EQ(nullptr, d.Find(out.GetString())) << c.name;
        }
    }
}

TEST_F(LcUUniqueNameTest, NullName)
{
    LcUWideTempStrVoidPtrDict d;
    LcUWideStringBuffer out;
    // Text left over from earlier use must not survive: for a free null name the buffer ends up
    // holding null.
    out.SetString(Wide("old").data());
    EXPECT_EQ(0, d.MakeUniqueName(&out, nullptr, nullptr));
    EXPECT_EQ(nullptr, out.GetString());

    // Once the null key is in the dictionary, a null name counts as taken and gets the same
    // replacement as an empty one.
    d.Enter(nullptr, nullptr);
    EXPECT_EQ(1, d.MakeUniqueName(&out, nullptr, nullptr));
    EXPECT_EQ("??? (1)", Narrow(out.GetString()));
}

TEST_F(LcUUniqueNameTest, OwningDictionaryForwards)
{
    LcUWideStrVoidPtrDict d;
    // The converted text is a temporary that ends with this statement, so the later lookup works
    // only because this dictionary holds a copy of its own.
    d.Enter(Wide("Box").data(), nullptr);
    d.Enter(Wide("Box (1)").data(), nullptr);
    LcUWideStringBuffer out;
    EXPECT_EQ(1, d.MakeUniqueName(&out, Wide("Box").data(), nullptr));
    EXPECT_EQ("Box (2)", Narrow(out.GetString()));
}

TEST_F(LcUUniqueNameTest, OutMayHoldTheName)
{
    LcUWideTempStrVoidPtrDict d;
    std::vector<unsigned short> box = Wide("Box (5)");
    d.Enter(box.data(), nullptr);
    LcUWideStringBuffer out;
    out.SetString(box.data());
    // The name points into the buffer that receives the result, so it has to be read before the
    // buffer is overwritten.
    EXPECT_EQ(1, d.MakeUniqueName(&out, out.GetString(), nullptr));
    EXPECT_EQ("Box (6)", Narrow(out.GetString()));
}
