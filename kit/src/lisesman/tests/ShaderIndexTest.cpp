// The shader index: compiling sources with include files, writing the
// compiled file in both stored forms and reading it back, the version
// checks, damaged files and sources, and the operations by index number.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "lisesman.h"
#include "sn_api.h"
#include "sn_sess.h"
#include "sn_shidx.h"
#include "sn_strng.h"
#include "sn_utils.h"
#include "sn_vars.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Texts gathered by Record since the last clear. Said looks through the whole list, so a test that
// expects a message to be absent, or to come from one particular call, has to clear the list
// before that call.
std::vector<std::string> g_messages;
// Requests to choose a file, and the path the application then names
// (none: it names nothing).
int g_asked = 0;
// The answer to a file request borrows this string's characters, so the text must stay as it is
// while the kit may still read the answer.
std::string g_chosen;

// Message handler installed by SetUp. A request of kind 6 is counted and answered with 1 and the
// path in g_chosen, or with 0 when no path is set. Of the other messages, number 54 has its first
// argument kept as text, and 0 is returned, so recording changes nothing for the kit.
int Record(void *, LtNat32 kind, LtNat32 number, const char *, LtData *response, const LtData *arguments,
           LtNat32 count)
{
    if (kind == 6) {
        ++g_asked;
        if (g_chosen.empty())
            return 0;
        response->type = LtTypeString;
        response->value.str = g_chosen.c_str();
        return 1;
    }
    // The count is tested before the first argument is read, and a null text is skipped because a
    // std::string cannot be built from a null pointer.
    if (number == 54 && count >= 1 && arguments[0].value.str)
        g_messages.push_back(arguments[0].value.str);
    return 0;
}

// A kit with the real object stream and archive behind the IO manager, and
// a folder of the test's own.
class ShaderIndex : public ::testing::Test
{
protected:
    // The order matters: modules are installed before the system starts, and the handler and the
    // default shader prototypes are set on a running kit. The message list is cleared last, so
    // whatever start-up reported cannot satisfy a later Said.
    void SetUp() override
    {
        // mkdtemp writes the unique suffix over the six X characters in place, so the pattern has
        // to be a writable array and not a pointer to a literal.
        char pattern[] = "/tmp/shidxXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject,
              LiEntryIOManager, LiEntryView, LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry,
              LiEntryTransforms, LiEntryPolygons, FakeNeighbourModulesEntry, LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        LtData handler{};
        handler.type = LtTypeFunc;
        handler.value.func = reinterpret_cast<LtFunc>(Record);
        ASSERT_EQ(LiControlSet(0x170003, &handler), 0u);
        TestShaderDefineDefaults();
        g_messages.clear();
    }
    void TearDown() override
    {
        // The kit is shut down before its folder is removed, so nothing it does while terminating
        // can miss a file or leave one behind.
        LiSystemTerminate();
        std::filesystem::remove_all(m_dir);
    }
    // Creates a file in the test's folder, or replaces one of the same name, and returns its full
    // path. The stream is a temporary that closes at the end of its statement, so the text is
    // completely on disk before a caller hands the path to the kit. Binary mode keeps the bytes as
    // given.
    std::string Write(const std::string &name, const std::string &text)
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Matches part of a message, not the whole text, so short fragments such as a bracketed error
    // tag are enough. A fragment that also occurs in another message would match that one too.
    bool Said(const std::string &part) const
    {
        for (const std::string &m : g_messages)
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    }
    void SetWriteVersion(LtNat32 version)
    {
        LtData d{};
        // The object stream up to 0x0702FFFF, the archive after; 0 for
        // the automatic mode, which reads either.
        d.type = LtTypeEnum;
        // 0x07020300 lies below the limit and gives mode 2, the object stream. 0x07040300 lies
        // above it and gives mode 3, the archive. Version 0 gives mode 1.
        d.value.n32 = version == 0 ? 1 : version <= 0x0702FFFF ? 2 : 3;
        ASSERT_EQ(LiControlSet(0x950001, &d), 0u);
    }
    std::string m_dir;
};

// Every entry as text, in number order.
std::string Dump()
{
    // Two indexes compare equal when their dumps do, so a field left out here would go unchecked
    // by the round-trip test. Links are printed as entry numbers, which do not depend on where the
    // entries lie in memory.
    RlShaderIndexState *ix = RlShaderIndex();
    std::ostringstream out;
    out << ix->title << " " << std::hex << ix->version << " " << std::dec << ix->count << " " << ix->size
        << " " << ix->classRoot << " " << ix->enumRoot << "\n";
    // The walk starts at 1 because number 0 stands for no entry in the parent, child and sibling
    // links. Empty slots are skipped, so gaps between numbers leave no trace in the text.
    for (LtNat32 n = 1; n < ix->size; ++n)
        if (const RlShaderIndexEntry *e = ix->table[n])
            out << n << " " << e->name << " p" << e->parent << " c" << e->firstChild << " s" << e->nextSibling
                << " t" << e->type << " f" << e->flags << " " << e->code << " " << LtNat32(e->product) << " "
                << e->data.value.n32 << " " << e->link << "/" << e->group << "/" << LtNat32(e->level) << "/"
                << LtNat32(e->style) << "/" << LtNat32(e->order) << "\n";
    return out.str();
}

// A source line holds the entry's number, its parent's number, its name, its type and then
// options. The include with opt names a file that does not exist, the one with replace may
// redefine entry 42, and the define line leaves the choice of number to the compiler. Enum 43
// refers to definition 60 through its value.
const char kMain[] = "IDENT \"test index\"\n"
                     "# classes\n"
                     "1 0 colour CLASS value=1\n"
                     "2 0 reflectance CLASS value=2\n"
                     "20 1 plain SHADER classic\n"
                     "21 20 colour COLOUR group(300) level(3)\n"
                     "41 2 plastic SHADER\n"
                     "42 41 roughness FLOAT scale\n"
                     "43 41 finish ENUM value=60\n"
                     "60 0 finishes ENUM-DEF\n"
                     "61 60 dull ENUM-VAL value=0\n"
                     "62 60 gloss ENUM-VAL value=*\n"
                     "include opt missing.dat\n"
                     "include replace extra.dat\n"
                     "define 2 plastic SHADER anything\n";
const char kExtra[] = "42 41 roughness DOUBLE level(9)\n"
                      "44 41 \"specular colour\" COLOUR\n";

// Takes one index through source, memory, file and back. The dump made after compiling is the
// reference for both stored forms, so the second form is written from the index read back from the
// first and would also show a loss in that reading.
TEST_F(ShaderIndex, CompilesWritesAndReadsBackInBothForms)
{
    Write("extra.dat", kExtra);
    const std::string source = Write("main.dat", kMain);
    RlShaderIndexSetOptions(1);
    ASSERT_EQ(RlShaderIndexCompile(source.c_str()), 0u) << (g_messages.empty() ? "" : g_messages.back());
    EXPECT_TRUE(Said("Table entry has been replaced"));
    EXPECT_TRUE(Said("Created entry 3500 for \"plastic\""));
    EXPECT_FALSE(Said("missing.dat"));
    RlShaderIndexEntry *colour = RlShaderIndexEntryGet(21);
    ASSERT_NE(colour, nullptr);
    // 300 is 256 + 44, so 44 is what remains in the low 8 bits.
    EXPECT_EQ(colour->group, 44) << "group(300) keeps 8 bits";
    EXPECT_EQ(colour->level, 3);
    EXPECT_EQ(RlShaderIndexEntryGet(42)->type, 0x104u) << "the replacing entry";
    EXPECT_EQ(RlShaderIndexEntryGet(42)->level, 9);
    EXPECT_EQ(RlShaderIndexEntryGet(62)->type, kRlShidxNamedValue) << "value=*";
    EXPECT_EQ(RlShaderIndexEntryGet(43)->data.value.n32, 60u);
    // Slots are numbered from 0, so a table of 3500 slots ends at entry 3499. Entry 3500, made for
    // the define line, therefore needs one growth step more.
    EXPECT_EQ(RlShaderIndex()->size, 3500u + kRlShidxGrowth) << "grown for the defined entries";
    // Arguments in the order of the source after compiling.
    EXPECT_EQ(RlShaderIndexEntryGet(41)->firstChild, 42);
    EXPECT_EQ(RlShaderIndexEntryGet(42)->nextSibling, 43);
    const std::string compiled = Dump();
    // The name is derived from the source, main.dat giving main.lob. The caller owns the returned
    // string and releases it with LiGStringDestroy.
    char *name = RlShaderIndexGetFileName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), m_dir + "/main.lob");
    LiGStringDestroy(name);

    for (LtNat32 version : {0x07020300u, 0x07040300u}) {
        SCOPED_TRACE(version);
        SetWriteVersion(version);
        const std::string path = m_dir + "/copy.lob";
        FILE *out = std::fopen(path.c_str(), "wb");
        ASSERT_EQ(RlShaderIndexWriteFile(out), 0u);
        std::fclose(out);
        std::ifstream bytes(path, std::ios::binary);
        std::string head(5, 0);
        bytes.read(head.data(), 5);
        // Five bytes are read for either form, then cut to the length of the tag expected: four
        // for the object stream, five for the archive.
        EXPECT_EQ(head.substr(0, version < 0x07030000 ? 4 : 5), version < 0x07030000 ? "LiOb" : "LiRLA");
        // The index must be freed first, because RlShaderIndexReadFile refuses to read while one
        // is loaded, as the end of this loop shows. The dump that follows can then match only
        // through what the file held.
        RlShaderIndexFree();
        FILE *in = std::fopen(path.c_str(), "rb");
        ASSERT_EQ(RlShaderIndexReadFile(in), 0u);
        std::fclose(in);
        EXPECT_EQ(Dump(), compiled);
        // A second index is not read over the first.
        in = std::fopen(path.c_str(), "rb");
        EXPECT_EQ(RlShaderIndexReadFile(in), 0x20000012u);
        std::fclose(in);
        EXPECT_EQ(Dump(), compiled);
    }
}

// Options that do not suit their entry are reported as warnings, and the compile still answers 0.
// The source has no IDENT line, which is why the title falls back to "unknown".
TEST_F(ShaderIndex, EntryOptionsAndTheirWarnings)
{
    const std::string source = Write("o.dat", "1 0 colour CLASS value=1\n"
                                              "20 1 plain SHADER level(7) superlite\n"
                                              "600 20 colour COLOUR lite\n");
    RlShaderIndexSetOptions(1);
    ASSERT_EQ(RlShaderIndexCompile(source.c_str()), 0u);
    EXPECT_TRUE(Said("Warning: Reading shader table entry for 20: (Option: class not valid)"));
    EXPECT_TRUE(Said("Warning: Reading shader table entry for 600: (Option: product not valid)"));
    EXPECT_EQ(RlShaderIndexEntryGet(20)->product, 1);
    EXPECT_EQ(RlShaderIndex()->size, 1000u) << "entry 600 grows 500 slots to 1000";
    EXPECT_EQ(std::string(RlShaderIndex()->title), "unknown");
}

// The options are left alone here, where the other compiling tests set 1, and the warnings of the
// prototype check are expected. Differences in both directions are covered: "wood" has a prototype
// but no entry, while "ghost" and "gone" have entries but no counterpart. Marking an entry
// internal or obsolete silences its warning, as "spirit" and "was gone" show.
TEST_F(ShaderIndex, TheCheckAgainstThePrototypes)
{
    TestShaderDefine(0x50001, "wood", 0x07040000, {{"grain", LtTypeFloat, LtData{}}});
    const std::string ok = Write("c.dat", "1 0 colour CLASS value=1\n"
                                          "20 1 plain SHADER\n"
                                          "21 20 colour COLOUR\n"
                                          "22 20 gone FLOAT\n"
                                          "23 20 \"was gone\" FLOAT obsolete\n"
                                          "30 1 ghost SHADER\n"
                                          "31 1 spirit SHADER internal\n");
    ASSERT_EQ(RlShaderIndexCompile(ok.c_str()), 0u);
    EXPECT_TRUE(Said("Warning: Shader \"ghost\" is uninitialised"));
    EXPECT_FALSE(Said("\"spirit\""));
    // A shader without a prototype does not fail the compile. Its entry stays in the index, so its
    // number remains taken, and carries the disabled flag.
    EXPECT_EQ(RlShaderIndexEntryGet(30)->flags & kRlShidxDisabled, kRlShidxDisabled);
    EXPECT_TRUE(Said("Warning: Class \"colour\": Shader = \"wood\" -> Undefined"));
    EXPECT_TRUE(Said("Shader \"plain\": (22): Arg = \"gone\"\n   Obsolete argument"));
    EXPECT_FALSE(Said("was gone"));

    // Clearing here ties the errors below to the second compile. That source has a name of its own
    // as well, since a compiled c.lob already exists and would not be overwritten. A wrong
    // argument type is an error and not a warning, so the status is a failure.
    g_messages.clear();
    const std::string wrong =
        Write("w.dat", "1 0 colour CLASS value=1\n20 1 plain SHADER\n21 20 colour FLOAT\n");
    EXPECT_EQ(RlShaderIndexCompile(wrong.c_str()), 0x20000012u);
    EXPECT_TRUE(Said("Error: Shader \"plain\": (21): Arg = \"colour\"\n   Incorrect type"));
    EXPECT_TRUE(Said("(SHADER/ARGS MISMATCH)"));
}

// An index without entries is still a valid index: it keeps its title through both forms, with
// count and class root 0. A reader that took zero entries for a damaged file would fail here.
TEST_F(ShaderIndex, AnEmptyIndexAndTheFileNameControl)
{
    RlShaderIndexSetOptions(1);
    const std::string source = Write("e.dat", "IDENT empty\n");
    ASSERT_EQ(RlShaderIndexCompile(source.c_str()), 0u);
    for (LtNat32 version : {0x07020300u, 0x07040300u}) {
        SCOPED_TRACE(version);
        SetWriteVersion(version);
        const std::string path = m_dir + "/e" + std::to_string(version) + ".lob";
        FILE *out = std::fopen(path.c_str(), "wb");
        ASSERT_EQ(RlShaderIndexWriteFile(out), 0u);
        std::fclose(out);
        RlShaderIndexFree();
        FILE *in = std::fopen(path.c_str(), "rb");
        ASSERT_EQ(RlShaderIndexReadFile(in), 0u);
        std::fclose(in);
        EXPECT_EQ(std::string(RlShaderIndex()->title), "empty");
        EXPECT_EQ(RlShaderIndex()->count, 0u);
        EXPECT_EQ(RlShaderIndex()->classRoot, 0u);
    }
    // The control's answer is a new session string, freed by the caller.
    LtData name{};
    name.type = LtTypeString;
    name.value.str = "mine.lob";
    // The name is reset first, so the text read back below can have come only through the control.
    ASSERT_EQ(RlShaderIndexSetFileName(nullptr), 0u);
    ASSERT_EQ(LiControlSet(0x170010, &name), 0u);
    LtData read{};
    ASSERT_EQ(LiControlGet(0x170010, &read), 0u);
    EXPECT_STREQ(read.value.str, "mine.lob");
    RlSessionStringOps()->free(const_cast<char *>(read.value.str));
    ASSERT_EQ(RlShaderIndexSetFileName(""), 0u);
    EXPECT_EQ(RlShaderIndexGetFileName(), nullptr) << "an empty name restores the defaults";
}

// The ending .dat is replaced by .lob, while a name with another ending or none gets .lob added:
// a.dat gives a.lob, shaders.src gives shaders.src.lob and x gives x.lob. The compiles follow one
// another without a free between them, so compiling takes the place of a loaded index where
// RlShaderIndexReadFile refuses.
TEST_F(ShaderIndex, OutputNames)
{
    RlShaderIndexSetOptions(1);
    for (const char *name : {"a.dat", "shaders.src", "x"}) {
        SCOPED_TRACE(name);
        const std::string source = Write(name, "1 0 colour CLASS value=1\n");
        ASSERT_EQ(RlShaderIndexCompile(source.c_str()), 0u);
        const std::string expected = std::string(name) == "a.dat" ? m_dir + "/a.lob" : source + ".lob";
        EXPECT_TRUE(std::filesystem::exists(expected));
    }
    // A compiled file that exists is not overwritten; the index stays.
    const std::string source = m_dir + "/a.dat";
    g_messages.clear();
    EXPECT_EQ(RlShaderIndexCompile(source.c_str()), 0x20000012u);
    EXPECT_TRUE(Said("file may already exist"));
    // The one entry counted comes from "x", the last source compiled. The refused compile must
    // leave that index usable and not empty it.
    EXPECT_EQ(RlShaderIndex()->count, 1u);
}

// Each row is a source with one mistake and a fragment of the message it must draw. The status is
// tested for bit 2 alone, and no compiled file may be left behind, since a later load could
// otherwise pick up half an index.
TEST_F(ShaderIndex, SourceErrors)
{
    RlShaderIndexSetOptions(1);
    struct Case
    {
        // The row that includes self.dat depends on the file name used in the loop: the source
        // includes itself, and the compile has to end in an error instead of recursing without
        // end. The 65535 row asks for a table that cannot be grown that far, and the 5 9 row names
        // a parent that does not exist.
        const char *text, *message;
    } cases[] = {
        {"IDENT one two\n", "(TRAILING-GARBAGE)"},
        {"IDENT\n", "(IDENT)"},
        {"VERSION zz\n", "(VERSION)"},
        {"VERSION 7050300\n", "(VERSION-CHECK)"},
        {"VERSION 7040700\n", "(VERSION-CHECK)"},
        {"1 0 colour CLASS value=1\n1 0 again CLASS value=1\n", "(Duplicate table entry)"},
        {"1 0 colour CLASS\n", "(Missing value)"},
        {"1 0 colour WIDGET\n", "(ARG-TYPE/ALLOC)"},
        {"1 0 colour CLASS value=1 sparkle\n", "(sparkle)"},
        {"1 0 colour CLASS value=1\n2 1 s SHADER\n3 2 a FLOAT group(\n", "(GROUP)"},
        {"1 0 colour CLASS value=1\n2 1 s SHADER\n3 2 a FLOAT link(4\n", "(LINK())"},
        {"1 0 colour CLASS value\n", "(VALUE=)"},
        {"5 9 orphan FLOAT\n", "(ADD-TO-PARENT)"},
        {"5 0 orphan SHADER\n", "(ADD-ENTRY-TO-CLASSES)"},
        {"65535 0 big CLASS value=1\n", "(Table realloc failed)"},
        {"include nothere.dat\n", "Could not find include file"},
        {"include self.dat\n", "Compilation failed"},
        {"define 1 plain\n", "(ARG-TYPE)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string source = Write("self.dat", c.text);
        // A compiled file already present makes the compile fail for a reason of its own, and it
        // would also spoil the check below that none was written.
        std::filesystem::remove(m_dir + "/self.lob");
        g_messages.clear();
        EXPECT_EQ(RlShaderIndexCompile(source.c_str()) & 2, 2u);
        EXPECT_TRUE(Said(c.message));
        EXPECT_TRUE(Said("Compilation failed"));
        EXPECT_FALSE(std::filesystem::exists(m_dir + "/self.lob"));
    }
    // A line of 1,023 bytes and more arrives in parts: an error, no crash.
    const std::string source = Write("self.dat", "1 0 " + std::string(3000, 'x') + " CLASS value=1\n");
    EXPECT_EQ(RlShaderIndexCompile(source.c_str()) & 2, 2u);
}

// A stored version is changed in the live index, written, and loaded back under the name set for
// the index. Version 0 turns into 0x07040300 without a message, and 0x07050300 draws the message
// although the load still answers 0, so a caller cannot learn of the mismatch from the status.
// 0x07050700 loads silently.
TEST_F(ShaderIndex, LoadedVersionsAndDamagedFiles)
{
    RlShaderIndexSetOptions(1);
    const std::string source = Write("v.dat", "1 0 colour CLASS value=1\n2 1 plain SHADER\n");
    ASSERT_EQ(RlShaderIndexCompile(source.c_str()), 0u);
    struct Case
    {
        LtNat32 stored, loaded;
        bool message;
    } cases[] = {{0, 0x07040300, false},
                 {0x07040301, 0x07040301, false},
                 {0x07050300, 0x07050300, true},
                 {0x07050700, 0x07050700, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        RlShaderIndex()->version = c.stored;
        const std::string path = m_dir + "/v" + std::to_string(c.stored) + ".lob";
        FILE *out = std::fopen(path.c_str(), "wb");
        ASSERT_EQ(RlShaderIndexWriteFile(out), 0u);
        std::fclose(out);
        RlShaderIndexSetFileName(path.c_str());
        g_messages.clear();
        // RlShaderIndexLoad takes the place of the index in memory, so unlike the tests that use
        // RlShaderIndexReadFile no free is needed before it.
        ASSERT_EQ(RlShaderIndexLoad(0), 0u);
        EXPECT_EQ(RlShaderIndex()->version, c.loaded);
        EXPECT_EQ(Said("Incorrect shader data for this version"), c.message);
        EXPECT_TRUE(Said("Loading: \""));
    }
    // Truncated and damaged files fail and leave an empty index.
    std::ifstream in(m_dir + "/v0.lob", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cuts cover an empty file, one that ends inside the leading tag, one that ends among the
    // contents and one that lacks just its last byte. The last is the hardest to notice, as nearly
    // everything has been read by then. A failed load must also drop the index held before, so the
    // count is 0 in each case.
    for (size_t cut : {size_t(0), size_t(3), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        const std::string path = Write("cut.lob", bytes.substr(0, cut));
        RlShaderIndexSetFileName(path.c_str());
        g_messages.clear();
        EXPECT_EQ(RlShaderIndexLoad(0) & 2, 2u);
        EXPECT_TRUE(Said("Load of \""));
        EXPECT_EQ(RlShaderIndex()->count, 0u);
    }
    // No file and no compile flag: the search status.
    RlShaderIndexSetFileName((m_dir + "/none.lob").c_str());
    EXPECT_EQ(RlShaderIndexLoad(0) & 2, 2u);
}

// Checks that a file in the oldest layout still loads. The title "kept" and version 7030300 of the
// source are not stored in it, so the loaded index shows the defaults instead, while its one entry
// survives.
TEST_F(ShaderIndex, StoredVersionOneHasNoTitleNorVersion)
{
    RlShaderIndexSetOptions(1);
    const std::string source = Write("one.dat", "IDENT kept\nVERSION 7030300\n1 0 colour CLASS value=1\n");
    ASSERT_EQ(RlShaderIndexCompile(source.c_str()), 0u);
    SetWriteVersion(0x07020300);
    ASSERT_EQ(LiObjectSetVersion(0x170003, 1), 0u);
    const std::string path = m_dir + "/one.lob";
    FILE *out = std::fopen(path.c_str(), "wb");
    ASSERT_EQ(RlShaderIndexWriteFile(out), 0u);
    std::fclose(out);
    // The current layout number is put back before loading, so the reader has to go by the version
    // recorded in the file and not by the one set for writing.
    ASSERT_EQ(LiObjectSetVersion(0x170003, 3), 0u);
    SetWriteVersion(0);
    RlShaderIndexSetFileName(path.c_str());
    ASSERT_EQ(RlShaderIndexLoad(0), 0u);
    EXPECT_EQ(std::string(RlShaderIndex()->title), "unknown");
    EXPECT_EQ(RlShaderIndex()->version, 0x07040300u) << "version 0 becomes the kit's";
    EXPECT_EQ(RlShaderIndex()->count, 1u);
}

// The number is falsified in the live entry, written out, and corrected before the index is freed,
// so the wrong value exists only in the file. Used as a slot without a check, 900 would write past
// a table of 500 slots, which is why the reader has to compare it with the size first.
TEST_F(ShaderIndex, ObjectStreamEntryBeyondTheTableIsRefused)
{
    RlShaderIndexSetOptions(1);
    const std::string source = Write("b.dat", "1 0 colour CLASS value=1\n");
    ASSERT_EQ(RlShaderIndexCompile(source.c_str()), 0u);
    SetWriteVersion(0x07020300);
    // Entry 1 stored with number 900 in a table of 500 slots.
    RlShaderIndexEntryGet(1)->number = 900;
    const std::string path = m_dir + "/b2.lob";
    FILE *out = std::fopen(path.c_str(), "wb");
    ASSERT_EQ(RlShaderIndexWriteFile(out), 0u);
    std::fclose(out);
    RlShaderIndexEntryGet(1)->number = 1;
    RlShaderIndexFree();
    FILE *in = std::fopen(path.c_str(), "rb");
    // The refusal (0x20000012) comes through the object stream, whose
    // reader keeps bit 0x20000000 for objects it skipped.
    EXPECT_EQ(RlShaderIndexReadFile(in), 0x12u);
    std::fclose(in);
    EXPECT_EQ(RlShaderIndex()->count, 0u);
}

// Sibling lists end at link 0. With entries 2 and 3 made to point at each other, a walk would go
// 2, 3, 2, 3 without end, so the ring has to be found while reading, before the index is put to
// use. The refused index leaves neither a count nor a table behind.
TEST_F(ShaderIndex, LinksThatRunInARingAreRefused)
{
    RlShaderIndexSetOptions(1);
    const std::string source =
        Write("r.dat", "1 0 colour CLASS value=1\n2 1 plain SHADER\n3 1 wood SHADER\n");
    ASSERT_EQ(RlShaderIndexCompile(source.c_str()), 0u);
    // The last shader leads back to the first.
    RlShaderIndexEntry *first = RlShaderIndexEntryGet(RlShaderIndexEntryGet(1)->firstChild);
    RlShaderIndexEntry *second = RlShaderIndexEntryGet(first->nextSibling);
    ASSERT_NE(second, nullptr);
    second->nextSibling = first->number;
    std::vector<std::string> files;
    // Both files are written before either is read, because the reads below free the index that
    // holds the ring. The automatic mode set afterwards lets one loop read both forms.
    for (LtNat32 version : {0x07020300u, 0x07040300u}) {
        SetWriteVersion(version);
        files.push_back(m_dir + "/ring" + std::to_string(version) + ".lob");
        FILE *out = std::fopen(files.back().c_str(), "wb");
        ASSERT_EQ(RlShaderIndexWriteFile(out), 0u);
        std::fclose(out);
    }
    SetWriteVersion(0);
    for (const std::string &path : files) {
        SCOPED_TRACE(path);
        RlShaderIndexFree();
        FILE *in = std::fopen(path.c_str(), "rb");
        EXPECT_EQ(RlShaderIndexReadFile(in), 0x20000012u);
        std::fclose(in);
        EXPECT_EQ(RlShaderIndex()->count, 0u);
        EXPECT_EQ(RlShaderIndex()->table, nullptr);
    }
}

// The tests below rely on several features of this source: entry 30 names a shader the session
// does not have, 22 and 23 are a file name and the image that belongs to it, 42 carries the scale
// mark while 43 does not, and class 1 shares the name "colour" with enum definition 60. Changing a
// number means changing the expectations too.
const char kOperations[] = "1 0 colour CLASS value=1\n"
                           "2 0 reflectance CLASS value=2\n"
                           "20 1 plain SHADER\n"
                           "21 20 colour COLOUR\n"
                           "30 1 missing SHADER\n"
                           "22 20 \"file name\" FILENAME\n"
                           "23 20 image POINTER\n"
                           "28 2 matte SHADER\n"
                           "41 2 plastic SHADER\n"
                           "42 41 roughness FLOAT scale\n"
                           "43 41 \"diffuse factor\" FLOAT\n"
                           "60 0 colour ENUM-DEF\n"
                           "61 60 dull ENUM-VAL value=0\n";

// Adds a compiled index to the running kit, so the tests start with entries to look up. The base
// SetUp must run first, as it provides the folder and the modules the compile uses.
class ShaderIndexOperations : public ShaderIndex
{
protected:
    void SetUp() override
    {
        ShaderIndex::SetUp();
        const std::string source = Write("ops.dat", kOperations);
        RlShaderIndexSetOptions(1);
        ASSERT_EQ(RlShaderIndexCompile(source.c_str()), 0u);
    }
};

// The first listing makes shaders in order to find out which entries work, and records the result
// in the entries' flags: 30 ends up with both low bits set. The second listing reads those flags,
// so the count of shaders made stays the same. A class the index does not hold gives an empty list
// with status 0, whereas class 0 is an error.
TEST_F(ShaderIndexOperations, ListingAClassChecksItsShadersOnce)
{
    LtNat32 flags = 0, count = 0;
    const uint16_t *list = nullptr;
    const int made = TestShadersMade();
    ASSERT_EQ(LiShaderClassGetIndices(0x50001, 0, &flags, &count, &list), 0u);
    ASSERT_EQ(count, 1u) << "the shader the session lacks is left out";
    EXPECT_EQ(list[0], 20);
    EXPECT_GT(TestShadersMade(), made);
    EXPECT_EQ(RlShaderIndexEntryGet(30)->flags & 0x3, 0x3u);
    const int after = TestShadersMade();
    ASSERT_EQ(LiShaderClassGetIndices(0x50001, 0, &flags, &count, &list), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(TestShadersMade(), after) << "the second listing makes no shader";
    EXPECT_EQ(LiShaderClassGetIndices(0, 0, &flags, &count, &list), 0x20000012u);
    EXPECT_EQ(LiShaderClassGetIndices(0x50007, 0, &flags, &count, &list), 0u);
    EXPECT_EQ(count, 0u);
}

// Index numbers cover classes, shaders, arguments and enums alike, so the functions that expect a
// shader must look at the type of the entry: 41 works, while 42, an argument, gives null. Number 0
// gives null or an error throughout this test.
TEST_F(ShaderIndexOperations, ShadersByIndexAndBack)
{
    LtShader plastic = LiShaderCreateByIndex(0, 41);
    ASSERT_NE(plastic, nullptr);
    EXPECT_EQ(LiShaderGetIndex(plastic), 41u);
    EXPECT_EQ(LiShaderCreateByIndex(0, 42), nullptr) << "an argument is no shader";
    EXPECT_EQ(LiShaderCreateByIndex(0, 0), nullptr);
    LtNat32 cls = 0, flags = 0, count = 0;
    const uint16_t *arguments = nullptr;
    ASSERT_EQ(LiShaderEnquireByIndex(41, &cls, &flags, &count, &arguments), 0u);
    EXPECT_EQ(cls, 0x50002u);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(arguments[0], 42);
    EXPECT_EQ(LiShaderEnquireByIndex(0, &cls, &flags, &count, &arguments), 0x20000012u);
    // The stored name is "diffuse factor"; the string for display has each word capitalised.
    EXPECT_STREQ(LiShaderIndexGetString(43), "Diffuse Factor");
    EXPECT_EQ(LiShaderIndexGetString(0), nullptr);

    LtData value{};
    value.type = LtTypeFloat;
    value.value.d = 0.5;
    // 0x8000000 reports that nothing changed and is not a failure. The next call, with 0.25, does
    // change the value and answers 0.
    EXPECT_EQ(LiShaderSetArgByIndex(plastic, 43, &value), 0x8000000u) << "already the value";
    value.value.d = 0.25;
    EXPECT_EQ(LiShaderSetArgByIndex(plastic, 43, &value), 0u);
    EXPECT_EQ(LiShaderSetArgByIndex(plastic, 21, &value), 0x20000012u) << "another shader's argument";

    // Unit factor 1000: a scaled argument reads divided, with flag 0x008 as stored.
    LtEntity session = LiEntityCreateSession("units", nullptr);
    ASSERT_NE(session, nullptr);
    // The session has to be current for its unit factor to take part in the calls by index below.
    ASSERT_EQ(LiSessionSet(session), 0u);
    RlSessionRecordOf(session)->unitFactor = 1000;
    value.value.d = 0.02;
    // Setting by index multiplies a scaled argument: 0.02 times the factor 1000 is stored as 20.
    // Reading by name shows the stored 20, and reading by index divides it back to 0.02, so a
    // value set and read through the index is unchanged.
    ASSERT_EQ(LiShaderSetArgByIndex(plastic, 42, &value), 0u);
    LtData stored{};
    ASSERT_EQ(LiShaderGetArg(plastic, "roughness", &stored), 0u);
    EXPECT_DOUBLE_EQ(stored.value.d, 20.0);
    LtData read{};
    ASSERT_EQ(LiShaderQueryArgByIndex(plastic, 42, 0x170002, &read), 0u);
    EXPECT_DOUBLE_EQ(read.value.d, 0.02);
    ASSERT_EQ(RlShaderQueryArgByIndex(plastic, 42, 0x170002, 0x008, &read), 0u);
    EXPECT_DOUBLE_EQ(read.value.d, 20.0);
    ASSERT_EQ(LiShaderQueryArgByIndex(plastic, 43, 0x170002, &read), 0u);
    EXPECT_DOUBLE_EQ(read.value.d, 0.25) << "an unmarked argument is not scaled";
    LiShaderDestroy(plastic);
    LiEntityDestroy(session);
}

// Replacement works within one class: 41 and 28 both belong to class 2, while 20 belongs to class
// 1 and is refused. Roughness survives although entry 28 lists no arguments in the index, so
// carrying a value over does not depend on the index's argument lists.
TEST_F(ShaderIndexOperations, ReplacingCarriesTheClassArgumentsAndPartnersPair)
{
    LtShader shader = LiShaderCreateByIndex(0, 41);
    LtData value{};
    value.type = LtTypeFloat;
    value.value.d = 0.3;
    ASSERT_EQ(LiShaderSetArg(shader, "roughness", &value), 0u);
    ASSERT_EQ(RlShaderReplaceByIndex(shader, 28, 1), 0u);
    EXPECT_EQ(LiShaderGetIndex(shader), 28u);
    LtData carried{};
    ASSERT_EQ(LiShaderGetArg(shader, "roughness", &carried), 0u);
    EXPECT_DOUBLE_EQ(carried.value.d, 0.3) << "a reflectance argument survives";
    EXPECT_EQ(RlShaderReplaceByIndex(shader, 20, 1), 0x20000012u) << "another class";
    EXPECT_EQ(RlShaderReplaceByIndex(shader, 43, 0), 0x20000012u) << "not a shader entry";
    LiShaderDestroy(shader);

    LtShader plain = LiShaderCreateByIndex(0, 20);
    LtData partner{};
    // Partners are found in both directions, 22 giving 23 and 23 giving 22. An argument without a
    // partner gives 0, which is no entry's number.
    EXPECT_EQ(RlShaderArgFindPartnerIndex(plain, 22, &partner), 23u);
    EXPECT_EQ(RlShaderArgFindPartnerIndex(plain, 23, &partner), 22u);
    EXPECT_EQ(RlShaderArgFindPartnerIndex(plain, 21, &partner), 0u);
    LiShaderDestroy(plain);
}

// Looks up a class, then a shader in it, then an argument, each by name. An empty third name
// counts as none given. "colour" is both a class and an enum definition, and "dull" is found as 61
// only because the search goes on to the enum when the class has no such shader.
TEST_F(ShaderIndexOperations, NamesToNumbers)
{
    struct Case
    {
        const char *a, *b, *c;
        LtNat32 expected;
    } cases[] = {
        {"reflectance", nullptr, nullptr, 2},
        {"reflectance", "plastic", nullptr, 41},
        {"reflectance", "plastic", "roughness", 42},
        {"reflectance", "plastic", "", 41},
        {"reflectance", "glass", nullptr, 0},
        {"colour", "dull", nullptr, 61},
        {"colour", "gloss", nullptr, 0},
        {"nothing", nullptr, nullptr, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LiShaderStringGetIndex(c.a, c.b, c.c), c.expected) << c.a << " " << (c.b ? c.b : "-");
    EXPECT_EQ(LiShaderStringGetIndex(nullptr, "plastic", nullptr), 0u);
}

// Shaders with file names whose files are found through the session's
// search lists, and lengths in the session's units with their ranges.
const char kFiles[] = "7 0 background CLASS value=7\n"
                      "8 0 light CLASS value=8\n"
                      "50 7 picture SHADER\n"
                      "51 50 \"file name\" FILENAME\n"
                      "52 50 image POINTER\n"
                      "53 50 size FLOAT scale\n"
                      "54 50 width FLOAT\n"
                      "587 8 goniometric SHADER\n"
                      "588 587 \"file name\" FILENAME\n"
                      "589 587 data POINTER\n";
// These repeat entry numbers from the source text above and must be changed together with it. Size
// is marked scale in the index, while width is marked only in the prototype made in SetUp, which
// lets the unit tests tell the two marks apart.
constexpr LtNat32 kPictureName = 51, kPictureSize = 53, kPictureWidth = 54, kLampName = 588;

// Sets up one shader that uses images and one that uses photometric files, with a search folder
// for each kind. A name found through the wrong list, or not looked for at all, therefore shows in
// the stored path.
class ShaderIndexFilesAndUnits : public ShaderIndex
{
protected:
    void SetUp() override
    {
        ShaderIndex::SetUp();
        LtData nothing{};
        nothing.type = LtTypeGenericPtr;
        LtData empty{};
        empty.type = LtTypeString;
        empty.value.str = "";
        LtData one{};
        one.type = LtTypeFloat;
        one.value.d = 1;
        // "width" carries the database's own unit mark (0x80).
        TestShaderDefine(0x50007, "picture", 0x05060300,
                         {{"file name", LtTypeString, empty},
                          {"image", LtTypeGenericPtr, nothing},
                          {"size", LtTypeFloat, one},
                          {"width", LtTypeFloat, one, 0x81}});
        RlShaderIndexSetOptions(1);
        ASSERT_EQ(RlShaderIndexCompile(Write("files.dat", kFiles).c_str()), 0u);
        // Images in one folder, photometric files in another; a file
        // beside the images' folder for names that climb out of it.
        std::filesystem::create_directory(m_dir + "/textures");
        std::filesystem::create_directory(m_dir + "/ies");
        Write("textures/wood.png", "png");
        Write("ies/lamp.ies", "ies");
        Write("outside.png", "png");
        // List 2 gets the image folder and list 3 the photometric one. The folder textures is
        // created before it is added, and outside.png lies in neither, so a plain search for that
        // name would not find it.
        ASSERT_EQ(RlSessionAddSearchPath(2, (m_dir + "/textures").c_str(), 1, nullptr), 0u);
        ASSERT_EQ(RlSessionAddSearchPath(3, (m_dir + "/ies").c_str(), 1, nullptr), 0u);
        m_picture = LiShaderCreateByIndex(0, 50);
        m_lamp = LiShaderCreateByIndex(0, 587);
        ASSERT_NE(m_picture, nullptr);
        ASSERT_NE(m_lamp, nullptr);
        // Both variables are globals that outlive a test, so a count or a chosen path left by an
        // earlier one would change how the next file request is answered and counted.
        g_asked = 0;
        g_chosen.clear();
    }
    void TearDown() override
    {
        LiShaderDestroy(m_picture);
        LiShaderDestroy(m_lamp);
        // The ranges go with their parameters while the kit's constraint
        // types are still there.
        ShaderIndex::TearDown();
    }
    // The value borrows the text, so the string passed in must outlive its use. A null pointer is
    // allowed and gives a string value that names nothing, which the tests use to have the
    // application asked.
    static LtData Text(const char *text)
    {
        LtData d{};
        d.type = LtTypeString;
        d.value.str = text;
        return d;
    }
    static std::string Stored(LtShader shader)
    {
        LtData d{};
        if (LiShaderGetArg(shader, "file name", &d) != 0 || d.type != LtTypeString || !d.value.str)
            return "<none>";
        return d.value.str;
    }
    LtShader m_picture = nullptr, m_lamp = nullptr;
};

// Setting a file name by index stores the path the search found, not the text that was given. A
// name that is not found is still stored and the set still succeeds; the difference shows in the
// application having been asked once.
TEST_F(ShaderIndexFilesAndUnits, SettingAFileNameStoresWhereTheSearchFoundIt)
{
    const std::string wood = m_dir + "/textures/wood.png";
    struct Case
    {
        const char *what;
        LtNat32 utilityFlags;
        std::string given;
        LtStatus status;
        std::string stored;
        int asked;
    } cases[] = {
        {"found through the image list", 0, "wood.png", 0, wood, 0},
        {"kept as the caller wrote it", 0x40000004, "wood.png", 0, "wood.png", 0},
        {"a path that exists is taken as given", 0, wood, 0, wood, 0},
        {"not found: the application is asked, the name kept", 0, "missing.png", 0, "missing.png", 1},
        {"locating off: no search", 0x80000001u, "wood.png", 0, "wood.png", 0},
        // Names that climb out of a folder or name another one are
        // searched as the session searches every file.
        {"a name with \"..\" is joined to the list's folder", 0, "../outside.png", 0,
         m_dir + "/textures/../outside.png", 0},
        {"an absolute path elsewhere is found by its file name", 0, "/nowhere/at/all/wood.png", 0, wood, 0},
        {"an empty name is stored without a search", 0, "", 0, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Flags 3 are set again before each row, so a row that switches locating off or keeps
        // names as written does not affect the next one.
        ASSERT_EQ(RlSessionSetFlags(3), 0u);
        if (c.utilityFlags) {
            ASSERT_EQ(RlSessionSetFlags(c.utilityFlags), 0u);
        }
        LtData reset = Text("before");
        // A neutral name is stored first, without the index and so without a search, so that each
        // set below is a real change. Otherwise a row whose result equals the one before it would
        // answer 0x8000000 instead of 0.
        ASSERT_EQ(LiShaderSetArg(m_picture, "file name", &reset), 0u);
        g_asked = 0;
        const LtData value = Text(c.given.c_str());
        EXPECT_EQ(LiShaderSetArgByIndex(m_picture, kPictureName, &value), c.status);
        EXPECT_EQ(Stored(m_picture), c.stored);
        EXPECT_EQ(g_asked, c.asked);
        EXPECT_EQ(RlSessionFileHooksDepth(), 0u) << "the hooks are pushed only for the search";
    }
    ASSERT_EQ(RlSessionSetFlags(3), 0u);
    // The name found again changes nothing.
    const LtData name = Text("wood.png");
    ASSERT_EQ(LiShaderSetArgByIndex(m_picture, kPictureName, &name), 0u);
    // The stored text is the full path and the given one is "wood.png", yet the answer is "no
    // change". The comparison must therefore be made with the located path, after the search.
    EXPECT_EQ(LiShaderSetArgByIndex(m_picture, kPictureName, &name), 0x8000000u);
}

TEST_F(ShaderIndexFilesAndUnits, AFileNameGivenAsNothingIsChosenByTheApplication)
{
    const LtData none = Text(nullptr);
    // Nobody chooses: the argument is emptied and the set refused.
    EXPECT_EQ(LiShaderSetArgByIndex(m_picture, kPictureName, &none), 0x20000012u);
    EXPECT_EQ(Stored(m_picture), "");
    EXPECT_EQ(g_asked, 1);
    // The application names a file: it is stored with its full path.
    g_chosen = m_dir + "/outside.png";
    // The chosen file lies outside the search folders, so its full path can have come only from
    // the application's answer. The count rises from 1 to 2, since a null name asks again each
    // time.
    EXPECT_EQ(LiShaderSetArgByIndex(m_picture, kPictureName, &none), 0u);
    EXPECT_EQ(Stored(m_picture), g_chosen);
    EXPECT_EQ(g_asked, 2);
}

// Reading can alter the shader: when a name is located, the path found is also written back to the
// argument. This happens with flag 0x010 and while the partner, image or data, holds nothing, as a
// loaded picture makes the file unnecessary.
TEST_F(ShaderIndexFilesAndUnits, ReadingAFileNameLocatesItOnlyWhenAsked)
{
    const std::string wood = m_dir + "/textures/wood.png", lamp = m_dir + "/ies/lamp.ies";
    LtData image{};
    image.type = LtTypeGenericPtr;
    // The cases need just a partner that is not null, so the value's own address serves. The test
    // does not read through it.
    image.value.ptr = &image;
    struct Case
    {
        const char *what;
        LtShader shader;
        LtNat32 index;
        const char *name;
        const LtData *held;
        const char *heldName;
        LtNat32 flags;
        std::string read;
    } cases[] = {
        {"without 0x010 the name as stored", m_picture, kPictureName, "wood.png", nullptr, nullptr, 0,
         "wood.png"},
        {"with 0x010 found through the image list", m_picture, kPictureName, "wood.png", nullptr, nullptr,
         0x010, wood},
        {"an image already there: no search", m_picture, kPictureName, "wood.png", &image, "image", 0x010,
         "wood.png"},
        {"UTF-8 as stored, located the same", m_picture, kPictureName, "wood.png", nullptr, nullptr, 0x014,
         wood},
        // The goniometric light's files are photometric ones, which the
        // image list does not hold.
        {"goniometric through the photometric list", m_lamp, kLampName, "lamp.ies", nullptr, nullptr, 0x010,
         lamp},
        {"goniometric with its data: no search", m_lamp, kLampName, "lamp.ies", &image, "data", 0x010,
         "lamp.ies"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtData name = Text(c.name), nothing{};
        nothing.type = LtTypeGenericPtr;
        ASSERT_EQ(LiShaderSetArg(c.shader, "file name", &name), 0u);
        // The partner is set in every row, to null where the row holds nothing, because an image
        // left from an earlier row would suppress the search in the next one.
        ASSERT_EQ(LiShaderSetArg(c.shader, c.shader == m_lamp ? "data" : "image", c.held ? c.held : &nothing),
                  0u);
        LtData read{};
        ASSERT_EQ(RlShaderQueryArgByIndex(c.shader, c.index, 0x170002, c.flags, &read), 0u);
        ASSERT_EQ(read.type, LtTypeString);
        EXPECT_EQ(std::string(read.value.str), c.read);
        EXPECT_EQ(Stored(c.shader), c.read) << "a located name is stored as found";
    }
    // Locating switched off in the session: the name as stored.
    ASSERT_EQ(RlSessionSetFlags(0x80000001u), 0u);
    LtData name = Text("wood.png"), nothing{};
    nothing.type = LtTypeGenericPtr;
    ASSERT_EQ(LiShaderSetArg(m_picture, "file name", &name), 0u);
    ASSERT_EQ(LiShaderSetArg(m_picture, "image", &nothing), 0u);
    LtData read{};
    ASSERT_EQ(RlShaderQueryArgByIndex(m_picture, kPictureName, 0x170002, 0x010, &read), 0u);
    EXPECT_STREQ(read.value.str, "wood.png");
    ASSERT_EQ(RlSessionSetFlags(3), 0u);
    // The search itself: an empty name does nothing, a name nowhere fails.
    LtData empty = Text("");
    EXPECT_EQ(RlShaderArgLocateFile(m_picture, "file name", &empty, 4, 0), 0u);
    LtData nowhere = Text("nowhere.png");
    // Asked directly, the search reports a name it cannot find as a failure, unlike setting the
    // argument, which keeps such a name and answers 0.
    EXPECT_EQ(RlShaderArgLocateFile(m_picture, "file name", &nowhere, 3, 0), 0x20000012u);
    EXPECT_EQ(RlShaderArgLocateFile(m_picture, "file name", &nowhere, 5, 0), 0x20000012u) << "no such mode";
}

// A range constraint of one component: bounds {lower, upper} with their
// presence flags, attached to a parameter as its first (4) or second (3).
void AttachRange(LtShader shader, const char *name, LtNat32 slot, double lower, double upper, bool hasLower,
                 bool hasUpper)
{
    // The range is attached to a parameter of the shader's prototype and not to the shader itself,
    // so it belongs to the prototype from which other shaders may be made as well.
    RlParameter *p = LiShaderArgFindFromName(LiShaderGetShaderPrototype(shader), name);
    ASSERT_NE(p, nullptr);
    RlParamConstraint *range = LiParamConstraintCreate(LtTypeFloat, 1);
    ASSERT_NE(range, nullptr);
    // Both arrays come from the kit's allocator and are not freed here, nor is the constraint.
    // Memory from new or from the stack would not suit data that is handed on to the kit.
    auto *bounds = static_cast<double *>(LiAllocate(2 * sizeof(double)));
    auto *present = static_cast<LtBoolean *>(LiAllocate(2 * sizeof(LtBoolean)));
    // Lower bound and flag go in slot 0, upper in slot 1. A bound whose flag is false still has a
    // number in its slot, which a reader must not treat as a limit.
    bounds[0] = lower, bounds[1] = upper;
    present[0] = hasLower, present[1] = hasUpper;
    LtData count{}, b{}, f{};
    count.type = LtTypeNat32;
    count.value.n32 = 1;
    b.type = LtTypeGenericPtr;
    b.value.ptr = bounds;
    f.type = 17;
    f.value.ptr = present;
    // The list is read in order, count, bounds, then flags, and ends at the null pointer.
    const LtData *arguments[] = {&count, &b, &f, nullptr};
    ASSERT_EQ(LiParamConstraintModify(range, arguments), 0u);
    LtData held{};
    held.type = LtTypeGenericPtr;
    held.value.ptr = range;
    ASSERT_EQ(LiParameterOverride(p, slot, &held), 0u);
}

// Bounds follow the same rule as values: those of a scaled argument are divided by the session's
// factor, so 0.001 and 50 with factor 1000 read as 0.000001 and 0.05. In the second range,
// 0.000001 is too small to be divided and 5 is marked absent, so both come back unchanged.
TEST_F(ShaderIndexFilesAndUnits, RangesOfScaledArgumentsAreInTheSessionsUnits)
{
    AttachRange(m_picture, "size", 4, 0.001, 50, true, true);
    AttachRange(m_picture, "size", 3, 0.000001, 5, true, false);
    AttachRange(m_picture, "width", 4, 2, 8, true, true);
    LtEntity session = LiEntityCreateSession("units", nullptr);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(LiSessionSet(session), 0u);
    RlSessionRecord *record = RlSessionRecordOf(session);
    // Query 0x9B0005 reads the range attached in slot 4, and 0x9B000A the one in slot 3. With flag
    // 0x100 the prototype's mark decides and the alternate factor applies: width 2 to 8 with
    // factor 4 reads as 0.5 to 2, while size, which lacks that mark, stays as stored.
    struct Case
    {
        const char *what;
        double factor, alternate;
        LtNat32 index, query, flags;
        double lower, upper;
    } cases[] = {
        {"factor 1000 divides both bounds", 1000, 1, kPictureSize, 0x9B0005, 0, 0.000001, 0.05},
        {"a tiny bound and an absent one stay", 1000, 1, kPictureSize, 0x9B000A, 0, 0.000001, 5},
        {"flag 0x008: as stored", 1000, 1, kPictureSize, 0x9B0005, 0x008, 0.001, 50},
        {"factor 1: as stored", 1, 1, kPictureSize, 0x9B0005, 0, 0.001, 50},
        {"an argument not marked in the index: as stored", 1000, 1, kPictureWidth, 0x9B0005, 0, 2, 8},
        {"flag 0x100: the database's mark and the alternate factor", 1000, 4, kPictureWidth, 0x9B0005, 0x100,
         0.5, 2},
        {"flag 0x100 on an argument the database does not mark", 1000, 4, kPictureSize, 0x9B0005, 0x100,
         0.001, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The factors are written straight into the record of the current session, so they are
        // looked up at each query and not kept with the range.
        record->unitFactor = c.factor;
        record->alternateUnitFactor = c.alternate;
        LtData out{};
        ASSERT_EQ(RlShaderQueryArgByIndex(m_picture, c.index, c.query, c.flags, &out), 0u);
        ASSERT_EQ(out.type, LtTypeGenericPtr);
        const auto *bounds = static_cast<const double *>(out.value.ptr);
        ASSERT_NE(bounds, nullptr);
        EXPECT_DOUBLE_EQ(bounds[0], c.lower);
        EXPECT_DOUBLE_EQ(bounds[1], c.upper);
    }
    // A light's argument is never scaled: the database's answer.
    record->unitFactor = 1000;
    LtShader lamp = m_lamp;
    LtData out{};
    EXPECT_EQ(RlShaderQueryArgByIndex(lamp, kLampName, 0x9B0005, 0, &out), 0u);
    EXPECT_EQ(out.value.ptr, nullptr);
    // The database's unit mark shows in the argument's flags.
    LtData flags{};
    ASSERT_EQ(RlShaderQueryArgByIndex(m_picture, kPictureWidth, 0x17000A, 0, &flags), 0u);
    EXPECT_EQ(flags.value.n32 & 0x10000, 0x10000u);
    ASSERT_EQ(RlShaderQueryArgByIndex(m_picture, kPictureSize, 0x17000A, 0, &flags), 0u);
    // Size shows the reverse of width: the bit 0x8 is present and the prototype's bit 0x10000 is
    // not. Masking both together checks the presence of one and the absence of the other in a
    // single comparison.
    EXPECT_EQ(flags.value.n32 & 0x10008, 0x8u);
    // The session is taken out of use before it is destroyed, so no destroyed session remains the
    // current one.
    LiSessionSet(nullptr);
    LiEntityDestroy(session);
}

// Loads the index file that lies beside the built library, not one compiled by the test. Callers
// name shaders and arguments by number, so the numbers listed must keep their entries when the
// shipped file is made anew.
TEST_F(ShaderIndex, TheShippedIndexLoads)
{
    std::string library = ZURTKIT_LIBRARY;
    const std::string path = library.substr(0, library.find_last_of('/')) + "/shaders.lob";
    RlShaderIndexSetFileName(path.c_str());
    ASSERT_EQ(RlShaderIndexLoad(0), 0u);
    for (LtNat32 n : {1u,    2u,    3u,    4u,    5u,    6u,    7u,    8u,   25u,  587u, 989u, 1209u,
                      1210u, 1217u, 1224u, 1465u, 1514u, 1529u, 107u,  573u, 615u, 920u, 925u, 928u,
                      1530u, 1531u, 1532u, 1546u, 1563u, 1565u, 1589u, 71u,  980u, 1012u})
        EXPECT_NE(RlShaderIndexEntryGet(n), nullptr) << n;
    // Class codes are 0x50000 plus the class's number, so entry 1 has 0x50001 and entry 8 has
    // 0x50008. The shader tests above pass these codes when they define prototypes or list a
    // class.
    for (LtNat32 c = 1; c <= 8; ++c)
        EXPECT_EQ(RlShaderIndexEntryGet(c)->code, 0x50000 + c);
    EXPECT_EQ(std::string(RlShaderIndexEntryGet(989)->name), "sun");
    EXPECT_EQ(std::string(RlShaderIndexEntryGet(587)->name), "goniometric");
}

} // namespace
