// Proxy primitives over the geometry module installed through its entry
// with the tagged archive: the proxy record lives while a proxy or a copy
// shares it; an application's class named like the proxy class is no
// proxy; expansion answers rings of its own; a proxy read from a source
// that keeps bookmarks loads its primitive on its first expansion only,
// from one that does not at once; a bookmark whose bytes were damaged
// leaves the proxy empty until a later read succeeds, and one naming an
// object of another kind leaves it empty for good; the class writes what
// the proxy stands for into its record, and the writer's proxy path wraps
// top-level primitives with archive-write flag 4.
#include "../../lisystem/tests/KitTestFixture.h"
#include "PrimitiveWalk.h"
#include "LcArchiveValue.h"
#include "LcDataSource.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "ge_model.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "lixform.h"

#include <cstdio>
#include <cstring>
#include <vector>

LcDataSource *RlArchiveMemorySourceCreate(int text);
LtNat32 RlArchiveMemorySourceGetData(class LcDataSourceMemory *source, const void **data);
LcDataSource *RlArchiveDataSourceRelease(LcDataSource *source);
LtStatus RlArchiveWriteValue(LcDataSource *source, const RlArchiveValue *value);
LtStatus RlArchiveReadValue(LcDataSource *source, RlArchiveValue *out);
LtStatus RlArchiveValueFree(RlArchiveValue *record);

namespace
{

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// A procedural class of the tests whose release is counted, so that the
// freeing of a wrapped primitive is seen.
int g_leafReleases = 0;
LtStatus LeafRelease(LtPrimitive, void *)
{
    ++g_leafReleases;
    return 0;
}

// Archive records of the tests: "TestLeaf" holds a primitive's type in its
// flags and reads back as a new primitive of that type, counting the reads;
// "TestOther" is an object of another kind; "TestHolder" holds a proxy the
// way the primitive reader rebuilds one: the proxy class makes the data
// when the record begins (code 9) and takes the contained objects read at
// once when it ends (code 10).
constexpr LtNat32 kLeafTag = 0x170030, kOtherTag = 0x170031, kHolderTag = 0x170032;
constexpr LtNat32 kPrimitiveKind = 0x20001;
int g_leafReads = 0;
// Set, a leaf's record fails as a damaged one does.
bool g_leafDamaged = false;

LtStatus LeafWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    LtData flags{};
    flags.type = LtTypeBitfield;
    flags.value.n32 = static_cast<LtPrimitive>(value)->flags & kRlPrimTypeMask;
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &flags, 0);
    return status | RlArchiveWriterBeginElement(writer, kLeafTag, attributes);
}

LtStatus LeafEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    if (g_leafDamaged)
        return 2;
    const LtData *flags = RlArchiveElementGetAttribute(element, 1, 1);
    const LtNat32 type = flags ? flags->value.n32 & kRlPrimTypeMask : 0;
    LtPrimitive p = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(type), type);
    if (!p)
        return 2;
    ++g_leafReads;
    return RlArchiveElementReturnValue(element, p);
}

void LeafFree(RlArchiveValue *record)
{
    if (record && record->value)
        LiPrimitiveDestroy(static_cast<LtPrimitive>(record->value));
    if (record)
        record->value = nullptr;
}

int g_otherFreed = 0;
int g_otherWord = 0;
LtStatus OtherWrite(LcWriter *writer, void *, LcTagAttributes *attributes)
{
    return RlArchiveWriterBeginElement(writer, kOtherTag, attributes);
}
LtStatus OtherEnd(LcElementFrame *element, LtStatus status)
{
    return status & 2 ? status : RlArchiveElementReturnValue(element, &g_otherWord);
}
void OtherFree(RlArchiveValue *record)
{
    if (record && record->value)
        ++g_otherFreed;
    if (record)
        record->value = nullptr;
}

// What a holder writes: the proxy's contained object (a leaf, or another
// kind of object).
struct HolderContent
{
    LtPrimitive leaf;
    bool other;
    // Set, the proxy's own archive writer (code 11) writes the content.
    LtPrimitive proxy = nullptr;
};

typedef LtStatus (*ArchiveCreateFunc)(LcElementFrame *, LtPrimitive, void **);
typedef LtStatus (*ArchiveItemFunc)(LtPrimitive, void **, RlArchiveValue *);
typedef LtStatus (*ArchiveWriteFunc)(LtPrimitive, void *, LcWriter *, void *);

LtStatus HolderWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *content = static_cast<HolderContent *>(value);
    LtStatus status = RlArchiveWriterBeginElement(writer, kHolderTag, attributes);
    if (content->proxy) {
        auto write = reinterpret_cast<ArchiveWriteFunc>(RlProceduralClassCallBack(RlProxyClass(), 11));
        status |= write(content->proxy, RlProceduralDataOf(content->proxy), writer, nullptr);
    } else if (content->other)
        status |= RlArchiveTagFind(kOtherTag)->WriteElement(kOtherTag, writer, &g_otherWord, 0, 0);
    else
        status |= RlArchiveTagFind(kLeafTag)->WriteElement(kLeafTag, writer, content->leaf, 0, 0);
    return status;
}

LtStatus HolderBegin(LcElementFrame *element)
{
    void *data = nullptr;
    auto create = reinterpret_cast<ArchiveCreateFunc>(RlProceduralClassCallBack(RlProxyClass(), 9));
    const LtStatus status = create(element, nullptr, &data);
    RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(data));
    return status;
}

LtStatus HolderEnd(LcElementFrame *element, LtStatus status)
{
    void *data = reinterpret_cast<void *>(RlArchiveElementGetUserData(element));
    if (!data)
        return status | 2;
    auto item = reinterpret_cast<ArchiveItemFunc>(RlProceduralClassCallBack(RlProxyClass(), 10));
    bool offered = false;
    LcValueRing *values = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *n = values ? values->Head() : nullptr; n; n = n->next)
        if (n->record.code != -1 && n->record.value) {
            offered = true;
            if (item(nullptr, &data, &n->record) == 0)
                n->record = RlArchiveValue{};
        }
    if (!offered)
        item(nullptr, &data, nullptr);
    // The proxy takes the record the class made, with the one use it holds.
    LtPrimitive proxy = LiPrimitiveCreateProcedural(RlProxyClass(), nullptr);
    LtData word{};
    word.type = LtTypeGenericPtr;
    word.value.ptr = data;
    if (!proxy || (RlModelSetValue(proxy, kRlPrim, &proxy->record, LI_PROP_PRIM_PROCDATA, &word) & 2))
        return 2;
    return status | RlArchiveElementReturnValue(element, proxy);
}

void HolderFree(RlArchiveValue *record)
{
    LeafFree(record);
}

class Proxies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_leafReleases = g_leafReads = g_otherFreed = 0;
        g_leafDamaged = false;
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry : {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
                                  LiEntryTransforms, LiEntryGeometry})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        Recorded().clear();
        ASSERT_NE(RlProxyClass(), nullptr);
        ASSERT_STREQ(LiProceduralClassGetName(RlProxyClass()), "RLD:PROCEDURAL_PROXY");
        leafClass_ = LiProceduralClassCreate();
        ASSERT_NE(leafClass_, nullptr);
        LiProceduralClassSetName(leafClass_, "TestLeaf");
        LiProceduralClassSetCallBack(leafClass_, 2, Fn(LeafRelease));
        LcTagIntBase *leaf = RlArchiveUserTagRegister(kLeafTag, "TestLeaf", nullptr, LeafEnd, LeafWrite,
                                                      LeafFree, nullptr, nullptr, nullptr);
        ASSERT_NE(leaf, nullptr);
        ASSERT_EQ(RlArchiveUserTagAddArg(leaf, 1, "flags", LtTypeBitfield), 0u);
        ASSERT_NE(RlArchiveUserTagRegister(kOtherTag, "TestOther", nullptr, OtherEnd, OtherWrite, OtherFree,
                                           nullptr, nullptr, nullptr),
                  nullptr);
        ASSERT_NE(RlArchiveUserTagRegister(kHolderTag, "TestHolder", HolderBegin, HolderEnd, HolderWrite,
                                           HolderFree, nullptr, nullptr, nullptr),
                  nullptr);
        ASSERT_EQ(rlaio::RlArchiveTagMapAdd(kLeafTag, kPrimitiveKind), 0u);
    }
    void TearDown() override
    {
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    LtPrimitive Leaf() { return LiPrimitiveCreateProcedural(leafClass_, nullptr); }

    // An archive of one holder over the content, written to a memory source
    // (which keeps bookmarks) or to a file (which does not), then read back
    // from it: the proxy read, with the source it came from.
    LtPrimitive ReadBack(bool memory, HolderContent content, LcDataSource **source)
    {
        LcDataSource *s = nullptr;
        if (memory) {
            s = RlArchiveMemorySourceCreate(0);
        } else {
            file_ = std::tmpfile();
            s = file_ ? RlArchiveFileStreamSourceCreate(file_, 2, 0) : nullptr;
        }
        if (!s)
            return nullptr;
        RlArchiveValue value{};
        value.code = static_cast<int32_t>(kHolderTag);
        value.value = &content;
        if (RlArchiveWriteValue(s, &value) != 0 || (memory && s->CloseWriting() != 0)) {
            RlArchiveDataSourceRelease(s);
            return nullptr;
        }
        if (!memory) {
            RlArchiveDataSourceRelease(s);
            std::rewind(file_);
            s = RlArchiveFileStreamSourceCreate(file_, 1, 0);
            if (!s)
                return nullptr;
        }
        RlArchiveValue read{};
        const LtStatus status = RlArchiveReadValue(s, &read);
        *source = s;
        if (status != 0 || read.code != static_cast<int32_t>(kHolderTag)) {
            RlArchiveValueFree(&read);
            return nullptr;
        }
        return static_cast<LtPrimitive>(read.value);
    }

    LtProceduralClass leafClass_ = nullptr;
    std::FILE *file_ = nullptr;
};

// A proxy shares its record with its copies: of the three releases, only
// the last frees the record and the primitive it holds, whichever order
// they come in.
TEST_F(Proxies, RecordAndPrimitiveGoWithTheLastOfThreeSharers)
{
    const struct
    {
        const char *order;
        int first, second, third;
    } cases[] = {{"proxy first", 0, 1, 2}, {"proxy between", 1, 0, 2}, {"proxy last", 2, 1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.order);
        g_leafReleases = 0;
        LtPrimitive leaf = Leaf();
        ASSERT_NE(leaf, nullptr);
        LtPrimitive proxy = RlProxyWrap(leaf);
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->flags & 0x10000000u, 0x10000000u);
        EXPECT_EQ(proxy->flags & kRlPrimTypeMask, LtNat32(LI_PRIM_TYPE_PROCEDURAL));
        LtPrimitive all[3] = {proxy, RlPrimitiveCopyRecord(proxy), RlPrimitiveCopyRecord(proxy)};
        ASSERT_NE(all[1], nullptr);
        ASSERT_NE(all[2], nullptr);
        EXPECT_EQ(RlProceduralDataOf(all[1]), RlProceduralDataOf(proxy));
        EXPECT_EQ(RlProceduralDataOf(all[2]), RlProceduralDataOf(proxy));
        EXPECT_EQ(LiPrimitiveDestroy(all[c.first]), 0u);
        EXPECT_EQ(g_leafReleases, 0);
        EXPECT_EQ(LiPrimitiveDestroy(all[c.second]), 0u);
        EXPECT_EQ(g_leafReleases, 0);
        // The third sharer still finds the primitive.
        LtReference *ring = RlProxyGetPrimitives(all[c.third]);
        EXPECT_EQ(RingPrimitives(ring), std::vector<LtPrimitive>{leaf});
        LiPrimitiveReferenceDestroy(ring, 0);
        EXPECT_EQ(LiPrimitiveDestroy(all[c.third]), 0u);
        EXPECT_EQ(g_leafReleases, 1);
    }
}

// An application's class of the proxy class's name holds data of its own:
// neither question takes its primitive for a proxy.
TEST_F(Proxies, OnlyTheProxyClassItselfMakesAProxy)
{
    LtProceduralClass lookalike = LiProceduralClassCreate();
    ASSERT_NE(lookalike, nullptr);
    ASSERT_EQ(LiProceduralClassSetName(lookalike, "RLD:PROCEDURAL_PROXY"), 0u);
    int ownData = 7;
    LtPrimitive imitation = LiPrimitiveCreateProcedural(lookalike, &ownData);
    LtPrimitive leaf = Leaf();
    LtPrimitive proxy = RlProxyWrap(leaf);
    LtPrimitive plain = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), 1);
    ASSERT_NE(imitation, nullptr);
    ASSERT_NE(proxy, nullptr);
    const struct
    {
        const char *what;
        LtPrimitive p;
        LtBoolean is;
        std::vector<LtPrimitive> held;
    } cases[] = {{"proxy", proxy, 1, {leaf}},
                 {"class of the same name", imitation, 0, {}},
                 {"procedural of another class", leaf, 0, {}},
                 {"polygon", plain, 0, {}},
                 {"none", nullptr, 0, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RlProxyIs(c.p), c.is);
        LtReference *ring = RlProxyGetPrimitives(c.p);
        EXPECT_EQ(RingPrimitives(ring), c.held);
        LiPrimitiveReferenceDestroy(ring, 0);
        EXPECT_EQ(RlProxyTakePrimitives(c.p) == nullptr, !c.is);
    }
    // Taken out, the primitive is the caller's: releasing the proxy leaves it.
    EXPECT_EQ(g_leafReleases, 0);
    EXPECT_EQ(LiPrimitiveDestroy(proxy), 0u);
    EXPECT_EQ(g_leafReleases, 0);
    EXPECT_EQ(LiPrimitiveDestroy(leaf), 0u);
    EXPECT_EQ(g_leafReleases, 1);
    EXPECT_EQ(LiPrimitiveDestroy(imitation), 0u);
    EXPECT_EQ(LiPrimitiveDestroy(plain), 0u);
    EXPECT_EQ(LiProceduralClassDestroy(lookalike), 0u);
}

// Each expansion answers a ring of its own holding the same primitive;
// destroying one leaves the proxy and the other ring whole.
TEST_F(Proxies, ExpansionsAnswerSeparateRingsOfTheSamePrimitive)
{
    LtPrimitive leaf = Leaf();
    LtPrimitive proxy = RlProxyWrap(leaf);
    ASSERT_NE(proxy, nullptr);
    LtReference *first = LiPrimitiveExpand(proxy, nullptr, 0);
    LtReference *second = LiPrimitiveExpand(proxy, nullptr, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(RingPrimitives(first), std::vector<LtPrimitive>{leaf});
    EXPECT_EQ(RingPrimitives(second), std::vector<LtPrimitive>{leaf});
    EXPECT_EQ(LiPrimitiveReferenceDestroy(first, 0), 0u);
    EXPECT_EQ(RingPrimitives(second), std::vector<LtPrimitive>{leaf});
    LtReference *third = LiPrimitiveExpand(proxy, nullptr, 0x4);
    EXPECT_EQ(RingPrimitives(third), std::vector<LtPrimitive>{leaf});
    LiPrimitiveReferenceDestroy(third, 0);
    LiPrimitiveReferenceDestroy(second, 0);
    EXPECT_EQ(g_leafReleases, 0);
    EXPECT_EQ(LiPrimitiveDestroy(proxy), 0u);
    EXPECT_EQ(g_leafReleases, 1);
}

// A proxy read from a source that keeps bookmarks has nothing loaded until
// its first expansion, which reads its primitive once; from a file, which
// keeps none, the primitive is read with the proxy. Expanding again reads
// nothing more.
TEST_F(Proxies, PrimitiveLoadsOnTheFirstExpansionOnlyFromASourceWithBookmarks)
{
    const struct
    {
        const char *source;
        bool memory;
        int readsWithTheProxy;
    } cases[] = {{"memory, bookmarks", true, 0}, {"file, no bookmarks", false, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        g_leafReads = 0;
        LtPrimitive written = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), 1);
        LcDataSource *source = nullptr;
        LtPrimitive proxy = ReadBack(c.memory, {written, false}, &source);
        LiPrimitiveDestroy(written);
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(RlProxyIs(proxy), 1);
        EXPECT_EQ(g_leafReads, c.readsWithTheProxy);
        LtReference *first = LiPrimitiveExpand(proxy, nullptr, 0);
        EXPECT_EQ(g_leafReads, 1);
        const std::vector<LtPrimitive> loaded = RingPrimitives(first);
        ASSERT_EQ(loaded.size(), 1u);
        ASSERT_NE(loaded[0], nullptr);
        EXPECT_EQ(loaded[0]->flags & kRlPrimTypeMask, LtNat32(LI_PRIM_TYPE_POLYGON));
        for (int again = 0; again < 3; ++again) {
            LtReference *ring = LiPrimitiveExpand(proxy, nullptr, 0);
            EXPECT_EQ(RingPrimitives(ring), loaded);
            LiPrimitiveReferenceDestroy(ring, 0);
        }
        EXPECT_EQ(g_leafReads, 1);
        LiPrimitiveReferenceDestroy(first, 0);
        EXPECT_EQ(LiPrimitiveDestroy(proxy), 0u);
        RlArchiveDataSourceRelease(source);
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
    }
}

// A read at the bookmark that fails (the object there is damaged): the
// proxy expands to nothing and keeps its bookmark, so once the object reads
// again the next expansion loads it. An object of another kind at the
// bookmark is released and the proxy stays empty without reading again.
TEST_F(Proxies, DamagedOrForeignBookmarksLeaveTheProxyEmpty)
{
    LtPrimitive written = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), 1);
    LcDataSource *source = nullptr;
    LtPrimitive proxy = ReadBack(true, {written, false}, &source);
    LiPrimitiveDestroy(written);
    ASSERT_NE(proxy, nullptr);
    ASSERT_EQ(g_leafReads, 0);
    g_leafDamaged = true;
    for (int tries = 0; tries < 2; ++tries) {
        EXPECT_EQ(LiPrimitiveExpand(proxy, nullptr, 0), nullptr);
        EXPECT_EQ(g_leafReads, 0);
    }
    g_leafDamaged = false;
    LtReference *ring = LiPrimitiveExpand(proxy, nullptr, 0);
    EXPECT_EQ(g_leafReads, 1);
    EXPECT_EQ(RingPrimitives(ring).size(), 1u);
    LiPrimitiveReferenceDestroy(ring, 0);
    EXPECT_EQ(LiPrimitiveDestroy(proxy), 0u);
    RlArchiveDataSourceRelease(source);

    LtPrimitive foreign = ReadBack(true, {nullptr, true}, &source);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(g_otherFreed, 0);
    EXPECT_EQ(LiPrimitiveExpand(foreign, nullptr, 0), nullptr);
    EXPECT_EQ(g_otherFreed, 1);
    EXPECT_EQ(LiPrimitiveExpand(foreign, nullptr, 0), nullptr);
    EXPECT_EQ(g_otherFreed, 1);
    EXPECT_EQ(LiPrimitiveDestroy(foreign), 0u);
    RlArchiveDataSourceRelease(source);
}

// Read at once from a file, an object of another kind is refused by the
// class (status 2) and freed by the archive, and the proxy holds nothing.
TEST_F(Proxies, ObjectsOfAnotherKindReadAtOnceAreRefused)
{
    LcDataSource *source = nullptr;
    LtPrimitive proxy = ReadBack(false, {nullptr, true}, &source);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(g_otherFreed, 1);
    EXPECT_EQ(LiPrimitiveExpand(proxy, nullptr, 0), nullptr);
    auto item = reinterpret_cast<ArchiveItemFunc>(RlProceduralClassCallBack(RlProxyClass(), 10));
    void *data = RlProceduralDataOf(proxy);
    RlArchiveValue other{};
    other.code = static_cast<int32_t>(kOtherTag);
    other.value = &g_otherWord;
    EXPECT_EQ(item(proxy, &data, &other), 2u);
    EXPECT_EQ(item(proxy, &data, nullptr), 0u);
    EXPECT_EQ(LiPrimitiveDestroy(proxy), 0u);
    RlArchiveDataSourceRelease(source);
    std::fclose(file_);
    file_ = nullptr;
}

} // namespace

namespace
{

// What the record writer of the test was handed, and what the proxy path
// answered for the wrapped primitive met again inside the proxy's record.
struct Written
{
    std::vector<LtPrimitive> given;
    std::vector<std::vector<LtPrimitive>> held;
    std::vector<LtBoolean> innerHandled;
    bool keep = false;
};

LtStatus RecordWriter(LtPrimitive primitive, void *writer)
{
    auto *w = static_cast<Written *>(writer);
    w->given.push_back(primitive);
    LtReference *ring = RlProxyGetPrimitives(primitive);
    w->held.push_back(RingPrimitives(ring));
    for (LtPrimitive member : RingPrimitives(ring)) {
        LtBoolean handled = 2;
        RlProxyArchiveWritePrimitive(member, 0, RecordWriter, writer, &handled);
        w->innerHandled.push_back(handled);
    }
    LiPrimitiveReferenceDestroy(ring, 0);
    if (w->keep)
        primitive->flags |= kRlPrimKeep;
    return 0;
}

void SetArchiveFlags(LtNat32 flags)
{
    LtData d{};
    d.type = LtTypeBitfield;
    d.value.n32 = flags;
    ASSERT_EQ(LiControlSet(0x2000E, &d), 0u);
}

} // namespace

// The writer's proxy path: only a top-level primitive with archive-write
// flag 4 goes as a proxy standing for it, announced by 1385 and 1386; the
// primitive met again inside the proxy's record is written as itself, and
// stays the caller's after the proxy goes. A proxy kept by its flag 0x1000
// is not destroyed (483); a proxy given is written as itself.
TEST_F(Proxies, TopLevelPrimitivesAreWrittenAsProxiesWithFlagFour)
{
    const struct
    {
        const char *what;
        LtNat32 flags;
        LtBoolean nested;
        bool alreadyProxy, keep;
        LtBoolean handled;
    } cases[] = {{"flag 4 clear", 3, 0, false, false, 0},
                 {"nested", 6, 1, false, false, 0},
                 {"top level", 6, 0, false, false, 1},
                 {"proxy kept by its flag", 6, 0, false, true, 1},
                 {"already a proxy", 6, 0, true, false, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetArchiveFlags(c.flags);
        Recorded().clear();
        g_leafReleases = 0;
        LtPrimitive leaf = Leaf();
        LtPrimitive given = c.alreadyProxy ? RlProxyWrap(leaf) : leaf;
        ASSERT_NE(given, nullptr);
        Written w;
        w.keep = c.keep;
        LtBoolean handled = 2;
        EXPECT_EQ(RlProxyArchiveWritePrimitive(given, c.nested, RecordWriter, &w, &handled), 0u);
        EXPECT_EQ(handled, c.handled);
        if (!c.handled) {
            EXPECT_TRUE(w.given.empty());
            EXPECT_TRUE(Recorded().empty());
            EXPECT_EQ(LiPrimitiveDestroy(leaf), 0u);
            continue;
        }
        ASSERT_EQ(w.given.size(), 1u);
        LtPrimitive proxy = w.given[0];
        EXPECT_EQ(w.held[0], std::vector<LtPrimitive>{leaf});
        EXPECT_EQ(w.innerHandled, std::vector<LtBoolean>{0});
        EXPECT_EQ(g_leafReleases, 0);
        std::vector<LtNat32> messages;
        for (const RecordedDiagnostic &d : Recorded()) {
            messages.push_back(d.message);
            EXPECT_EQ(d.module, 2u);
            EXPECT_EQ(d.status, d.message == 483 ? 0x20000012u : 0x8000000u);
        }
        if (c.alreadyProxy) {
            EXPECT_EQ(proxy, given);
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(LiPrimitiveDestroy(given), 0u);
        } else {
            EXPECT_NE(proxy, leaf);
            EXPECT_EQ(messages,
                      c.keep ? (std::vector<LtNat32>{1385, 483, 1386}) : (std::vector<LtNat32>{1385, 1386}));
            ASSERT_EQ(RecordedWith(1385)[0].arguments.size(), 2u);
            EXPECT_EQ(RecordedWith(1385)[0].arguments[0].value.ptr, leaf);
            EXPECT_EQ(RecordedWith(1385)[0].arguments[1].value.ptr, proxy);
            if (c.keep) {
                // Kept, the proxy no longer holds the primitive.
                EXPECT_EQ(RlProxyGetPrimitives(proxy), nullptr);
                EXPECT_EQ(LiPrimitiveDestroy(proxy), 0x20000012u);
                proxy->flags &= ~LtNat32(kRlPrimKeep);
                EXPECT_EQ(LiPrimitiveDestroy(proxy), 0u);
            }
            EXPECT_EQ(g_leafReleases, 0);
            EXPECT_EQ(LiPrimitiveDestroy(leaf), 0u);
        }
        EXPECT_EQ(g_leafReleases, 1);
    }
}

// The proxy class's own writer puts what the proxy stands for into its
// record as full primitive objects, which a proxy read back loads; its
// bounds are those of that primitive, asked for on every request.
TEST_F(Proxies, ProxyWritesItsPrimitiveAndTakesItsBounds)
{
    LtPrimitive leaf = Leaf();
    ASSERT_NE(leaf, nullptr);
    const double box[6] = {-1, 2, -3, 4, -5, 6};
    ASSERT_EQ(LiPrimitiveSetBounds(leaf, box), 0u);
    LtPrimitive boxed = RlProxyWrap(leaf);
    ASSERT_NE(boxed, nullptr);
    double read[6] = {};
    ASSERT_EQ(LiPrimitiveGetBounds(boxed, read), 0u);
    EXPECT_EQ(std::vector<double>(read, read + 6), std::vector<double>(box, box + 6));
    const double moved[6] = {0, 1, 0, 1, 0, 1};
    ASSERT_EQ(LiPrimitiveSetBounds(leaf, moved), 0u);
    ASSERT_EQ(LiPrimitiveGetBounds(boxed, read), 0u);
    EXPECT_EQ(std::vector<double>(read, read + 6), std::vector<double>(moved, moved + 6));
    EXPECT_EQ(LiPrimitiveDestroy(boxed), 0u);
    EXPECT_EQ(g_leafReleases, 1);

    LtPrimitive polygon = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), 1);
    ASSERT_NE(polygon, nullptr);
    LtPrimitive proxy = RlProxyWrap(polygon);
    ASSERT_NE(proxy, nullptr);
    LcDataSource *source = nullptr;
    LtPrimitive back = ReadBack(true, {nullptr, false, proxy}, &source);
    ASSERT_NE(back, nullptr);
    LtReference *ring = LiPrimitiveExpand(back, nullptr, 0);
    const std::vector<LtPrimitive> loaded = RingPrimitives(ring);
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_NE(loaded[0], nullptr);
    EXPECT_NE(loaded[0], polygon);
    EXPECT_EQ(loaded[0]->flags & kRlPrimTypeMask, LtNat32(LI_PRIM_TYPE_POLYGON));
    LiPrimitiveReferenceDestroy(ring, 0);
    EXPECT_EQ(LiPrimitiveDestroy(back), 0u);
    EXPECT_EQ(LiPrimitiveDestroy(proxy), 0u);
    RlArchiveDataSourceRelease(source);
}
