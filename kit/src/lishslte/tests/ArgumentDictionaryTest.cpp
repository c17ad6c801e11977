// The shared argument dictionary: its 75 definitions read back through the
// definition enquiry against the table they were written from
// (data/argument-dictionary.txt, one row a definition, parsed here
// independently of the constructor's own table), what its constraints
// accept and refuse, the clones that shaders of a later argument version
// get, and a second build that leaves the first in place.
#include "SuperLiteFixture.h"
#include "st_cnstr.h"

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace
{

using ArgumentDictionaryTest = SuperLiteTest;

// One row: | id | "name" | `type` | default | limits | second range |
struct Row
{
    // The default and the two range columns stay as text, since how they are read depends on the
    // row's type; Numbers and Check take them apart once the type is known.
    LtNat32 id;
    std::string name, type, fallback, limits, second;
};

// Strips spaces alone, so a tab or a carriage return stays in the cell. The empty() guards matter
// for a blank cell: the first loop eats it whole, and front() or back() of an empty string is
// undefined.
std::string Trim(std::string s)
{
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// A file that cannot be opened gives no rows and no error here; the row count asserted by the
// caller is what turns that into a failure.
std::vector<Row> ReadRows()
{
    std::ifstream file(ZURTKIT_SOURCE_DIR "/src/lishslte/tests/data/argument-dictionary.txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(file, line)) {
        std::vector<std::string> cells;
        std::stringstream in(line);
        std::string cell;
        while (std::getline(in, cell, '|'))
            cells.push_back(Trim(cell));
        // A row starts with a bar, so cell 0 is the empty text before it and the columns are cells
        // 1 to 6, seven in all; getline yields nothing after the closing bar. Blank lines and
        // prose are shorter and are skipped. A line with enough bars whose second cell is no
        // number makes stoul throw.
        if (cells.size() < 7)
            continue;
        Row r{static_cast<LtNat32>(std::stoul(cells[1])), cells[2], cells[3], cells[4], cells[5], cells[6]};
        // Drops the quote or backtick at either end: a nine-character cell holding LtFloat in
        // backticks becomes substr(1, 7). The cell must not be empty, as substr(1) would then
        // throw.
        r.name = r.name.substr(1, r.name.size() - 2);
        r.type = r.type.substr(1, r.type.size() - 2);
        rows.push_back(r);
    }
    return rows;
}

// Looked up with at(), so a type name in the table that is missing here throws instead of passing
// unnoticed.
const std::map<std::string, LtNat32> kTypes = {
    {"LtFloat", LtTypeFloat},   {"LtInt32", LtTypeInt32},           {"LtNat32", LtTypeNat32},
    {"LtEnum", LtTypeEnum},     {"LtBoolean", LtTypeBoolean},       {"LtBitfield", LtTypeBitfield},
    {"LtColour", LtTypeColour}, {"LtPoint", LtTypePoint},           {"LtVector", LtTypeVector},
    {"LtString", LtTypeString}, {"LtGenericPtr", LtTypeGenericPtr},
};

// The numbers of a cell: "(0.3, 0.18, 0.06)", "0 (false)", "0xF", "1e-06".
std::vector<double> Numbers(const std::string &text)
{
    std::vector<double> out;
    std::string token;
    // Ends the number being gathered. A "0x" prefix selects base 16, so "0xF" gives 15, while
    // "1e-06" goes to stod whole. With nothing gathered it does nothing, which lets separators
    // such as ", " follow one another.
    auto flush = [&] {
        if (!token.empty())
            out.push_back(token.rfind("0x", 0) == 0 ? double(std::stoul(token, nullptr, 16))
                                                    : std::stod(token));
        token.clear();
    };
    for (char c : text) {
        // Hex letters count as part of a number, so words in a cell would start tokens too.
        // Callers must cut such words off first, as Check does with "one of".
        if (std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'x' || c == 'e')
            token += c;
        else
            flush();
        // For "0 (false)" the space has already stored the 0. Going on past the bracket would
        // gather "fa" from the word, and stod throws on that.
        if (c == '(' && text.find("false") != std::string::npos)
            break;
    }
    // A cell that ends in a digit, such as "0xF", has no separator after it, so its last number is
    // stored here.
    flush();
    return out;
}

// Checks a constraint against its cell; answers the failure or "".
std::string Check(RlParamConstraint *c, const std::string &cell, LtNat32 type)
{
    // A dash means that the definition must have no constraint, so a null pointer is right in that
    // case and a failure in the others.
    if (cell == "-")
        return c ? "a constraint where none is given" : "";
    if (!c)
        return "no constraint";
    LtData count{}, values{};
    LiParamConstraintEnquire(c, 6, &count);
    LiParamConstraintEnquire(c, 7, &values);
    // Discrete constraints hold a plain list of 32-bit words, compared in the table's order.
    // Parsing starts at the first digit because the letters of "one of" and "bits within" would be
    // taken for hex digits: "bits within 0xF" is cut to "0xF", a list of one value, 15.
    if (cell.rfind("one of", 0) == 0 || cell.rfind("bits within", 0) == 0) {
        std::vector<double> expected = Numbers(cell.substr(cell.find_first_of("0123456789")));
        if (count.value.n32 != expected.size())
            return "count " + std::to_string(count.value.n32);
        for (size_t i = 0; i < expected.size(); ++i)
            if (static_cast<const LtNat32 *>(values.value.ptr)[i] != expected[i])
                return "value " + std::to_string(i);
        return "";
    }
    const LtNat32 n = type == LtTypeColour || type == LtTypePoint || type == LtTypeVector ? 3 : 1;
    if (count.value.n32 != n)
        return "components " + std::to_string(count.value.n32);
    // A side without a limit must still hold the wide value and have its switch off. "from 0"
    // expects 0 and 1e20 with the lower switch on; "open" expects both wide values and both
    // switches off. An integer row needs both ends, since no 32-bit integer equals 1e20.
    double lo = -1e20, hi = 1e20;
    bool hasLo = false, hasHi = false;
    if (cell.rfind("from ", 0) == 0) {
        lo = std::stod(cell.substr(5));
        hasLo = true;
    } else if (cell != "open") {
        // In "0 to 1" the separator is found at 1, so the lower end is the text before it and the
        // upper one starts at 1 + 4 = 5.
        size_t to = cell.find(" to ");
        lo = std::stod(cell.substr(0, to));
        hi = std::stod(cell.substr(to + 4));
        hasLo = hasHi = true;
    }
    LtData switches{};
    LiParamConstraintEnquire(c, 9, &switches);
    const auto *on = static_cast<const LtBoolean *>(switches.value.ptr);
    // Bounds lie in pairs, the minimum of component i at 2i and its maximum at 2i + 1, and the
    // switches follow the same layout. The element type depends on the argument's type, so the
    // pointer must be cast to match before indexing. The comparison is exact, as both sides come
    // from the same decimal text.
    for (LtNat32 i = 0; i < n; ++i) {
        double min = 0, max = 0;
        if (type == LtTypeInt32) {
            min = static_cast<const int32_t *>(values.value.ptr)[2 * i];
            max = static_cast<const int32_t *>(values.value.ptr)[2 * i + 1];
        } else if (type == LtTypeNat32) {
            min = static_cast<const uint32_t *>(values.value.ptr)[2 * i];
            max = static_cast<const uint32_t *>(values.value.ptr)[2 * i + 1];
        } else {
            min = static_cast<const double *>(values.value.ptr)[2 * i];
            max = static_cast<const double *>(values.value.ptr)[2 * i + 1];
        }
        if (min != lo || max != hi || bool(on[2 * i]) != hasLo || bool(on[2 * i + 1]) != hasHi)
            return "bounds of component " + std::to_string(i);
    }
    return "";
}

// The kind is the definition enquiry that yields the constraint: 4 for the limits, 3 for the
// second range. Starting at -1 makes a check that reports no verdict count as a refusal.
bool Passes(RlParameter *p, LtNat32 kind, LtData value)
{
    LtData held{};
    LiParameterEnquire(p, kind, &held);
    int valid = -1;
    EXPECT_EQ(LiParamConstraintCheckValue(static_cast<RlParamConstraint *>(held.value.ptr), &value, &valid),
              0u);
    return valid == 1;
}

} // namespace

TEST_F(ArgumentDictionaryTest, HoldsTheTableInOrder)
{
    // The dictionary's constructor is the first one run, so its status is at the front.
    ASSERT_EQ(ConstructorRuns().front().status, 0u);
    const std::vector<Row> rows = ReadRows();
    ASSERT_EQ(rows.size(), 75u);
    LtShaderPrototype head = DictionaryHead();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(PrototypeClass(head), 0x5000Du);
    EXPECT_STREQ(PrototypeName(head), "shader arguments");
    EXPECT_EQ(PrototypeHistories(head), nullptr);
    EXPECT_EQ(PrototypeUniforms(head), nullptr);
    // One names record: class word 1, not the class id.
    const std::vector<RlParameter *> names = Definitions(PrototypeNames(head));
    ASSERT_EQ(names.size(), 1u);
    const auto *record = reinterpret_cast<const InspectNameRecord *>(names[0]);
    EXPECT_EQ(record->tag, 0x1120u);
    EXPECT_EQ(record->shaderClass, 1u);
    EXPECT_STREQ(record->name, "shader arguments");
    EXPECT_EQ(record->version, 0x06000300u);
    const std::vector<RlParameter *> list = Definitions(PrototypeParameters(head));
    ASSERT_EQ(list.size(), 75u);
    std::set<LtNat32> ids;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        SCOPED_TRACE(std::to_string(r.id) + " " + r.name);
        ids.insert(r.id);
        RlParameter *p = Dictionary(r.id);
        ASSERT_NE(p, nullptr);
        // Finding the same pointer by number and by position shows that the definitions are listed
        // in the table's order and that the lookup hands out the listed objects, not copies.
        EXPECT_EQ(p, list[i]);
        EXPECT_EQ(Enquire(p, 7).value.n32, r.id);
        EXPECT_STREQ(Enquire(p, 2).value.str, r.name.c_str());
        const LtNat32 type = kTypes.at(r.type);
        EXPECT_EQ(Enquire(p, 1).value.n32, type);
        EXPECT_EQ(Enquire(p, 6).value.n32, 0x06000300u);
        // Three flag words occur: 0x12 for the first definition, 0x82 for 10004 and for 10073 to
        // 10075, and 0x2 for the rest. The test of later versions expects clones to trade the 0x2
        // for 0x1 and keep the higher bits.
        const LtNat32 flags = r.id == 10001 ? 0x12 : (r.id == 10004 || r.id >= 10073) ? 0x82 : 0x2;
        EXPECT_EQ(Enquire(p, 0).value.n32, flags);
        const LtData fallback = Enquire(p, 5);
        EXPECT_EQ(fallback.type, type);
        // Strings and pointers have fixed expectations, empty and null, so the table's default
        // cell is not parsed for them; it need not hold a number.
        if (type == LtTypeString) {
            EXPECT_STREQ(fallback.value.str, "");
        } else if (type == LtTypeGenericPtr) {
            EXPECT_EQ(fallback.value.ptr, nullptr);
        } else {
            const std::vector<double> expected = Numbers(r.fallback);
            // Without this the loop below would run zero times on a cell with no number in it and
            // the default would go unchecked.
            ASSERT_FALSE(expected.empty()) << r.fallback;
            for (size_t k = 0; k < expected.size(); ++k) {
                if (type == LtTypeFloat || type == LtTypeColour || type == LtTypePoint ||
                    type == LtTypeVector) {
                    EXPECT_EQ(fallback.value.v[k], expected[k]) << k;
                } else if (type == LtTypeInt32) {
                    EXPECT_EQ(fallback.value.i32, static_cast<int32_t>(expected[k]));
                } else {
                    EXPECT_EQ(fallback.value.n32, static_cast<LtNat32>(expected[k]));
                }
            }
        }
        EXPECT_EQ(Check(static_cast<RlParamConstraint *>(Enquire(p, 4).value.ptr), r.limits, type), "");
        EXPECT_EQ(Check(static_cast<RlParamConstraint *>(Enquire(p, 3).value.ptr), r.second, type), "");
    }
    // Every number from 10001 to 10075, once each.
    EXPECT_EQ(ids.size(), 75u);
    // Together with 75 distinct numbers these two ends rule out a gap: 10075 - 10001 + 1 = 75.
    EXPECT_EQ(*ids.begin(), 10001u);
    EXPECT_EQ(*ids.rbegin(), 10075u);
    // A number outside them gives no definition.
    EXPECT_EQ(Dictionary(10076), nullptr);
    EXPECT_EQ(Dictionary(10000), nullptr);
}

TEST_F(ArgumentDictionaryTest, ConstraintsAcceptAndRefuse)
{
    struct Case
    {
        LtNat32 id;
        LtNat32 kind;
        LtData value;
        bool passes;
    };
    auto f = [](double v) { return RlDataReal(v, LtTypeFloat); };
    auto w = [](LtNat32 type, LtNat32 v) { return RlDataNat32(v, type); };
    LtData i0{}, i9000{};
    i0.type = i9000.type = LtTypeInt32;
    i9000.value.i32 = 9000;
    LtData red{}, over{};
    red.type = over.type = LtTypeColour;
    red.value.v[0] = 1;
    over.value.v[2] = 1.5;
    // Cases come in groups that pin a bound from both sides. For 10001 the limits take 1e-06 and
    // refuse 0, so the lower end lies between them, and 2000 passes the limits yet fails the
    // second range. For 10063 one component of 1.5 is enough to fail the second range, though the
    // limits accept it.
    const Case cases[] = {
        {10001, 4, f(1e-06), true},
        {10001, 4, f(0), false},
        {10001, 4, f(2000), true},
        {10001, 3, f(2000), false},
        {10001, 4, f(NAN), false},
        {10005, 4, f(-0.5), false},
        {10005, 4, f(0.0001), true},
        {10005, 3, f(0.0005), false},
        {10030, 4, w(LtTypeEnum, 1), false},
        {10030, 4, w(LtTypeEnum, 8), true},
        {10026, 4, w(LtTypeBitfield, 0x10), false},
        {10026, 4, w(LtTypeBitfield, 0x6), true},
        {10022, 4, i0, true},
        {10022, 4, i9000, false},
        {10053, 4, w(LtTypeNat32, 0), false},
        {10053, 4, w(LtTypeNat32, 10), true},
        {10063, 4, red, true},
        {10063, 3, over, false},
        {10063, 4, over, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " kind " + std::to_string(c.kind));
        RlParameter *p = Dictionary(c.id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Passes(p, c.kind, c.value), c.passes);
    }
    // The two "origin" definitions differ in their defaults alone.
    RlParameter *a = Dictionary(10058), *b = Dictionary(10059);
    EXPECT_EQ(Enquire(a, 5).value.v[0], 0.0);
    EXPECT_EQ(Enquire(b, 5).value.v[0], 1.0);
    for (RlParameter *p : {a, b}) {
        EXPECT_NE(Enquire(p, 4).value.ptr, nullptr);
        EXPECT_EQ(Enquire(p, 3).value.ptr, nullptr);
    }
    // "image" has no default: a zeroed pointer value.
    LtData image = Enquire(Dictionary(10062), 5);
    EXPECT_EQ(image.type, LtTypeGenericPtr);
    EXPECT_EQ(image.value.ptr, nullptr);
}

TEST_F(ArgumentDictionaryTest, ALaterArgumentVersionClonesEveryDefinition)
{
    // A shader asking for 7.1 clones; one asking for 6.0 shares.
    static const RlStArgument kArguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10001, .version = 0x07010300},
        {.kind = RlStKind::Dictionary, .id = 10004, .version = 0x07010300},
        {.kind = RlStKind::Dictionary, .id = 10005, .version = 0x07010300},
        {.kind = RlStKind::Dictionary, .id = 10006},
        {.kind = RlStKind::Clone, .id = 10057, .newId = 23, .version = 0x07010300},
    };
    // The entries cover three routes: a dictionary entry with a later version, which is cloned
    // under its own number; one with no version given, which shares the definition; and an
    // explicit clone that takes 10057 under the new number 23.
    ASSERT_EQ(RlStConstruct({.shaderClass = 0x50001,
                             .name = "cloning colour",
                             .version = 0x07010300,
                             .arguments = kArguments,
                             .prepare = RlStNothing}),
              0u);
    LtShaderPrototype p = Prototype("cloning colour", 0x50001);
    ASSERT_NE(p, nullptr);
    const std::vector<RlParameter *> list = Definitions(PrototypeParameters(p));
    ASSERT_EQ(list.size(), 5u);
    struct Expected
    {
        LtNat32 flags, id, version;
        bool shared;
    };
    // A clone keeps the higher flag bits and has 0x1 where the dictionary's definition has 0x2:
    // 0x12 becomes 0x11 and 0x82 becomes 0x81. Its version is the one asked for, while the shared
    // definition keeps the dictionary's.
    const Expected expected[] = {{0x11, 10001, 0x07010300, false},
                                 {0x81, 10004, 0x07010300, false},
                                 {0x1, 10005, 0x07010300, false},
                                 {0x2, 10006, 0x06000300, true},
                                 {0x1, 23, 0x07010300, false}};
    const LtNat32 source[] = {10001, 10004, 10005, 10006, 10057};
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        RlParameter *d = Dictionary(source[i]);
        EXPECT_EQ(Enquire(list[i], 0).value.n32, expected[i].flags);
        EXPECT_EQ(Enquire(list[i], 7).value.n32, expected[i].id);
        EXPECT_EQ(Enquire(list[i], 6).value.n32, expected[i].version);
        // Pointer equality is the test of sharing: a clone must be another object even though its
        // name and constraints match.
        EXPECT_EQ(list[i] == d, expected[i].shared);
        EXPECT_STREQ(Enquire(list[i], 2).value.str, Enquire(d, 2).value.str);
        // A clone shares the very constraint objects.
        EXPECT_EQ(Enquire(list[i], 4).value.ptr, Enquire(d, 4).value.ptr);
        EXPECT_EQ(Enquire(list[i], 3).value.ptr, Enquire(d, 3).value.ptr);
    }
}

TEST_F(ArgumentDictionaryTest, ASecondBuildLeavesTheFirst)
{
    RlParameter *before = Dictionary(10005);
    ASSERT_NE(before, nullptr);
    // The second build answers a nonzero status, and the lookups below must still find the same
    // objects, since shaders already hold pointers to them.
    EXPECT_EQ(rls_shader_arguments_dictionary(), 0x20000102u);
    EXPECT_EQ(Dictionary(10005), before);
    EXPECT_EQ(Definitions(PrototypeParameters(DictionaryHead())).size(), 75u);
    // The shaders made after it still take the first one's definitions.
    EXPECT_EQ(Definitions(PrototypeParameters(Prototype("plastic")))[0], Dictionary(10006));
}
