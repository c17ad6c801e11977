// A dump of each lite prototype (arguments with types, defaults, limits,
// suggested ranges, versions, identifiers and flags; histories; uniforms;
// default flags) equals its block of data/lite-prototypes.txt, transcribed
// by hand from the shaders' tables, line by line.
#include "LiteFixture.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{

// Adds nothing to LiteTest; it gives the suite its own name while the test body still reaches the
// fixture's helpers.
class PrototypeDumpTest : public LiteTest
{};

// "%g" keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 1 gives "1" and
// 0.0000001 gives "1e-07". Values that differ only beyond the sixth digit therefore dump alike.
std::string Number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string Hex(LtNat32 v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// Padded to eight digits, unlike Hex: 0x10000 becomes "0x00010000" here and "0x10000" there. The
// transcription has to use the matching form in each column.
std::string HexVersion(LtNat32 v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// A type outside the table still yields text, "type " and its decimal number, so the dump goes on
// and the mismatch shows up in the compared line.
std::string TypeName(LtNat32 type)
{
    static const std::map<LtNat32, std::string> names = {
        {LtTypeFloat, "LtFloat"},     {LtTypeColour, "LtColour"},         {LtTypeEnum, "LtEnum"},
        {LtTypeVector, "LtVector"},   {LtTypeGenericPtr, "LtGenericPtr"}, {kRlStTypeHPoint, "HPoint"},
        {LtTypeInt32, "LtInt32"},     {LtTypePoint, "LtPoint"},           {LtTypeString, "LtString"},
        {LtTypeBoolean, "LtBoolean"}, {LtTypeShader, "LtShader"}};
    auto found = names.find(type);
    return found == names.end() ? "type " + std::to_string(type) : found->second;
}

// The argument's declared type picks which member of the union is read; d.type is consulted only
// to detect an absent default. Types without a branch of their own, LtTypeFloat and
// kRlStTypeHPoint among them, fall through to the double.
std::string Value(const LtData &d, LtNat32 type)
{
    if (d.type == LtTypeNull)
        return "-";
    if (type == LtTypeColour || type == LtTypeVector || type == LtTypePoint)
        return "(" + Number(d.value.v[0]) + ", " + Number(d.value.v[1]) + ", " + Number(d.value.v[2]) + ")";
    if (type == LtTypeEnum || type == LtTypeBoolean)
        return std::to_string(d.value.n32);
    if (type == LtTypeInt32)
        return std::to_string(d.value.i32);
    // A null string and an empty one both print as a pair of quotes.
    if (type == LtTypeString)
        return "\"" + std::string(d.value.str ? d.value.str : "") + "\"";
    if (type == LtTypeGenericPtr || type == LtTypeShader)
        return d.value.ptr ? "set" : "null";
    return Number(d.value.d);
}

// A range constraint as "[min, max]" (every component alike), "open" for a
// bound that is off; "-" for none.
std::string Range(RlParamConstraint *c, LtNat32 type = LtTypeFloat)
{
    if (!c)
        return "-";
    // Code 6 yields the count, 7 the array of values and 9 the array of on/off switches. For a
    // range, the count is of components, and both arrays hold two entries for each: the minimum at
    // 2 * i, the maximum at 2 * i + 1.
    LtData count{}, values{}, switches{};
    LiParamConstraintEnquire(c, 6, &count);
    LiParamConstraintEnquire(c, 7, &values);
    LiParamConstraintEnquire(c, 9, &switches);
    const auto *pairs = static_cast<const double *>(values.value.ptr);
    // Whole-number constraints hold their bounds as 32-bit integers.
    const auto *whole = static_cast<const LtInt32 *>(values.value.ptr);
    const auto *on = static_cast<const LtBoolean *>(switches.value.ptr);
    // Values without switches mark a list of allowed values. Here the count is of single values,
    // not of pairs, and they are read as 32-bit naturals: 0, 1 and 2 for an enum give "{0, 1, 2}".
    if ((type == LtTypeEnum || type == LtTypeShader) && pairs && !on) {
        // An enumeration (a shader's allowed classes, in hex): its allowed
        // values in order.
        const auto *allowed = static_cast<const LtNat32 *>(values.value.ptr);
        std::string list = "{";
        for (LtNat32 i = 0; i < count.value.n32; ++i)
            list += (i ? ", " : "") + (type == LtTypeShader ? Hex(allowed[i]) : std::to_string(allowed[i]));
        return list + "}";
    }
    // Keeps a constraint that exists but cannot be read as a range apart from "-", which means
    // there is none.
    if (!pairs || !on)
        return "?";
    auto bound = [&](LtNat32 j) { return type == LtTypeInt32 ? Number(whole[j]) : Number(pairs[j]); };
    std::string first;
    for (LtNat32 i = 0; i < count.value.n32; ++i) {
        // With a minimum of 0 switched on and the maximum switched off this gives "[0, open]"; the
        // stored value of a bound that is off is never printed.
        const std::string one = "[" + (on[2 * i] ? bound(2 * i) : "open") + ", " +
                                (on[2 * i + 1] ? bound(2 * i + 1) : "open") + "]";
        if (i == 0)
            first = one;
        else if (one != first)
            return "components differ";
    }
    return first;
}

// The lines come out in a fixed order: flags, arguments, histories, uniforms. The test compares by
// position, so a change of order or wording here needs the same change in the data file.
std::vector<std::string> Dump(LtShaderPrototype p, const std::vector<RlParameter *> &params,
                              const std::vector<RlParameter *> &uniforms,
                              const std::vector<std::vector<RlParameter *>> &histories)
{
    auto enquire = [](RlParameter *q, LtNat32 code) {
        LtData out{};
        LiParameterEnquire(q, code, &out);
        return out;
    };
    std::vector<std::string> out;
    std::string flags = "flags";
    // Flag 3 is written in hex, the other six in decimal.
    for (int i = 0; i < 7; ++i)
        flags +=
            " " + (i == 3 ? Hex(PrototypeDefaultFlag(p, i)) : std::to_string(PrototypeDefaultFlag(p, i)));
    out.push_back(flags);
    for (size_t i = 0; i < params.size(); ++i) {
        RlParameter *q = params[i];
        const LtNat32 type = enquire(q, 1).value.n32;
        // Constraint code 4 is printed before code 3, and the argument's flags are cut to their
        // low 16 bits, whereas the flags of uniforms below are printed whole.
        out.push_back("arg " + std::to_string(i) + " \"" + enquire(q, 2).value.str + "\" " + TypeName(type) +
                      " " + Value(enquire(q, 5), type) + " " +
                      Range(static_cast<RlParamConstraint *>(enquire(q, 4).value.ptr), type) + " " +
                      Range(static_cast<RlParamConstraint *>(enquire(q, 3).value.ptr), type) + " " +
                      HexVersion(enquire(q, 6).value.n32) + " " + std::to_string(enquire(q, 7).value.n32) +
                      " " + Hex(enquire(q, 0).value.n32 & 0xFFFF));
    }
    for (const std::vector<RlParameter *> &h : histories) {
        // Members are matched to the arguments by pointer, and written as the indices used in the
        // "arg" lines, in the history's own order. A member that is not among the arguments adds
        // nothing to the line.
        std::string line = "history";
        for (RlParameter *q : h)
            for (size_t i = 0; i < params.size(); ++i)
                if (params[i] == q)
                    line += " " + std::to_string(i);
        out.push_back(line);
    }
    // Runs of unnamed uniforms of one type and flags are one line.
    for (size_t i = 0; i < uniforms.size();) {
        const std::string name = enquire(uniforms[i], 2).value.str;
        const LtNat32 type = enquire(uniforms[i], 1).value.n32, flags = enquire(uniforms[i], 0).value.n32;
        size_t j = i + 1;
        // Three neighbouring unnamed floats with equal flags become one "uniforms 3 Unnamed
        // LtFloat" line; a change of flags starts another. A lone one still takes this form, with
        // a count of 1.
        if (name == "Unnamed" && type == LtTypeFloat)
            while (j < uniforms.size() && std::string(enquire(uniforms[j], 2).value.str) == name &&
                   enquire(uniforms[j], 1).value.n32 == type && enquire(uniforms[j], 0).value.n32 == flags)
                ++j;
        if (j - i > 1 || (name == "Unnamed" && type == LtTypeFloat))
            out.push_back("uniforms " + std::to_string(j - i) + " Unnamed " + TypeName(type) + " " +
                          Hex(flags));
        else
            out.push_back("uniform \"" + name + "\" " + TypeName(type) + " " + Hex(flags));
        i = j;
    }
    return out;
}

} // namespace

TEST_F(PrototypeDumpTest, EveryDumpEqualsItsTranscription)
{
    std::ifstream file(ZURTKIT_SOURCE_DIR "/src/lishlite/tests/data/lite-prototypes.txt");
    ASSERT_TRUE(file.good());
    int blocks = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("shader ", 0) != 0)
            continue;
        // shader "name" class version
        const size_t open = line.find('"'), close = line.find('"', open + 1);
        // Names may contain spaces, so the quotes delimit them: in `shader "ab" colour` they stand
        // at 7 and 10, and two characters are taken from 8.
        const std::string name = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 1));
        std::string kind, version;
        rest >> kind >> version;
        SCOPED_TRACE(name + " " + kind);
        std::vector<std::string> want;
        // Consumes the block through its "end" row, so the outer loop resumes after it.
        for (std::string row; std::getline(file, row) && row != "end";)
            want.push_back(row);
        // Any class word not listed here is looked up as 0x50003.
        LtShaderPrototype p = Prototype(name.c_str(), kind == "colour"         ? 0x50001
                                                      : kind == "displacement" ? 0x50004
                                                      : kind == "reflectance"  ? 0x50002
                                                      : kind == "foreground"   ? 0x50006
                                                      : kind == "background"   ? 0x50007
                                                                               : 0x50003);
        ASSERT_NE(p, nullptr);
        ++blocks;
        const std::vector<RlParameter *> names = Definitions(PrototypeNames(p));
        ASSERT_EQ(names.size(), 1u);
        // The names collection is walked with the same helper as parameters, but its entry is a
        // name record, hence the cast.
        const auto *record = reinterpret_cast<const InspectNameRecord *>(names[0]);
        EXPECT_EQ(record->tag, 0x1120u);
        EXPECT_STREQ(record->name, name.c_str());
        EXPECT_EQ(HexVersion(record->version), version);
        std::vector<std::vector<RlParameter *>> histories;
        // Each entry of the histories is itself a collection, so it is cast and expanded a second
        // time.
        for (RlParameter *h : Definitions(PrototypeHistories(p)))
            histories.push_back(Definitions(reinterpret_cast<RlCollection *>(h)));
        const std::vector<std::string> got =
            Dump(p, Definitions(PrototypeParameters(p)), Definitions(PrototypeUniforms(p)), histories);
        // Running to the longer length reports a missing or surplus line against "(none)".
        const size_t n = std::max(got.size(), want.size());
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(i < got.size() ? got[i] : "(none)", i < want.size() ? want[i] : "(none)")
                << "line " << i;
    }
    // Without this count, a data file with no "shader " lines would pass, since the loop body
    // would compare nothing.
    EXPECT_EQ(blocks, 39);
}
