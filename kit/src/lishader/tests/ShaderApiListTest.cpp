// The shading API's byte-code table against the list of bound functions
// (data/bound-functions.txt: one group a line, "- Group (count): `Name`
// forms → result; ...", the shade context's accessors as a table of
// quantities whose getters all take two words and answer a word): the
// table holds the list's names in its order, the probe first; the list's
// signatures make the adapter families their sizes and every row's result
// kind; every name the kit defines is a dynamic symbol of the built library;
// and byte code naming a bound function loads only while the names are
// registered.
#include "ShadingFixture.h"
#include "VmAsm.h"
#include "livm.h"
#include "si_vmstb.h"
#include "ss_vmstb.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

struct Bound
{
    std::string name;
    std::string forms;  // "W", "D" and "S" in parameter order
    std::string result; // "W", "D" or "none"
};

struct Group
{
    std::string title;
    size_t count = 0; // as the group's heading gives it
    std::vector<Bound> members;
};

std::string Trim(std::string s)
{
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// "`Name` W D → W" and the like, in the order written.
std::vector<Bound> Entries(const std::string &text)
{
    static const std::regex entry("`(Li[A-Za-z0-9_]+)`([ WDS]*)\xE2\x86\x92 (W|D|none)");
    std::vector<Bound> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator();
         ++it) {
        std::string forms;
        for (char c : (*it)[2].str())
            if (c != ' ')
                forms += c;
        found.push_back({(*it)[1].str(), forms, (*it)[3].str()});
    }
    return found;
}

std::vector<Group> ReadList()
{
    std::ifstream file(ZURTKIT_SOURCE_DIR "/src/lishader/tests/data/bound-functions.txt");
    EXPECT_TRUE(file.good());
    static const std::regex heading("^- (.*) \\(([0-9]+)\\): ");
    static const std::regex accessor("`(Li[A-Za-z0-9_]+)`");
    std::vector<Group> groups;
    std::string line;
    while (std::getline(file, line)) {
        std::smatch m;
        if (std::regex_search(line, m, heading)) {
            groups.push_back({m[1].str(), std::stoul(m[2].str()), Entries(line)});
            continue;
        }
        // | Quantity | `Getter` or (none) | `Setter` forms → result or (none) |
        std::vector<std::string> cells;
        std::stringstream in(line);
        std::string cell;
        while (std::getline(in, cell, '|'))
            cells.push_back(Trim(cell));
        if (cells.size() != 4 || groups.empty() ||
            (cells[2].rfind("`Li", 0) != 0 && cells[3].rfind("`Li", 0) != 0))
            continue;
        if (std::regex_search(cells[2], m, accessor))
            groups.back().members.push_back({m[1].str(), "WW", "W"});
        for (Bound &setter : Entries(cells[3]))
            groups.back().members.push_back(setter);
    }
    return groups;
}

std::vector<Bound> ListInOrder()
{
    std::vector<Bound> all;
    for (const Group &g : ReadList())
        all.insert(all.end(), g.members.begin(), g.members.end());
    return all;
}

// The adapter family a signature makes.
std::string Family(const Bound &b)
{
    if (b.forms.find('S') != std::string::npos)
        return "structure procedure";
    const bool real = b.forms.find('D') != std::string::npos;
    if (b.result == "W")
        return real ? "mixed function" : "word function";
    if (b.result == "none")
        return real ? "mixed procedure" : "word procedure";
    return real ? "real function" : "real function of words";
}

// Names the kit does not define; their rows answer 0x20000012.
const std::set<std::string> kUndefined = {};

TEST(ShaderApiList, TheListReadsWhole)
{
    const auto groups = ReadList();
    ASSERT_EQ(groups.size(), 35u);
    size_t total = 0;
    for (const Group &g : groups) {
        EXPECT_EQ(g.members.size(), g.count) << g.title;
        total += g.members.size();
    }
    EXPECT_EQ(total, 642u);
    EXPECT_EQ(groups[0].title, "Shade context");
    EXPECT_EQ(groups[0].members[10].name, "LiShadeContextGetAlpha");
    EXPECT_EQ(groups[0].members[11].forms, "WD");
    std::set<std::string> names;
    for (const Bound &b : ListInOrder())
        EXPECT_TRUE(names.insert(b.name).second) << b.name;
}

TEST(ShaderApiList, TheTableHoldsTheListsNamesInItsOrderTheProbeFirst)
{
    std::vector<std::string> want;
    want.push_back("LiAAEnvironmentSample");
    for (const Bound &b : ListInOrder())
        if (b.name != "LiAAEnvironmentSample")
            want.push_back(b.name);
    ASSERT_EQ(want.size(), 642u);
    size_t count = 0;
    const RlVmTableRow *rows = RlShaderApiBindingsTable(&count);
    ASSERT_EQ(count, want.size());
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(rows[i].name, want[i]) << "row " << i;
}

TEST(ShaderApiList, SignaturesMakeTheFamiliesTheirSizes)
{
    struct Size
    {
        size_t members, fewest, most; // parameters
    };
    const std::map<std::string, Size> want = {
        {"word function", {507, 0, 8}},         {"word procedure", {24, 0, 4}},
        {"real function of words", {11, 0, 2}}, {"mixed function", {62, 1, 13}},
        {"mixed procedure", {13, 2, 6}},        {"real function", {24, 1, 5}},
        {"structure procedure", {1, 2, 2}},
    };
    std::map<std::string, size_t> members;
    for (const Bound &b : ListInOrder()) {
        const std::string family = Family(b);
        ++members[family];
        ASSERT_TRUE(want.count(family)) << b.name;
        EXPECT_GE(b.forms.size(), want.at(family).fewest) << b.name;
        EXPECT_LE(b.forms.size(), want.at(family).most) << b.name;
    }
    for (const auto &[family, size] : want)
        EXPECT_EQ(members[family], size.members) << family;
    // The representatives.
    const std::map<std::string, std::string> representatives = {
        {"LiMaterialGetShader", "word function"},
        {"LiCalculateNormal3D", "word procedure"},
        {"LiMaterialDiffuseReflectance", "real function of words"},
        {"LiRayTrace", "mixed function"},
        {"LiSpecularTerm", "mixed procedure"},
        {"LiTurbulence2", "real function"},
        {"LiPipelineEnd", "structure procedure"},
    };
    for (const Bound &b : ListInOrder())
        if (representatives.count(b.name)) {
            EXPECT_EQ(Family(b), representatives.at(b.name)) << b.name;
        }
    for (const Bound &b : ListInOrder())
        if (b.name == "LiLightSpotIlluminateRay") {
            EXPECT_EQ(b.forms, "WWWDWWDDWDDDW");
        }
}

// The dynamic symbols the built library defines.
std::set<std::string> LibrarySymbols()
{
    std::set<std::string> names;
    const std::string command = std::string("nm -D --defined-only '") + ZURTKIT_LIBRARY + "'";
    FILE *pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        std::string address, type, name;
        if (in >> address >> type >> name && (type == "T" || type == "W" || type == "i"))
            names.insert(name);
    }
    EXPECT_EQ(pclose(pipe), 0);
    return names;
}

TEST(ShaderApiList, EveryNameTheKitDefinesIsExportedByTheLibrary)
{
    const auto symbols = LibrarySymbols();
    ASSERT_GT(symbols.size(), 1000u);
    size_t count = 0;
    const RlVmTableRow *rows = RlShaderApiBindingsTable(&count);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(symbols.count(rows[i].name), kUndefined.count(rows[i].name) ? 0u : 1u) << rows[i].name;
    // What the kit does not define has no adapter.
    for (size_t i = 0; i < count; ++i)
        if (kUndefined.count(rows[i].name)) {
            EXPECT_EQ(rows[i].stub, nullptr) << rows[i].name;
        }
}

class ShaderApiListTest : public ShadingTest
{
protected:
    void InstallMore() override
    {
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ShadingTest::InstallMore();
    }
};

TEST_F(ShaderApiListTest, ResultKindsFollowTheSignatures)
{
    const RlVmNatives *natives = RlVmNativeTable();
    ASSERT_NE(natives, nullptr);
    for (const Bound &b : ListInOrder())
        EXPECT_EQ(natives->Kind(b.name.c_str()),
                  b.result == "none" ? RlVmResultKind::None : RlVmResultKind::Value)
            << b.name;
}

TEST_F(ShaderApiListTest, ByteCodeNamingABoundFunctionLoadsOnlyWhileTheNamesAreRegistered)
{
    typedef LtStatus (*Load)(const void *, RlVmModule **);
    typedef LtStatus (*Free)(RlVmModule *);
    typedef LtStatus (*Unregister)(const char *name);
    auto load = reinterpret_cast<Load>(LiCallBackGet(0x9A0003));
    auto release = reinterpret_cast<Free>(LiCallBackGet(0x9A0004));
    auto unregister = reinterpret_cast<Unregister>(LiCallBackGet(0x9A0015));
    ASSERT_NE(load, nullptr);
    ASSERT_NE(release, nullptr);
    ASSERT_NE(unregister, nullptr);
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(VmAssemble("import LiSurfaceCurvature\nfunction main 4 16\n  NativeArgsClear.476\n"
                           "  CallNative.475 0\n  Stop.112\nend\n",
                           image, error))
        << error;
    RlVmModule *module = nullptr;
    ASSERT_EQ(load(image.data(), &module), 0u);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(release(module), 0u);

    // As after a shading start that found no machine: none of the names.
    RecordDiagnostics();
    size_t count = 0;
    const RlVmTableRow *rows = RlShaderApiBindingsTable(&count);
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(unregister(rows[i].name), 0u) << rows[i].name;
    typedef RlVmStub (*Lookup)(const char *name);
    ASSERT_EQ(reinterpret_cast<Lookup>(LiCallBackGet(0x9A0016))("LiSurfaceCurvature"), nullptr);
    module = reinterpret_cast<RlVmModule *>(1);
    EXPECT_EQ(load(image.data(), &module), kRlVmFailed);
    EXPECT_EQ(module, reinterpret_cast<RlVmModule *>(1));
    const auto missing = RecordedWith(1369);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].module, 154u);
    ASSERT_EQ(missing[0].arguments.size(), 1u);
    EXPECT_STREQ(missing[0].arguments[0].value.str, "LiSurfaceCurvature");

    // The shading module's next registration brings them back.
    EXPECT_EQ(RlShaderApiBindingsRegister(), 0u);
    module = nullptr;
    ASSERT_EQ(load(image.data(), &module), 0u);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(release(module), 0u);
}

} // namespace
