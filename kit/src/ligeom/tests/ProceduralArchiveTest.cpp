// Procedural primitives in the tagged archive: the "ProcClass" record
// carries the class's name and what the class writes, and reading finds
// the class by that name and lets it make the primitive's data; a name that
// finds no class reads as no class. With archive-write flags 6 a top-level
// mesh is written as a proxy whose "ProcClass" record holds the mesh's own
// "Prim" record: read from a source that keeps bookmarks the mesh is read
// on the proxy's first expansion only, from others at once. Damaged class
// records fail the primitive with 2.
#include "../../lisystem/tests/KitTestFixture.h"
#include "PrimitiveModelFixture.h"
#include "LcArchiveValue.h"
#include "LcDataSource.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "TkXmlTextParser.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "lixform.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

LcDataSource *RlArchiveMemorySourceCreate(int text);
LtNat32 RlArchiveMemorySourceGetData(class LcDataSourceMemory *source, const void **data);
LcDataSource *RlArchiveDataSourceRelease(LcDataSource *source);
LtStatus RlArchiveWriteValue(LcDataSource *source, const RlArchiveValue *value);
LtStatus RlArchiveReadValue(LcDataSource *source, RlArchiveValue *out);
LtStatus RlArchiveValueFree(RlArchiveValue *record);

namespace
{

constexpr LtNat32 kPrimTag = 0x20001;

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// What the test class's archive callbacks saw and made.
struct Calls
{
    int writes = 0, creates = 0;
    std::vector<void *> written, released;
    // The codes of the items offered to code 10 (-1: none offered).
    std::vector<int32_t> items;
};
Calls g_calls;
int g_readData = 0;

LtStatus SolidRelease(LtPrimitive, void *data)
{
    g_calls.released.push_back(data);
    return 0;
}
LtStatus SolidCreate(LcElementFrame *, LtPrimitive, void **data)
{
    ++g_calls.creates;
    *data = &g_readData;
    return 0;
}
LtStatus SolidItem(LtPrimitive, void **, RlArchiveValue *item)
{
    g_calls.items.push_back(item ? item->code : -1);
    return 2;
}
LtStatus SolidWrite(LtPrimitive, void *data, LcWriter *, void *)
{
    ++g_calls.writes;
    g_calls.written.push_back(data);
    return 0;
}

enum class Form
{
    Bookmarks, // binary in memory, which keeps bookmarks
    File,      // binary in a file, which does not
    Text,
};
const char *Name(Form f)
{
    return f == Form::Bookmarks ? "memory" : f == Form::File ? "file" : "text";
}

class ProceduralArchive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls = Calls{};
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry : {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
                                  LiEntryTransforms, LiEntryGeometry})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(TkXmlParserInstall(), 0u);
        Recorded().clear();
        solid_ = LiProceduralClassCreate();
        ASSERT_NE(solid_, nullptr);
        ASSERT_EQ(LiProceduralClassSetName(solid_, "TestSolid"), 0u);
        LiProceduralClassSetCallBack(solid_, 2, Fn(SolidRelease));
        LiProceduralClassSetCallBack(solid_, 9, Fn(SolidCreate));
        LiProceduralClassSetCallBack(solid_, 10, Fn(SolidItem));
        LiProceduralClassSetCallBack(solid_, 11, Fn(SolidWrite));
    }
    void TearDown() override
    {
        for (LtPrimitive p : made_)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        made_.clear();
        LiProceduralClassDestroy(solid_);
        if (file_)
            std::fclose(file_);
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    LtPrimitive Keep(LtPrimitive p)
    {
        EXPECT_NE(p, nullptr);
        made_.push_back(p);
        return p;
    }
    static void SetArchiveFlags(LtNat32 flags)
    {
        LtData d{};
        d.type = LtTypeBitfield;
        d.value.n32 = flags;
        ASSERT_EQ(LiControlSet(0x2000E, &d), 0u);
    }
    // Primitives the primitive pool has handed out.
    static int PrimitivesInUse()
    {
        Recorded().clear();
        LiMemoryDiagnostic(0x20001);
        const auto lists = RecordedWith(293);
        Recorded().clear();
        return lists.empty() ? 0 : lists[0].arguments[3].value.i32;
    }

    // Writes the primitive as one "Prim" object in the form, and opens a
    // source to read it back from; the caller releases the source.
    LcDataSource *Written(LtPrimitive p, Form form)
    {
        LcDataSource *s = nullptr;
        if (form == Form::File) {
            file_ = std::tmpfile();
            s = file_ ? RlArchiveFileStreamSourceCreate(file_, 2, 0) : nullptr;
        } else {
            s = RlArchiveMemorySourceCreate(form == Form::Text);
        }
        if (!s)
            return nullptr;
        RlArchiveValue value{};
        value.code = static_cast<int32_t>(kPrimTag);
        value.value = p;
        if (RlArchiveWriteValue(s, &value) != 0 || (form != Form::File && s->CloseWriting() != 0)) {
            RlArchiveDataSourceRelease(s);
            return nullptr;
        }
        if (form == Form::File) {
            RlArchiveDataSourceRelease(s);
            std::rewind(file_);
            s = RlArchiveFileStreamSourceCreate(file_, 1, 0);
        }
        return s;
    }
    // The primitive the source's first object is, or none.
    LtPrimitive ReadFrom(LcDataSource *s, LtStatus *status = nullptr)
    {
        RlArchiveValue read{};
        const LtStatus st = RlArchiveReadValue(s, &read);
        if (status)
            *status = st;
        if (st != 0 || read.code != static_cast<int32_t>(kPrimTag) || !read.value) {
            RlArchiveValueFree(&read);
            return nullptr;
        }
        return Keep(static_cast<LtPrimitive>(read.value));
    }
    void Forget(LtPrimitive p) { std::erase(made_, p); }
    // Keeps what a memory source holds as a seed of the archived-proxy fuzz
    // target when the folder is named.
    static void KeepSeed(LcDataSource *source, const std::string &name)
    {
        const char *dir = std::getenv("ZURTKIT_PROXY_ARCHIVE_SEED_DIR");
        const void *bytes = nullptr;
        if (!dir)
            return;
        const LtNat32 size =
            RlArchiveMemorySourceGetData(reinterpret_cast<LcDataSourceMemory *>(source), &bytes);
        std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
            .write(static_cast<const char *>(bytes), std::streamsize(size));
    }

    LtProceduralClass solid_ = nullptr;
    std::vector<LtPrimitive> made_;
    std::FILE *file_ = nullptr;
};

// The class comes back by its name, its writer having had the primitive's
// data and its reader making the data read back, which goes through the
// class's release with the primitive; its item reader is told there is no
// object in the record. Renamed before reading, the class is not found and
// the primitive reads without one.
TEST_F(ProceduralArchive, AProceduralPrimitiveKeepsItsClassByName)
{
    int data = 0;
    LtPrimitive p = Keep(LiPrimitiveCreateProcedural(solid_, &data));
    for (const Form form : {Form::Bookmarks, Form::File, Form::Text}) {
        for (const bool renamed : {false, true}) {
            SCOPED_TRACE(std::string(Name(form)) + (renamed ? ", renamed" : ""));
            g_calls = Calls{};
            LcDataSource *source = Written(p, form);
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(g_calls.written, std::vector<void *>{&data});
            if (renamed) {
                ASSERT_EQ(LiProceduralClassSetName(solid_, "TestOther"), 0u);
            }
            LtPrimitive back = ReadFrom(source);
            RlArchiveDataSourceRelease(source);
            ASSERT_EQ(LiProceduralClassSetName(solid_, "TestSolid"), 0u);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(LiPrimitiveGetFlags(back) & 0xF, 15u);
            EXPECT_EQ(RlProceduralClassOf(back), renamed ? nullptr : solid_);
            EXPECT_EQ(RlProceduralDataOf(back), renamed ? nullptr : &g_readData);
            EXPECT_EQ(g_calls.creates, renamed ? 0 : 1);
            EXPECT_EQ(g_calls.items, renamed ? std::vector<int32_t>{} : std::vector<int32_t>{-1});
            EXPECT_TRUE(g_calls.released.empty());
            Forget(back);
            EXPECT_EQ(LiPrimitiveDestroy(back), 0u);
            EXPECT_EQ(g_calls.released, renamed ? std::vector<void *>{} : std::vector<void *>{&g_readData});
        }
    }
}

// With archive-write flags 6 the mesh goes as a proxy standing for it and
// comes back as one; flags 2 write the mesh itself.
TEST_F(ProceduralArchive, ATopLevelMeshTravelsInsideItsProxyAndLoadsOnDemand)
{
    const std::vector<std::array<double, 3>> at = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5}};
    LtPrimitive mesh = Keep(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(3), 3));
    PrimitiveModelTest::AddPolygon(mesh, PrimitiveModelTest::AddVertices(mesh, at));
    const auto positions = [](LtPrimitive p) {
        std::vector<std::array<double, 3>> out;
        for (void *v : PrimitiveModelTest::Ring(p)) {
            const double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
            out.push_back({w[0], w[1], w[2]});
        }
        return out;
    };
    struct Case
    {
        Form form;
        LtNat32 flags;
        bool proxy;
        int loadedWithTheProxy;
    } cases[] = {{Form::Bookmarks, 6, true, 0},
                 {Form::File, 6, true, 1},
                 {Form::Text, 6, true, 1},
                 {Form::Bookmarks, 2, false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(Name(c.form)) + ", flags " + std::to_string(c.flags));
        SetArchiveFlags(c.flags);
        Recorded().clear();
        LcDataSource *source = Written(mesh, c.form);
        ASSERT_NE(source, nullptr);
        if (c.form != Form::File)
            KeepSeed(source, std::string(c.proxy ? "proxy-" : "mesh-") + Name(c.form));
        EXPECT_EQ(RecordedWith(1385).size(), c.proxy ? 1u : 0u);
        EXPECT_EQ(RecordedWith(1386).size(), c.proxy ? 1u : 0u);
        EXPECT_EQ(positions(mesh), at) << "the mesh stays the writer's";
        const int before = PrimitivesInUse();
        LtPrimitive back = ReadFrom(source);
        ASSERT_NE(back, nullptr);
        if (!c.proxy) {
            EXPECT_EQ(RlProxyIs(back), 0);
            EXPECT_EQ(positions(back), at);
            EXPECT_EQ(PrimitivesInUse(), before + 1);
        } else {
            EXPECT_EQ(RlProxyIs(back), 1);
            EXPECT_EQ(LiPrimitiveGetFlags(back) & 0x1000000F, 0x1000000Fu);
            EXPECT_EQ(PrimitivesInUse(), before + 1 + c.loadedWithTheProxy);
            LtReference *first = LiPrimitiveExpand(back, nullptr, 0);
            const std::vector<LtPrimitive> loaded = RingPrimitives(first);
            ASSERT_EQ(loaded.size(), 1u);
            ASSERT_NE(loaded[0], mesh);
            EXPECT_EQ(LiPrimitiveGetFlags(loaded[0]) & 0xF, 3u);
            EXPECT_EQ(positions(loaded[0]), at);
            EXPECT_EQ(PrimitivesInUse(), before + 2);
            LtReference *again = LiPrimitiveExpand(back, nullptr, 0);
            EXPECT_EQ(RingPrimitives(again), loaded) << "loaded once";
            EXPECT_EQ(PrimitivesInUse(), before + 2);
            LiPrimitiveReferenceDestroy(first, 0);
            LiPrimitiveReferenceDestroy(again, 0);
        }
        Forget(back);
        EXPECT_EQ(LiPrimitiveDestroy(back), 0u);
        EXPECT_EQ(PrimitivesInUse(), before) << "the proxy's primitive goes with it";
        RlArchiveDataSourceRelease(source);
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
    }
}

// A mesh written while it was an expansion's result carries that mark in
// its stored flags; read back it is the reader's, so contracting what its
// proxy's expansion answered leaves it in the proxy for the next expansion.
TEST_F(ProceduralArchive, AStoredExpansionMarkLeavesTheMeshWithItsProxy)
{
    const std::vector<std::array<double, 3>> at = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5}};
    LtPrimitive mesh = Keep(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(3), 3));
    PrimitiveModelTest::AddPolygon(mesh, PrimitiveModelTest::AddVertices(mesh, at));
    constexpr LtNat32 kExpansionMarks = 0x400 | 0x40000;
    mesh->flags |= kExpansionMarks;
    SetArchiveFlags(6);
    for (const Form form : {Form::Bookmarks, Form::Text}) {
        SCOPED_TRACE(Name(form));
        LcDataSource *source = Written(mesh, form);
        ASSERT_NE(source, nullptr);
        const int before = PrimitivesInUse();
        LtPrimitive back = ReadFrom(source);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(RlProxyIs(back), 1);
        LtReference *first = LiPrimitiveExpand(back, nullptr, 0);
        const std::vector<LtPrimitive> loaded = RingPrimitives(first);
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(LiPrimitiveGetFlags(loaded[0]) & kExpansionMarks, 0u);
        EXPECT_EQ(LiPrimitiveReferenceContract(first), 0u);
        EXPECT_EQ(PrimitivesInUse(), before + 2) << "the proxy's mesh stays";
        LtReference *again = LiPrimitiveExpand(back, nullptr, 0);
        EXPECT_EQ(RingPrimitives(again), loaded);
        EXPECT_EQ(PrimitiveModelTest::Ring(loaded[0]).size(), at.size());
        EXPECT_EQ(LiPrimitiveReferenceContract(again), 0u);
        Forget(back);
        EXPECT_EQ(LiPrimitiveDestroy(back), 0u);
        EXPECT_EQ(PrimitivesInUse(), before);
        RlArchiveDataSourceRelease(source);
    }
}

// One-place edits of the text of a procedural primitive: a second class
// record, or a class record in a place another property takes, fail the
// primitive with 2 and leave nothing; the data a class reader made for a
// primitive that failed goes back through the class's release.
TEST_F(ProceduralArchive, DamagedClassRecordsFailThePrimitive)
{
    int data = 0;
    LtPrimitive p = Keep(LiPrimitiveCreateProcedural(solid_, &data));
    LcDataSource *source = Written(p, Form::Text);
    ASSERT_NE(source, nullptr);
    const void *bytes = nullptr;
    const LtNat32 size = RlArchiveMemorySourceGetData(reinterpret_cast<LcDataSourceMemory *>(source), &bytes);
    const std::string text(static_cast<const char *>(bytes), size);
    RlArchiveDataSourceRelease(source);

    // The element of the first tag of that name at or after from.
    const auto element = [&text](const std::string &tag, size_t from) {
        const size_t begin = text.find("<" + tag, from);
        const size_t end = text.find("</" + tag + ">", begin);
        EXPECT_NE(end, std::string::npos) << tag << " in " << text;
        return std::pair{begin, end + tag.size() + 3};
    };
    const auto [classAt, classEnd] = element("ProcClass", 0);
    const auto [dataAt, dataEnd] = element("NoProp", classEnd);
    const auto [boundsAt, boundsEnd] = element("LtDoubleArray", 0);
    ASSERT_LT(boundsEnd, classAt) << "the bounds come before the class " << text;
    const std::string record = text.substr(classAt, classEnd - classAt);
    const std::string nothing = "<NoProp _group_id=\"0\"></NoProp>";
    struct Case
    {
        const char *name;
        std::string damaged;
        int creates;
        bool reads = false;
    } cases[] = {
        {"as written", text, 1, true},
        {"a second class record in the data's place", text.substr(0, dataAt) + record + text.substr(dataEnd),
         2},
        {"the class record in the bounds' place",
         text.substr(0, boundsAt) + record + text.substr(boundsEnd, classAt - boundsEnd) + nothing +
             text.substr(classEnd),
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_calls = Calls{};
        LcDataSource *s = RlArchiveMemorySourceCreate(1);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Write(c.damaged.data(), LtNat32(c.damaged.size())), 0u);
        ASSERT_EQ(s->CloseWriting(), 0u);
        std::string seed = std::string("class-") + c.name;
        std::replace(seed.begin(), seed.end(), ' ', '-');
        std::erase(seed, '\'');
        KeepSeed(s, seed);
        const int before = PrimitivesInUse();
        // A failed record fails inside the reader, which then hands up
        // nothing.
        LtStatus status = 7;
        LtPrimitive back = ReadFrom(s, &status);
        EXPECT_EQ(status, 0u);
        RlArchiveDataSourceRelease(s);
        if (c.reads) {
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(RlProceduralClassOf(back), solid_);
            Forget(back);
            EXPECT_EQ(LiPrimitiveDestroy(back), 0u);
        } else {
            EXPECT_EQ(back, nullptr) << c.damaged;
        }
        EXPECT_EQ(PrimitivesInUse(), before);
        EXPECT_EQ(g_calls.creates, c.creates);
        EXPECT_EQ(g_calls.released, std::vector<void *>(size_t(c.creates), &g_readData));
    }
}

} // namespace
