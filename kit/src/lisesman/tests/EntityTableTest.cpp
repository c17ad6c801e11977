// Entity tables over the real session manager, object streams and archive
// tags: entries by type, paths resolved once their entity is there, copies
// and collections, the write scopes and both stored forms read back, with
// cut and damaged streams and failing elements refused with their status.
#include "StoredClassFixture.h"
#include "ElementEndFixture.h"
#include "LcTagIntUser.h"
#include "liobject.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_etble.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_style.h"
#include "sn_view.h"

#include <cstring>

#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kMaterial = 3, kScene = 8, kStyle = 17, kSpace = 13;
// The stored forms: object stream, tagged archive.
constexpr LtNat32 kVersions[] = {0x07000300, 0x07040300};

using Stream = std::vector<unsigned char>;
}

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

// An entity that keeps one table and saves it with its scope, in both
// stored forms: its stream body is the table, its archive element
// "TableHolder" holds the "EntityTable" element. A holder that was read
// owns the entities of its table.
struct Holder
{
    RlEntityTableRecord table{};
    LtEntity scope = nullptr;
    bool owns = false;
};
constexpr LtNat32 kHolderTag = 0x170092;

LtStatus HolderFree(LtEntity, void *data, LtNat32)
{
    auto *h = static_cast<Holder *>(data);
    if (h)
        RlEntityTableDestroy(&h->table, 0xC0000001, h->owns ? 1 : 0);
    delete h;
    return 0;
}

LtStatus HolderWrite(LtEntity, void *data, void *stream)
{
    auto *h = static_cast<Holder *>(data);
    return RlEntityTableWrite(&h->table, h->scope, stream);
}

LtStatus HolderRead(LtEntity, void *stream, void **data)
{
    auto *h = new Holder;
    h->owns = true;
    *data = h;
    if (LtStatus status = RlEntityTableInitialise(&h->table); status != 0)
        return status;
    return RlEntityTableRead(&h->table, 1, stream);
}

LtStatus HolderTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *n = static_cast<RlEntityNode *>(value);
    auto *h = static_cast<Holder *>(n->body->privateData);
    RlEntityTableWriting w{&h->table, h->scope};
    LtStatus status = RlArchiveWriterBeginElement(writer, kHolderTag, attributes);
    status |= RlArchiveWriteByTagCode(kRlEntityTableElementTag, writer, 0, 0, &w);
    return status | RlArchiveWriterEndElement(writer, kHolderTag);
}

LtStatus HolderTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    auto *h = new Holder;
    h->owns = true;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next)
            if (v->record.code == static_cast<int32_t>(kRlEntityTableElementTag) && v->record.value &&
                !h->table.store) {
                auto *t = static_cast<RlEntityTableRecord *>(v->record.value);
                h->table = *t;
                LiDeallocate(t);
                v->record = RlArchiveValue{};
            }
    if (!h->table.store || RlArchiveElementReturnValue(element, h) != 0) {
        HolderFree(nullptr, h, 0);
        return 2;
    }
    return 0;
}

void HolderTagFree(RlArchiveValue *record)
{
    HolderFree(nullptr, record->value, 0);
    record->value = nullptr;
}

_LtEntityClass *HolderClass()
{
    _LtEntityClass *c = LiEntityClassCreate("table holder");
    LiEntityClassSetCallBack(c, RlClassFree, reinterpret_cast<LtFunc>(HolderFree));
    LiEntityClassSetCallBack(c, RlClassWrite, reinterpret_cast<LtFunc>(HolderWrite));
    LiEntityClassSetCallBack(c, RlClassRead, reinterpret_cast<LtFunc>(HolderRead));
    if (!RlArchiveTagFind(kHolderTag))
        RlArchiveUserTagRegister(kHolderTag, "TableHolder", nullptr, HolderTagEnd, HolderTagWrite,
                                 HolderTagFree, nullptr, nullptr, nullptr);
    RlEntityClassSetArchiveTag(c, static_cast<int32_t>(kHolderTag));
    return c;
}

class EntityTables : public StoredClassTest
{
protected:
    void SetUp() override
    {
        StoredClassTest::SetUp();
        // Bare object streams below; holders choose their form.
        SetVersion(kStream);
        ASSERT_EQ(RlEntityTableInitialise(&table), 0u);
        holderClass = HolderClass();
        ASSERT_NE(holderClass, nullptr);
        session = LiEntityCreateSession("sess", nullptr);
        ASSERT_EQ(LiSessionSet(session), 0u);
        top = LiEntityCreateDirectory("top", nullptr);
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(LiEntitySetEntity(session, top, nullptr, 0x20000), 0u);
        glass = Child("glass");
    }
    void TearDown() override
    {
        for (LtEntity e : read)
            LiEntityDestroy(e);
        RlEntityTableDestroy(&table, 0, 0);
        LiSessionSet(nullptr);
        if (session && !RlEntityIsDestroyed(session))
            LiEntityDestroy(session);
        StoredClassTest::TearDown();
    }
    LtEntity Child(const char *name)
    {
        LtEntity m = LiEntityCreateMaterial(name, nullptr);
        EXPECT_NE(m, nullptr);
        EXPECT_EQ(LiEntitySetEntity(top, m, nullptr, 0x20000), 0u);
        return m;
    }
    // The table as a holder writes it in a form and reads it back; the
    // holder read owns what its table holds.
    Holder *RoundTrip(RlEntityTableRecord *t, LtEntity scope, LtNat32 version)
    {
        auto *h = new Holder;
        h->table = *t;
        h->scope = scope;
        LtEntity holder = RlEntityCreate("holder", holderClass, h);
        EXPECT_NE(holder, nullptr);
        const Bytes bytes = Write(holder, version);
        // The table stays the test's.
        h->table = RlEntityTableRecord{};
        RlEntityTableInitialise(&h->table);
        LiEntityDestroy(holder);
        SetVersion(kStream);
        LtEntity back = Read(bytes);
        EXPECT_NE(back, nullptr) << std::hex << version;
        if (!back)
            return nullptr;
        read.push_back(back);
        void *data = nullptr;
        RlEntityGetData(back, &data);
        return static_cast<Holder *>(data);
    }
    template <typename F>
    static Stream Written(F &&write)
    {
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        EXPECT_EQ(RlObjectStreamHeader(w), 0u);
        write(w);
        EXPECT_EQ(RlObjectStreamWriteEnd(w), 0u);
        Stream bytes(RlObjectStreamBuffer(w), RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        return bytes;
    }
    // A table of path entries only, written to a bare object stream.
    Stream WritePaths(RlEntityTableRecord *t)
    {
        return Written(
            [&](RlObjectStream *w) { EXPECT_EQ(RlEntityTableWrite(t, kRlEntityTableScopePaths, w), 0u); });
    }
    // Reads a table back from the bytes; the status of the read.
    static LtStatus ReadBare(Stream bytes, RlEntityTableRecord *t, int stop)
    {
        RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
        RlObjectStreamSetMemory(r, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
        LtStatus status = RlObjectStreamHeader(r);
        if (status == 0)
            status = RlEntityTableRead(t, stop, r);
        RlObjectStreamClose(r, false);
        return status;
    }
    // The type words of a bare stream table of path entries, with the
    // terminator.
    static std::vector<LtNat32> Words(Stream bytes)
    {
        std::vector<LtNat32> words;
        RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
        RlObjectStreamSetMemory(r, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
        EXPECT_EQ(RlObjectStreamHeader(r), 0u);
        for (;;) {
            LtNat32 word = 0;
            if (LiDataObjectRead(2, &word, r) & 2)
                break;
            words.push_back(word);
            if (word == 0 || !(word & kRlEntityTablePathBit))
                break;
            char *path = nullptr;
            EXPECT_EQ(LiDataObjectRead(6, &path, r) & 2, 0u);
            LiDeallocate(path);
        }
        RlObjectStreamClose(r, false);
        return words;
    }
    RlEntityTableRecord table{};
    _LtEntityClass *holderClass = nullptr;
    LtEntity session = nullptr, top = nullptr, glass = nullptr;
    std::vector<LtEntity> read;
};

TEST_F(EntityTables, SetAnswersThePreviousEntityAndRemoveEmptiesOnlyItsOwnEntry)
{
    LtEntity paper = Child("paper");
    EXPECT_EQ(RlEntityTableSet(&table, kMaterial, glass), nullptr);
    EXPECT_EQ(RlEntityTableSet(&table, kMaterial, paper), glass);
    EXPECT_EQ(RlEntityTableGet(&table, kMaterial), paper);
    EXPECT_EQ(RlEntityTableSet(&table, kScene, glass), nullptr);
    // A type whose entry holds another entity, or no type of the entity.
    EXPECT_EQ(RlEntityTableRemove(&table, kMaterial, glass), 0u);
    EXPECT_EQ(RlEntityTableRemove(&table, kStyle, glass), 0u);
    EXPECT_EQ(RlEntityTableRemove(&table, 0, top), 0u);
    // Type 0 finds the entry that holds it.
    EXPECT_EQ(RlEntityTableRemove(&table, 0, glass), kScene);
    EXPECT_EQ(RlEntityTableGet(&table, kScene), nullptr);
    EXPECT_EQ(RlEntityTableRemove(&table, kMaterial, paper), kMaterial);
    // Removed entries are neither collected, copied nor saved.
    LtEntityRef list = nullptr;
    EXPECT_EQ(RlEntityTableCollect(&table, kRlMaskAll, &list), 0);
    EXPECT_EQ(list, nullptr);
    RlEntityTableRecord copy{};
    ASSERT_EQ(RlEntityTableInitialise(&copy), 0u);
    EXPECT_EQ(RlEntityTableCopy(&copy, &table), 0u);
    EXPECT_EQ(Words(WritePaths(&copy)), std::vector<LtNat32>{0});
    EXPECT_EQ(RlEntityTableDestroy(&copy, 0, 1), 0u);
    EXPECT_EQ(Words(WritePaths(&table)), std::vector<LtNat32>{0});
}

// An empty table is the terminator word alone, byte for byte.
TEST_F(EntityTables, AnEmptyTableIsTheWordZero)
{
    const Stream empty = WritePaths(&table);
    const Stream zero = Written([](RlObjectStream *w) {
        LtNat32 word = 0;
        EXPECT_EQ(LiDataObjectWrite(2, &word, w), 0u);
    });
    EXPECT_EQ(empty, zero);
    RlEntityTableRecord back{};
    ASSERT_EQ(RlEntityTableInitialise(&back), 0u);
    EXPECT_EQ(ReadBare(empty, &back, 1), 0u);
    EXPECT_EQ(RlEntityTableGet(&back, kMaterial), nullptr);
    EXPECT_EQ(RlEntityTableDestroy(&back, 0, 1), 0u);
}

// Which form each scope saves an entity in, in both stored forms: read
// back, the entry is the entity (a copy) or its path.
TEST_F(EntityTables, TheScopeDecidesBetweenTheEntityAndItsPath)
{
    LtEntity loose = LiEntityCreateMaterial("loose", nullptr);
    ASSERT_NE(loose, nullptr);
    const struct
    {
        const char *what;
        LtEntity entity, scope;
        bool path;
    } cases[] = {
        {"scope 0 saves the entity", glass, kRlEntityTableScopeEntities, false},
        {"scope 1 saves the path", glass, kRlEntityTableScopePaths, true},
        {"its own tree saves the entity", glass, session, false},
        {"another tree saves the path", glass, loose, true},
    };
    for (LtNat32 version : kVersions)
        for (const auto &c : cases) {
            RlEntityTableSet(&table, kMaterial, c.entity);
            Holder *back = RoundTrip(&table, c.scope, version);
            ASSERT_NE(back, nullptr) << c.what;
            EXPECT_EQ(RlEntityTableHasPath(&back->table, kMaterial), c.path ? 1 : 0)
                << c.what << std::hex << " version " << version;
            if (!c.path) {
                LtEntity e = static_cast<LtEntity>(LiHashTableExtractRecord(back->table.store, kMaterial));
                ASSERT_NE(e, nullptr) << c.what;
                EXPECT_NE(e, c.entity) << c.what;
                EXPECT_EQ(RlEntityGetType(e, nullptr), kMaterial) << c.what;
            }
        }
    LiEntityDestroy(loose);
}

// Scope 1 turns every entry into a path; the read table resolves a path
// only once the entity is there again, and then forgets the path.
TEST_F(EntityTables, APathResolvesAfterItsEntityLoads)
{
    LtEntity scene = LiEntityCreateDirectory("scene", nullptr);
    ASSERT_EQ(LiEntitySetEntity(top, scene, nullptr, 0x20000), 0u);
    RlEntityTableSet(&table, kMaterial, glass);
    RlEntityTableSet(&table, kScene, scene);
    for (LtNat32 version : kVersions) {
        Holder *back = RoundTrip(&table, kRlEntityTableScopePaths, version);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(RlEntityTableHasPath(&back->table, kMaterial), 1);
        EXPECT_EQ(RlEntityTableHasPath(&back->table, kScene), 1);
        // The material goes before the first access: its path stays.
        LiEntityDestroy(glass);
        EXPECT_EQ(RlEntityTableGet(&back->table, kMaterial), nullptr);
        EXPECT_EQ(RlEntityTableHasPath(&back->table, kMaterial), 1);
        // It is loaded again: the next access finds it.
        glass = Child("glass");
        EXPECT_EQ(RlEntityTableGet(&back->table, kMaterial), glass) << std::hex << version;
        EXPECT_EQ(RlEntityTableHasPath(&back->table, kMaterial), 0);
        // Collect resolves the other path on its way.
        LtEntityRef list = nullptr;
        EXPECT_EQ(RlEntityTableCollect(&back->table, RlEntityMaskForFlag(kScene), &list), 1);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->entity, scene);
        EXPECT_EQ(RlEntityTableHasPath(&back->table, kScene), 0);
        RlEntityRefListFree(list);
        // The resolved entities are not the holder's.
        RlEntityTableRemove(&back->table, kMaterial, glass);
        RlEntityTableRemove(&back->table, kScene, scene);
        RlEntityTableSet(&table, kMaterial, glass);
    }
}

TEST_F(EntityTables, SetOverAnUnresolvablePathDropsThePath)
{
    RlEntityTableSet(&table, kMaterial, glass);
    RlEntityTableRecord back{};
    ASSERT_EQ(RlEntityTableInitialise(&back), 0u);
    ASSERT_EQ(ReadBare(WritePaths(&table), &back, 1), 0u);
    LiEntityDestroy(glass);
    LtEntity paper = Child("paper");
    // Remove never touches a path.
    EXPECT_EQ(RlEntityTableRemove(&back, kMaterial, paper), 0u);
    EXPECT_EQ(RlEntityTableHasPath(&back, kMaterial), 1);
    EXPECT_EQ(RlEntityTableSet(&back, kMaterial, paper), nullptr);
    EXPECT_EQ(RlEntityTableHasPath(&back, kMaterial), 0);
    EXPECT_EQ(RlEntityTableGet(&back, kMaterial), paper);
    // A glass loaded later does not come back into the entry.
    Child("glass");
    EXPECT_EQ(RlEntityTableGet(&back, kMaterial), paper);
    EXPECT_EQ(RlEntityTableDestroy(&back, 0, 0), 0u);
}

// An unresolved path is saved as the path it is, beside entities saved
// themselves.
TEST_F(EntityTables, AnUnresolvedPathIsSavedAsItIs)
{
    RlEntityTableSet(&table, kMaterial, glass);
    RlEntityTableRecord paths{};
    ASSERT_EQ(RlEntityTableInitialise(&paths), 0u);
    ASSERT_EQ(ReadBare(WritePaths(&table), &paths, 1), 0u);
    LiEntityDestroy(glass);
    glass = nullptr;
    LtEntity scene = LiEntityCreateDirectory("scene", nullptr);
    ASSERT_EQ(LiEntitySetEntity(top, scene, nullptr, 0x20000), 0u);
    RlEntityTableSet(&paths, kScene, scene);
    for (LtNat32 version : kVersions) {
        Holder *back = RoundTrip(&paths, kRlEntityTableScopeEntities, version);
        ASSERT_NE(back, nullptr);
        LtEntity e = RlEntityTableGet(&back->table, kScene);
        ASSERT_NE(e, nullptr);
        EXPECT_NE(e, scene);
        EXPECT_STREQ(RlEntityGetName(e), "scene");
        EXPECT_EQ(RlEntityTableHasPath(&back->table, kMaterial), 1) << std::hex << version;
        EXPECT_EQ(RlEntityTableHasPath(&back->table, kScene), 0);
    }
    RlEntityTableRemove(&paths, kScene, scene);
    EXPECT_EQ(RlEntityTableDestroy(&paths, 0, 0), 0u);
}

// A render style cannot be written at stream version 9: its entry stays
// out of the holder's table.
TEST_F(EntityTables, AnEntryItsVersionCannotWriteIsLeftOut)
{
    _LtEntityClass *c = RlEntityClassFind(kRlRenderStyleClass);
    auto *r = static_cast<RlRenderStyleRecord *>(LiFreeListAllocate(c->privateList));
    std::memset(r, 0, sizeof *r);
    LtEntity style = RlEntityCreate("style", c, r);
    ASSERT_NE(style, nullptr);
    ASSERT_EQ(LiEntitySetEntity(top, style, nullptr, 0x20000), 0u);
    RlEntityTableSet(&table, kStyle, style);
    RlEntityTableSet(&table, kMaterial, glass);
    Holder *back = RoundTrip(&table, kRlEntityTableScopePaths, 0x05061300);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(RlEntityTableHasPath(&back->table, kMaterial), 1);
    EXPECT_EQ(RlEntityTableHasPath(&back->table, kStyle), 0);
    EXPECT_EQ(LiHashTableExtractRecord(back->table.store, kStyle), nullptr);
    // The current version writes it.
    back = RoundTrip(&table, kRlEntityTableScopePaths, kVersions[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(RlEntityTableHasPath(&back->table, kStyle), 1);
}

TEST_F(EntityTables, ACopyDuplicatesPathsAndEntitiesAndKeepsItsOwnEntries)
{
    RlEntityTableSet(&table, kMaterial, glass);
    RlEntityTableRecord paths{};
    ASSERT_EQ(RlEntityTableInitialise(&paths), 0u);
    ASSERT_EQ(ReadBare(WritePaths(&table), &paths, 1), 0u);
    LtEntity scene = LiEntityCreateDirectory("scene", nullptr);
    RlEntityTableSet(&paths, kScene, scene);
    RlEntityTableRecord copy{};
    ASSERT_EQ(RlEntityTableInitialise(&copy), 0u);
    LtEntity own = Child("own");
    RlEntityTableSet(&copy, kSpace, own);
    ASSERT_EQ(RlEntityTableCopy(&copy, &paths), 0u);
    EXPECT_EQ(RlEntityTableHasPath(&copy, kMaterial), 1);
    LtEntity copied = RlEntityTableGet(&copy, kScene);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, scene);
    EXPECT_STREQ(RlEntityGetName(copied), "scene");
    EXPECT_EQ(RlEntityTableGet(&copy, kSpace), own);
    // Each resolves its own path: the copy's string is its own.
    EXPECT_EQ(RlEntityTableGet(&copy, kMaterial), glass);
    EXPECT_EQ(RlEntityTableHasPath(&paths, kMaterial), 1);
    EXPECT_EQ(RlEntityTableGet(&paths, kMaterial), glass);
    RlEntityTableRemove(&copy, kSpace, own);
    RlEntityTableRemove(&copy, kMaterial, glass);
    RlEntityTableRemove(&paths, kMaterial, glass);
    EXPECT_EQ(RlEntityTableDestroy(&copy, 0, 1), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(copied));
    EXPECT_EQ(RlEntityTableDestroy(&paths, 0, 1), 0u);
}

// Damaged streams: the exact status, nothing of the failed entry kept,
// and the entries after it read only when the reader goes on.
TEST_F(EntityTables, AFailedEntryStopsOrIsSkippedByTheFlag)
{
    RlEntityTableSet(&table, kScene, top);
    const Stream good = WritePaths(&table);
    // A path entry with an empty path, then the good table.
    const Stream emptyPath = Written([&](RlObjectStream *w) {
        LtNat32 word = kMaterial | kRlEntityTablePathBit;
        EXPECT_EQ(LiDataObjectWrite(2, &word, w), 0u);
        const char *empty = "";
        EXPECT_EQ(LiDataObjectWrite(6, &empty, w), 0u);
        EXPECT_EQ(RlEntityTableWrite(&table, kRlEntityTableScopePaths, w), 0u);
    });
    for (int stop : {1, 0}) {
        RlEntityTableRecord back{};
        ASSERT_EQ(RlEntityTableInitialise(&back), 0u);
        EXPECT_EQ(ReadBare(emptyPath, &back, stop), stop ? 2u : 0u) << stop;
        EXPECT_EQ(RlEntityTableHasPath(&back, kMaterial), 0) << stop;
        EXPECT_EQ(RlEntityTableHasPath(&back, kScene), stop ? 0 : 1) << stop;
        EXPECT_EQ(RlEntityTableDestroy(&back, 1, 0), 0u);
    }
    // Streams that end too early: the object reader's status for the
    // object that is missing (2 at the end marker); an entry read before
    // stays for the owner to release, a half entry is never stored.
    LtNat32 pathWord = kScene | kRlEntityTablePathBit;
    const Stream noPath =
        Written([&](RlObjectStream *w) { EXPECT_EQ(LiDataObjectWrite(2, &pathWord, w), 0u); });
    const Stream noTerminator = Written([&](RlObjectStream *w) {
        EXPECT_EQ(LiDataObjectWrite(2, &pathWord, w), 0u);
        const char *path = "sess/top";
        EXPECT_EQ(LiDataObjectWrite(6, &path, w), 0u);
    });
    const struct
    {
        const char *what;
        const Stream &bytes;
        int kept;
    } cut[] = {{"no path after its type word", noPath, 0}, {"no terminator", noTerminator, 1}};
    for (const auto &c : cut) {
        RlEntityTableRecord back{};
        ASSERT_EQ(RlEntityTableInitialise(&back), 0u);
        EXPECT_EQ(ReadBare(c.bytes, &back, 1), 2u) << c.what;
        EXPECT_EQ(RlEntityTableHasPath(&back, kScene), c.kept) << c.what;
        EXPECT_EQ(RlEntityTableDestroy(&back, 1, 0), 0u);
    }
    // Every byte of the stored table damaged in turn: whatever the read
    // answers, an entry it kept is whole.
    const Stream nothing = Written([](RlObjectStream *) {});
    for (size_t at = nothing.size() / 2; at < good.size(); ++at) {
        Stream bytes = good;
        bytes[at] ^= 0x5A;
        RlEntityTableRecord back{};
        ASSERT_EQ(RlEntityTableInitialise(&back), 0u);
        const LtStatus status = ReadBare(bytes, &back, 1);
        if (RlEntityTableHasPath(&back, kScene)) {
            const auto *path = static_cast<const char *>(LiHashTableExtractRecord(back.store, kScene));
            ASSERT_NE(path, nullptr) << at;
            EXPECT_NE(*path, '\0') << at;
        } else {
            EXPECT_EQ(status & 2, 2u) << "a read that kept nothing failed, at " << at;
        }
        EXPECT_EQ(RlEntityTableDestroy(&back, 1, 0), 0u);
    }
}

// A keyed table of a session or view read from a stored table: entities
// as they are, a path found now, one that finds nothing dropped; the
// entity a path found stays where it is.
TEST_F(EntityTables, AKeyedTableTakesEntitiesAndResolvedPaths)
{
    RlEntityTableSet(&table, kMaterial, glass);
    RlEntityTableSet(&table, kScene, top);
    LtEntity paper = Child("paper");
    RlEntityTableSet(&table, kSpace, paper);
    const Stream three = WritePaths(&table);
    LiEntityDestroy(paper);
    RlEntityTable keyed;
    RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
    Stream copy = three;
    RlObjectStreamSetMemory(r, copy.data(), static_cast<LtNat32>(copy.size()), false);
    ASSERT_EQ(RlObjectStreamHeader(r), 0u);
    EXPECT_EQ(RlEntityTableStreamRead(keyed, true, r), 0u);
    RlObjectStreamClose(r, false);
    EXPECT_EQ(keyed.size(), 2u) << "the path of the destroyed paper is dropped";
    EXPECT_EQ(keyed[kMaterial], glass);
    EXPECT_EQ(keyed[kScene], top);
    EXPECT_FALSE(RlEntityIsDestroyed(glass));
    EXPECT_FALSE(RlEntityIsDestroyed(top));
}

// ---- Archive elements ----------------------------------------------------------

// A table element and its entry elements read by hand: the entry's end
// stores into the table its parent element began.
struct TableElements
{
    LcElementFrame table, entry;
    LcTagAttributes tableAttributes, entryAttributes;
    LcValueRing tableValues, entryValues;
    TableElements()
    {
        table.attributes = &tableAttributes;
        table.values = &tableValues;
        table.tag = RlArchiveTagFind(kRlEntityTableElementTag);
        entry.attributes = &entryAttributes;
        entry.values = &entryValues;
        entry.parent = &table;
        entry.tag = RlArchiveTagFind(kRlEntityTableEntryTag);
    }
    ~TableElements()
    {
        if (table.resultValue) {
            RlArchiveValue v;
            v.value = table.resultValue;
            RlEntityTableArchiveFree(&v);
        }
        table.values = nullptr;
        entry.values = nullptr;
    }
    void Entry(const LtData *type, const char *path)
    {
        if (type) {
            EXPECT_EQ(RlArchiveAttributeSet(&entryAttributes, 1, type, 0), 0u);
        }
        if (path) {
            EXPECT_EQ(RlArchiveAttributeSetString(&entryAttributes, 2, path), 0u);
        }
    }
    RlEntityTableRecord *Table() const { return reinterpret_cast<RlEntityTableRecord *>(table.userWord); }
};

TEST_F(EntityTables, ArchiveEntriesStoreIntoTheirTableAndAFailedTableReleasesAll)
{
    const LtNat32 live = RlEntityLiveCount();
    const struct
    {
        const char *what;
        bool hasType;
        LtNat32 word;
        const char *path;
        bool withEntity;
        LtStatus status;
    } cases[] = {
        {"a path", true, kMaterial | kRlEntityTablePathBit, "/top/glass", false, 0},
        {"an entity", true, kScene, nullptr, true, 0},
        {"no entity child stores an empty entry", true, kSpace, nullptr, false, 0},
        {"an empty path", true, kStyle | kRlEntityTablePathBit, "", false, 2},
        {"no path", true, kStyle | kRlEntityTablePathBit, nullptr, false, 2},
        {"no type", false, 0, nullptr, true, 2},
    };
    for (const auto &c : cases) {
        TableElements e;
        ASSERT_EQ(RlEntityTableArchiveBegin(&e.table), 0u) << c.what;
        ASSERT_NE(e.Table(), nullptr);
        const LtData type = RlDataNat32(c.word);
        e.Entry(c.hasType ? &type : nullptr, c.path);
        LtEntity made = nullptr;
        if (c.withEntity) {
            made = LiEntityCreateDirectory("read", nullptr);
            RlArchiveValue v;
            v.code = 0x17000A;
            v.value = RlEntityNodeOf(made);
            e.entryValues.Append(v);
        }
        EXPECT_EQ(RlEntityTableEntryArchiveEnd(&e.entry, 0), c.status) << c.what;
        if (c.status == 0) {
            const LtNat32 t = c.word & ~kRlEntityTablePathBit;
            EXPECT_EQ(RlEntityTableHasPath(e.Table(), t), c.path ? 1 : 0) << c.what;
            if (made) {
                EXPECT_EQ(LiHashTableExtractRecord(e.Table()->store, t), made) << c.what;
                EXPECT_EQ(e.entryValues.Head()->record.value, nullptr) << "taken over";
            }
            ASSERT_EQ(RlEntityTableArchiveEnd(&e.table, 0), 0u) << c.what;
            EXPECT_EQ(e.table.resultValue != nullptr, true) << c.what;
        } else {
            // The failure fails the table, which releases what it held.
            EXPECT_EQ(RlEntityTableArchiveEnd(&e.table, c.status), c.status) << c.what;
            EXPECT_EQ(e.table.resultValue, nullptr) << c.what;
            // An entity child the failed entry did not take is the read's.
            if (made) {
                e.entryValues.Head()->record = RlArchiveValue{};
                LiEntityDestroy(made);
            }
        }
    }
    EXPECT_EQ(RlEntityLiveCount(), live);
    // An element already failed keeps its status.
    TableElements e;
    ASSERT_EQ(RlEntityTableArchiveBegin(&e.table), 0u);
    EXPECT_EQ(RlEntityTableEntryArchiveEnd(&e.entry, 0x20000006), 0x20000006u);
    EXPECT_EQ(RlEntityTableArchiveEnd(&e.table, 0x20000006), 0x20000006u);
    // No table to write.
    RlEntityTableWriting none{nullptr, nullptr};
    EXPECT_EQ(RlEntityTableArchiveWrite(nullptr, &none, nullptr), 0x20000012u);
}

} // namespace
