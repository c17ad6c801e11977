// A saved solution read back through the mesh module's reader: before any
// step only the state primitive; after a solve each entity's mesh copy and
// its patch primitive, whose polygons give every patch's unshot radiosity,
// its vertices and the number its elements carry; the state words; the
// properties kept; and the saves refused.
#include "../../lirlaio/tests/CallerStore.h"
#include "RadiosityBoxScene.h"
#include "licrypto.h"
#include "lirlaio.h"
#include "liiomgr.h"
#include "limeshio.h"
#include "liobject.h"
#include "rp_sarch.h"
#include "rp_shoot.h"
#include "rp_source.h"
#include "rp_save.h"
#include "rp_swords.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <map>
#include <set>
#include <vector>

LI_EXPORT LtStatus LiEntryMeshIO(LtNat32 query, LtData *answer);

namespace
{

class RadiositySave : public RadiosityBoxScene
{
protected:
    std::vector<LtEntryFunc> ExtraModules() override
    {
        return {LiEntryObject, LiEntryIOManager, LiEntryMeshIO};
    }
    void TearDown() override
    {
        Forget();
        RadiosityBoxScene::TearDown();
    }

    static void UseFile(FILE *file)
    {
        LtData d{};
        d.type = LtTypeGenericPtr;
        d.value.ptr = file;
        ASSERT_EQ(LiControlSet(0x460001, &d), 0u);
    }
    // Saves into a file of no name and loads it back; the status of the
    // save.
    LtStatus SaveAndLoad(std::vector<unsigned char> *bytes = nullptr)
    {
        Forget();
        FILE *f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        UseFile(f);
        const LtStatus status = LiRadiositySave();
        std::fflush(f);
        size_ = std::ftell(f);
        std::rewind(f);
        if (bytes) {
            bytes->resize(static_cast<size_t>(size_));
            EXPECT_EQ(std::fread(bytes->data(), 1, bytes->size(), f), bytes->size());
            std::rewind(f);
        }
        if (status == 0) {
            LtReference *list = LiMeshLoad();
            for (LtReference *node = list ? list->next : nullptr; node; node = node->next) {
                loaded_.push_back(static_cast<LtPrimitive>(node->object));
                if (node == list)
                    break;
            }
            LiPrimitiveReferenceDestroy(list, 0);
        }
        UseFile(nullptr);
        std::fclose(f);
        return status;
    }
    // Loaded pointer values are keys of the loader's number kind: the
    // primitives go with them.
    void Forget()
    {
        for (LtPrimitive p : loaded_)
            LiPrimitiveDestroy(p);
        loaded_.clear();
    }
    static std::vector<void *> Ring(LtPrimitive p, LtNat32 first, LtNat32 next)
    {
        std::vector<void *> out;
        for (void *r = RlModelFirst(p, first), *head = r; r;) {
            out.push_back(r);
            r = RlModelNext(p, r, next);
            if (r == head)
                break;
        }
        return out;
    }
    static std::vector<void *> Polygons(LtPrimitive p)
    {
        return Ring(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT);
    }
    static std::vector<void *> Vertices(LtPrimitive p)
    {
        return Ring(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    }
    template <typename T, size_t N>
    static std::array<T, N> Words(LtPrimitive p, void *record, LtNat32 id)
    {
        std::array<T, N> out{};
        const unsigned char *place = RlModelPlace(p, record, id);
        EXPECT_NE(place, nullptr) << id;
        if (place)
            std::memcpy(out.data(), place, sizeof out);
        return out;
    }
    static LtNat32 Number(LtPrimitive p, void *polygon)
    {
        const unsigned char *place = RlModelPlace(p, polygon, kRlPropPatch);
        EXPECT_NE(place, nullptr);
        return LiMeshLoadedNumber(place);
    }
    static std::vector<RlRadiosityEntity *> Entities()
    {
        std::vector<RlRadiosityEntity *> out;
        for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
            out.push_back(e);
        return out;
    }
    // The state primitive's fixed vertices and its words against a fresh
    // fill from the module's state.
    void ExpectStatePrimitive(LtPrimitive state)
    {
        std::vector<void *> fixed = Vertices(state);
        ASSERT_EQ(fixed.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const double *at = RlModelDoubles(state, fixed[i], LI_PROP_VERT_WORLD);
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(at[0], i == 0 ? 1.0 : 0.0);
            EXPECT_EQ(at[1], i == 1 ? 1.0 : 0.0);
            EXPECT_EQ(at[2], i == 2 ? 1.0 : 0.0);
        }
        LtInt32 expected[kRlStateWords];
        ASSERT_EQ(RlRadiosityStateWordsFill(expected), 0u);
        const auto words = Words<LtInt32, kRlStateWords>(state, RlPrimitiveRecord(state), kRlSaveState);
        for (size_t i = 0; i < kRlStateWords; ++i)
            EXPECT_EQ(words[i], expected[i]) << "state word " << i;
        EXPECT_EQ(words[0], 7);
    }
    void Solve(double percent)
    {
        const LtData target = RlDataReal(percent, LtTypeFloat);
        ASSERT_EQ(LiControlSet(0x60026, &target), 0u);
        ASSERT_EQ(LiExecute(0x60007), 0u);
    }

    std::vector<LtPrimitive> loaded_;
    long size_ = 0;
};

TEST_F(RadiositySave, BeforeAnyStepOnlyTheStatePrimitiveIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.5, 0.5}, 1.0));
    ASSERT_EQ(SaveAndLoad(), 0u);
    ASSERT_EQ(loaded_.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(ExpectStatePrimitive(loaded_[0]));
    EXPECT_EQ((Words<LtInt32, kRlStateWords>(loaded_[0], RlPrimitiveRecord(loaded_[0]), kRlSaveState)[1]), 0)
        << "no pending batch";
    const std::vector<void *> polygons = Polygons(loaded_[0]);
    ASSERT_EQ(polygons.size(), 1u) << "one polygon without a batch";
    EXPECT_EQ((Words<LtInt32, kRlSaveSourceWords>(loaded_[0], polygons[0], kRlSaveSource)),
              (std::array<LtInt32, kRlSaveSourceWords>{}));
}

// The bytes of a stepless save, written out by hand from the file layout:
// the header, six property descriptions (the state words, the patch and
// source properties, the world position the fixed vertices carry, the
// flags last), and the one state primitive with its three fixed vertices
// and one polygon.
TEST_F(RadiositySave, AStepLessSaveHasTheseBytes)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    std::vector<unsigned char> bytes;
    ASSERT_EQ(SaveAndLoad(&bytes), 0u);
    std::vector<unsigned char> expected = {'R', 'L', 'M', 'B'};
    auto word = [&expected](uint32_t w) {
        for (int k = 0; k < 4; ++k)
            expected.push_back(static_cast<unsigned char>(w >> (8 * k)));
    };
    auto real = [&word](double d) {
        uint64_t bits = 0;
        std::memcpy(&bits, &d, 8);
        word(static_cast<uint32_t>(bits));
        word(static_cast<uint32_t>(bits >> 32));
    };
    const struct
    {
        uint32_t id;
        const char *name;
        uint32_t type, count, size;
    } properties[] = {{315, "liradios:save_state", LtTypeInt32, 67, 268},
                      {536, "liradios:patch_unshot", LtTypeFloat, 3, 24},
                      {537, "liradios:patch_vertices", LtTypeNat32, 3, 12},
                      {538, "liradios:save_source", LtTypeInt32, 9, 36},
                      {1025, "ligeom:world", LtTypeFloat, 3, 24},
                      {258, "ligeom:flags", 39, 0, 0}};
    uint32_t table = 0;
    for (const auto &p : properties)
        table += 16 + static_cast<uint32_t>(std::strlen(p.name)) + 1;
    for (uint32_t w : {2u, 8u, 4u, 6u, 1u, table, 0u})
        word(w);
    for (const auto &p : properties) {
        word(p.id);
        expected.insert(expected.end(), p.name, p.name + std::strlen(p.name) + 1);
        word(p.type);
        word(p.count);
        word(p.size);
    }
    // The primitive: 3 vertices, no edges, 1 polygon, 4 properties held.
    for (uint32_t w : {0u, 3u, 0u, 1u, 4u, 315u, 538u, 1025u, 258u})
        word(w);
    LtInt32 state[kRlStateWords];
    ASSERT_EQ(RlRadiosityStateWordsFill(state), 0u);
    for (LtInt32 w : state)
        word(static_cast<uint32_t>(w));
    word(0x20003); // flags: a polygon mesh storing its bounds
    for (int v = 0; v < 3; ++v)
        for (int c = 0; c < 3; ++c)
            real(c == v ? 1.0 : 0.0);
    for (int k = 0; k < 9; ++k)
        word(0); // no source
    for (uint32_t w : {0u, 1u, 2u, 0xFFFFFFFFu})
        word(w);
    ASSERT_EQ(bytes.size(), expected.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], expected[i]) << "byte " << i;
}

// The strongest check of the pairs: a solve to half way, saved; every
// loaded copy has its entity's vertex colours, every patch polygon its
// patch's unshot radiosity and vertices, and the elements carrying a
// patch's number are exactly that patch's elements.
TEST_F(RadiositySave, ASolvedBoxSavesEveryEntitysCopyAndPatches)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.6));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.3, 0.4, 0.6}, 1.0));
    ASSERT_NO_FATAL_FAILURE(Solve(50));
    const std::vector<RlRadiosityEntity *> entities = Entities();
    ASSERT_EQ(entities.size(), 6u);
    const std::vector<double> before = Colours();
    ASSERT_EQ(SaveAndLoad(), 0u);
    EXPECT_EQ(Colours(), before) << "the save leaves the solution as it was";
    ASSERT_EQ(loaded_.size(), 2 * entities.size() + 1);
    ASSERT_NO_FATAL_FAILURE(ExpectStatePrimitive(loaded_.back()));
    std::set<LtNat32> numbers;
    for (size_t i = 0; i < entities.size(); ++i) {
        SCOPED_TRACE(i);
        const RlRadiosityEntity *e = entities[i];
        LtPrimitive copy = loaded_[2 * i], patches = loaded_[2 * i + 1];
        EXPECT_NE(RlModelPlace(patches, Polygons(patches)[0], kRlSavePatchUnshot), nullptr);
        EXPECT_EQ(RlModelPlace(copy, RlPrimitiveRecord(copy), kRlSaveState), nullptr);
        const std::vector<void *> vertices = Vertices(copy), original = Vertices(e->mesh);
        ASSERT_EQ(vertices.size(), original.size());
        for (size_t v = 0; v < vertices.size(); ++v)
            for (LtNat32 id : {LI_PROP_VERT_WORLD, LI_PROP_VERT_COLOUR})
                ASSERT_EQ(std::memcmp(RlModelDoubles(copy, vertices[v], id),
                                      RlModelDoubles(e->mesh, original[v], id), 24),
                          0)
                    << "vertex " << v << " property " << id;
        // Original elements by their patch, loaded elements by number.
        const std::vector<void *> elements = Polygons(copy), made = Polygons(e->mesh);
        ASSERT_EQ(elements.size(), made.size());
        std::map<LtNat32, std::set<size_t>> byNumber;
        for (size_t q = 0; q < elements.size(); ++q)
            byNumber[Number(copy, elements[q])].insert(q);
        const std::vector<void *> polygons = Polygons(patches);
        size_t k = 0;
        for (const RlRadiosityPatch *patch = e->patches; patch; patch = patch->next, ++k) {
            ASSERT_LT(k, polygons.size());
            const auto unshot = Words<LtFloat, 3>(patches, polygons[k], kRlSavePatchUnshot);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(unshot[c], patch->unshot[c]);
            const auto places = Words<LtNat32, 3>(patches, polygons[k], kRlSavePatchVertices);
            for (int c = 0; c < 3; ++c) {
                ASSERT_LT(places[c], original.size());
                EXPECT_EQ(original[places[c]], patch->vertices[c]) << "patch " << k << " corner " << c;
            }
            const LtNat32 number = Number(patches, polygons[k]);
            EXPECT_NE(number, 0u);
            EXPECT_TRUE(numbers.insert(number).second) << "number " << number << " given to two patches";
            std::set<size_t> own;
            for (size_t q = 0; q < made.size(); ++q)
                if (RlRadiosityElementPatch(e->mesh, made[q]) == patch)
                    own.insert(q);
            EXPECT_FALSE(own.empty());
            EXPECT_EQ(byNumber[number], own) << "patch " << k;
            // Each polygon refers to the three fixed vertices.
            EXPECT_EQ(RlRingCount(RlPolygonRing(patches, polygons[k])), 3u);
        }
        EXPECT_EQ(k, polygons.size()) << "one polygon per patch, in chain order";
    }
}

TEST_F(RadiositySave, AnEntityWithoutPatchesHasOnePolygonWithoutAPatch)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.5, 0.5}, 1.0));
    ASSERT_NO_FATAL_FAILURE(Solve(50));
    RlRadiosityEntity *e = Entities().back();
    // The entity keeps its copy but loses its patches (as an entity not
    // yet meshed has none).
    RlRadiosityPatch *chain = e->patches;
    e->patches = nullptr;
    const LtStatus status = SaveAndLoad();
    e->patches = chain;
    ASSERT_EQ(status, 0u);
    ASSERT_EQ(loaded_.size(), 13u);
    LtPrimitive patches = loaded_[11];
    const std::vector<void *> polygons = Polygons(patches);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(Number(patches, polygons[0]), 0u);
    EXPECT_EQ((Words<LtFloat, 3>(patches, polygons[0], kRlSavePatchUnshot)), (std::array<LtFloat, 3>{}));
    EXPECT_EQ((Words<LtNat32, 3>(patches, polygons[0], kRlSavePatchVertices)), (std::array<LtNat32, 3>{}));
}

// Of the kit's fixed properties only the keep lists' are written, every
// property an application declared is, and the flags come last.
TEST_F(RadiositySave, ApplicationPropertiesAreKeptAndTheKitsOnlyFromTheKeepLists)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.5, 0.5}, 1.0));
    ASSERT_NO_FATAL_FAILURE(Solve(50));
    const LtNat32 own = LiPolygonDeclareProperty("review:wear", LtTypeFloat, 1);
    ASSERT_NE(own, 0u);
    LtPrimitive mesh = Entities()[2]->mesh;
    // A value to set is the bytes its pointer names.
    LtFloat worn = 0.75;
    LtData wear{};
    wear.type = LtTypeFloat;
    wear.value.ptr = &worn;
    ASSERT_EQ(LiPolygonSetProperty(mesh, Polygons(mesh)[0], own, &wear), 0u);
    const std::vector<LtNat32> ids = RlRadiositySaveProperties();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), LtNat32{LI_PROP_PRIM_FLAGS});
    const std::set<LtNat32> listed(ids.begin(), ids.end());
    for (LtNat32 id : {262u, 266u, 315u, 518u, 528u, 536u, 537u, 538u, 1025u, 1028u, own})
        EXPECT_TRUE(listed.count(id)) << id;
    // Bounds, links and edge records are the writer's or rebuilt.
    for (LtNat32 id : {257u, 267u, 514u, 516u, 1026u, 768u, 769u})
        EXPECT_FALSE(listed.count(id)) << id;
    for (LtNat32 id : ids)
        EXPECT_FALSE(id >= 768 && id < 1024) << "edge property " << id;
    ASSERT_EQ(SaveAndLoad(), 0u);
    ASSERT_EQ(loaded_.size(), 13u);
    const auto back = Words<LtFloat, 1>(loaded_[4], Polygons(loaded_[4])[0], own);
    EXPECT_EQ(back[0], 0.75);
}

// An application interrupt on every third poll.
struct Interrupts
{
    static inline int calls = 0;
    static LtStatus Poll() { return ++calls % 3 == 0 ? 1 : 0; }
};

// A batch of patches interrupted part way: one source polygon per batch
// source in batch order, each naming its patch by the number that patch's
// polygon and elements carry in the same file, and its entity's place.
TEST_F(RadiositySave, APendingBatchGivesEachSourceItsPatchNumber)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.6));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.3, 0.4, 0.6}, 1.0));
    ASSERT_NO_FATAL_FAILURE(Solve(20));
    RlRadiosityState &s = State();
    s.interrupt = reinterpret_cast<LtFunc>(Interrupts::Poll);
    s.updateBudget = 1;
    s.shootersPerStep = 3;
    s.shootersToShoot = 3;
    Interrupts::calls = 0;
    RlRadiosityShoot(0x60001, nullptr);
    std::vector<const RlRadiositySource *> batch;
    for (const RlRadiositySource *b = RlRadiosityShootPendingBatch(); b; b = b->next)
        batch.push_back(b);
    ASSERT_GE(batch.size(), 2u) << "a batch of patches waits";
    const std::vector<RlRadiosityEntity *> entities = Entities();
    ASSERT_EQ(SaveAndLoad(), 0u);
    ASSERT_EQ(loaded_.size(), 13u);
    LtPrimitive state = loaded_.back();
    ASSERT_NO_FATAL_FAILURE(ExpectStatePrimitive(state));
    const std::vector<void *> sources = Polygons(state);
    ASSERT_EQ(sources.size(), batch.size());
    for (size_t i = 0; i < batch.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(batch[i]->kind, kRlSourcePatch);
        const auto w = Words<LtInt32, kRlSaveSourceWords>(state, sources[i], kRlSaveSource);
        EXPECT_EQ(w[0], 0);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(RlRadiosityStateWordsDouble(w.data(), 1 + 2 * c), batch[i]->data->unshot[c]);
        const auto *patch = static_cast<const RlRadiosityPatch *>(batch[i]->data->geometry);
        size_t place = 0;
        while (place < entities.size() && entities[place] != patch->entity)
            ++place;
        ASSERT_EQ(w[8], static_cast<LtInt32>(place));
        // The patch's polygon in its entity's patch primitive carries the
        // same number.
        size_t k = 0;
        for (const RlRadiosityPatch *p = patch->entity->patches; p != patch; p = p->next)
            ++k;
        LtPrimitive patches = loaded_[2 * place + 1];
        ASSERT_LT(k, Polygons(patches).size());
        EXPECT_EQ(static_cast<LtNat32>(w[7]), Number(patches, Polygons(patches)[k]));
        EXPECT_NE(w[7], 0);
    }
}

// A light's batch interrupted: its source polygon holds 1 and the light's
// place in the source list, zeros for a point light's colour.
TEST_F(RadiositySave, APendingLightNamesItsPlaceInTheSourceList)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.6));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.3, 0.4, 0.6}, 1.0));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.7, 0.4, 0.6}, 2.0));
    ASSERT_EQ(LiExecute(0x60005) & 2u, 0u);
    RlRadiosityState &s = State();
    s.interrupt = reinterpret_cast<LtFunc>(Interrupts::Poll);
    s.updateBudget = 1;
    Interrupts::calls = 0;
    RlRadiosityShoot(0x60001, nullptr);
    std::vector<const RlRadiositySource *> batch;
    for (const RlRadiositySource *b = RlRadiosityShootPendingBatch(); b; b = b->next)
        batch.push_back(b);
    ASSERT_FALSE(batch.empty());
    ASSERT_EQ(SaveAndLoad(), 0u);
    LtPrimitive state = loaded_.back();
    ASSERT_NO_FATAL_FAILURE(ExpectStatePrimitive(state));
    const std::vector<void *> sources = Polygons(state);
    ASSERT_EQ(sources.size(), batch.size());
    for (size_t i = 0; i < batch.size(); ++i) {
        const auto w = Words<LtInt32, kRlSaveSourceWords>(state, sources[i], kRlSaveSource);
        LtNat32 place = 99;
        ASSERT_EQ(RlRadiositySourceIndexOfLight(const_cast<RlRadiositySource *>(batch[i]), &place), 0u);
        EXPECT_EQ(
            w, (std::array<LtInt32, kRlSaveSourceWords>{1, 0, 0, 0, 0, 0, 0, static_cast<LtInt32>(place), 0}))
            << i;
    }
}

TEST_F(RadiositySave, RefusedSavesWriteNothing)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.5));
    // Meshed without lights: stage 6 has no source to count.
    ASSERT_EQ(LiExecute(0x60005), 0x20000010u);
    ASSERT_EQ(State().meshingStage, 6u);
    EXPECT_EQ(SaveAndLoad(), 0x40000002u);
    EXPECT_EQ(size_, 0) << "nothing written";
    EXPECT_TRUE(loaded_.empty());
    ASSERT_EQ(RlRadiositySaveUndeclare(), 0u);
    EXPECT_EQ(SaveAndLoad(), 0x40000012u) << "before the declarations";
    EXPECT_EQ(size_, 0);
    ASSERT_EQ(RlRadiositySaveDeclare(), 0u);
}

// A stream of the header, the solution object (the file handed over, or
// none) and the end marker.
std::vector<unsigned char> WriteObject(FILE *file, LtStatus *status)
{
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamWrite);
    EXPECT_EQ(RlObjectStreamHeader(s), 0u);
    *status = LiDataObjectWrite(kRlSolutionObject, &file, s);
    EXPECT_EQ(RlObjectStreamWriteEnd(s), 0u);
    std::vector<unsigned char> bytes(RlObjectStreamBuffer(s),
                                     RlObjectStreamBuffer(s) + RlObjectStreamLength(s));
    RlObjectStreamClose(s, true);
    return bytes;
}

LtStatus ReadObject(std::vector<unsigned char> bytes, FILE *file)
{
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(s, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    LtStatus status = RlObjectStreamHeader(s);
    if (!(status & 2))
        status |= LiDataObjectRead(kRlSolutionObject, &file, s);
    RlObjectStreamClose(s, false);
    return status;
}

std::vector<unsigned char> Content(FILE *file)
{
    std::vector<unsigned char> bytes;
    EXPECT_EQ(RlRadiosityFileReadWhole(file, &bytes), 0u);
    return bytes;
}

// The data-object form: a solve's saved mesh goes through a stream and,
// read with a file handed over, lands in the file as the save wrote it;
// a longer old content is cut off. The file's own content makes the
// object when one is handed to the writer.
TEST_F(RadiositySave, TheDataObjectCarriesTheSavedMeshIntoAHandedOverFile)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.6));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.3, 0.4, 0.6}, 1.0));
    ASSERT_NO_FATAL_FAILURE(Solve(50));
    std::vector<unsigned char> direct;
    ASSERT_EQ(SaveAndLoad(&direct), 0u);
    ASSERT_GT(direct.size(), 1000u);
    LtStatus status = 1;
    const std::vector<unsigned char> object = WriteObject(nullptr, &status);
    ASSERT_EQ(status, 0u);
    EXPECT_LT(object.size(), direct.size()) << "compressed";

    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::vector<unsigned char> stale(direct.size() * 2, 0xEE);
    ASSERT_EQ(std::fwrite(stale.data(), 1, stale.size(), file), stale.size());
    EXPECT_EQ(ReadObject(object, file), 0u);
    EXPECT_EQ(Content(file), direct) << "the file holds the saved mesh and nothing after it";

    // The file's content is the object's mesh when it is handed over.
    const std::vector<unsigned char> again = WriteObject(file, &status);
    ASSERT_EQ(status, 0u);
    FILE *other = std::tmpfile();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(ReadObject(again, other), 0u);
    EXPECT_EQ(Content(other), direct);
    std::fclose(other);
    std::fclose(file);
}

// Every cut of the object is refused and leaves the handed-over file as it
// was; without a file the object is restored, and the restore's answer is
// passed back (refused over a solution, never 0).
TEST_F(RadiositySave, ACutObjectIsRefusedAndLeavesTheFile)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.6));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.3, 0.4, 0.6}, 1.0));
    ASSERT_NO_FATAL_FAILURE(Solve(20));
    LtStatus status = 1;
    const std::vector<unsigned char> object = WriteObject(nullptr, &status);
    ASSERT_EQ(status, 0u);
    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::vector<unsigned char> kept = {'k', 'e', 'p', 't'};
    ASSERT_EQ(std::fwrite(kept.data(), 1, kept.size(), file), kept.size());
    // Cuts through the stream header, the object's two counts and its
    // compressed bytes (the stream's own framing after them is left out:
    // a cut there leaves the object whole).
    RlObjectStream *h = RlObjectStreamCreate(kObjectStreamWrite);
    ASSERT_EQ(RlObjectStreamHeader(h), 0u);
    const size_t header = RlObjectStreamLength(h);
    ASSERT_EQ(RlObjectStreamWriteEnd(h), 0u);
    const size_t whole = object.size() - (RlObjectStreamLength(h) - header) - 32;
    RlObjectStreamClose(h, true);
    for (size_t cut :
         {size_t{8}, header, header + 2, header + 6, header + 12, header + 20, whole / 2, whole - 1}) {
        SCOPED_TRACE(cut);
        const std::vector<unsigned char> part(object.begin(), object.begin() + static_cast<long>(cut));
        EXPECT_NE(ReadObject(part, file) & 2u, 0u);
        EXPECT_EQ(Content(file), kept);
    }
    // A damaged compressed block: its bytes inverted.
    std::vector<unsigned char> damaged = object;
    for (size_t i = header + 24; i < whole; ++i)
        damaged[i] = static_cast<unsigned char>(~damaged[i]);
    EXPECT_NE(ReadObject(damaged, file) & 2u, 0u);
    EXPECT_EQ(Content(file), kept);
    std::fclose(file);
    EXPECT_NE(ReadObject(object, nullptr), 0u) << "the restore's answer comes back";
    // Without a file the object restores the module's solution.
    ASSERT_EQ(LiExecute(0x60003), 0u);
    ASSERT_EQ(LiRadiosityGetSolution(), nullptr);
    EXPECT_EQ(ReadObject(object, nullptr), 0u);
    EXPECT_NE(LiRadiosityGetSolution(), nullptr);
}

// Counts a damaged object may claim, read straight after a stream header:
// each is refused before memory for it is taken or the file is touched.
TEST_F(RadiositySave, DamagedCountsAreRefusedWithoutTheirMemory)
{
    const std::vector<unsigned char> mesh(4096, 'm');
    unsigned char *packed = nullptr;
    LtNat32 packedCount = 0;
    ASSERT_EQ(LiDataObjectCompress(mesh.data(), static_cast<LtNat32>(mesh.size()), &packed, &packedCount),
              0u);
    const std::vector<unsigned char> block(packed, packed + packedCount);
    std::free(packed);
    const struct
    {
        LtNat32 packed, count;
        const char *what;
    } rows[] = {
        {0x3FFFFFFF, 4096, "a compressed count far beyond the stream"},
        {0xFFFFFFFF, 4096, "a compressed count beyond any solution"},
        {packedCount, 0x3FFFFFFF, "a count zlib could not reach from the bytes"},
        {packedCount, 4095, "a count one short of what the bytes give"},
        {packedCount, 4097, "a count one beyond"},
    };
    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::vector<unsigned char> kept = {'k', 'e', 'p', 't'};
    ASSERT_EQ(std::fwrite(kept.data(), 1, kept.size(), file), kept.size());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        ASSERT_EQ(RlObjectStreamHeader(w), 0u);
        LtNat32 a = row.packed, b = row.count;
        ASSERT_EQ(LiDataObjectWrite(2, &a, w), 0u);
        ASSERT_EQ(LiDataObjectWrite(2, &b, w), 0u);
        ASSERT_EQ(LiDataObjectWriteBytes(block.data(), packedCount, w), 0u);
        std::vector<unsigned char> bytes(RlObjectStreamBuffer(w),
                                         RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
        RlObjectStreamSetMemory(r, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
        ASSERT_EQ(RlObjectStreamHeader(r), 0u);
        EXPECT_NE(RlRadiosityDataObjectRead(&file, r) & 2u, 0u);
        RlObjectStreamClose(r, false);
        EXPECT_EQ(Content(file), kept);
    }
    // The same bytes with their true counts land in the file.
    RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
    ASSERT_EQ(RlObjectStreamHeader(w), 0u);
    LtNat32 a = packedCount, b = 4096;
    ASSERT_EQ(LiDataObjectWrite(2, &a, w) | LiDataObjectWrite(2, &b, w) |
                  LiDataObjectWriteBytes(block.data(), packedCount, w),
              0u);
    std::vector<unsigned char> bytes(RlObjectStreamBuffer(w),
                                     RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
    RlObjectStreamClose(w, true);
    RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(r, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    ASSERT_EQ(RlObjectStreamHeader(r), 0u);
    EXPECT_EQ(RlRadiosityDataObjectRead(&file, r), 0u);
    RlObjectStreamClose(r, false);
    EXPECT_EQ(Content(file), mesh);
    std::fclose(file);
}

} // namespace

namespace
{

// The solution in the tag archive behind the IO manager, set to send every
// object to the archive.
class RadiositySaveArchive : public RadiositySave
{
protected:
    std::vector<LtEntryFunc> ExtraModules() override
    {
        return {LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryMeshIO};
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RadiositySave::SetUp());
        ASSERT_EQ(SetWord(0x950001, 3), 0u);
        ASSERT_EQ(LiCallBackSet(0x960002, reinterpret_cast<LtFunc>(StoreRead)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960001, reinterpret_cast<LtFunc>(StoreWrite)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(StoreSeek)), 0u);
        ASSERT_EQ(SetWord(0x960402, 2), 0u);
    }
    void TearDown() override
    {
        HandOver(nullptr);
        RadiositySave::TearDown();
    }
    static LtStatus SetWord(LtNat32 code, LtNat32 value)
    {
        LtData d{};
        EXPECT_EQ(LiControlGet(code, &d), 0u);
        d.value.n32 = value;
        return LiControlSet(code, &d);
    }
    static void HandOver(FILE *file)
    {
        const LtData d = RlDataPointer(file);
        EXPECT_EQ(LiControlSet(0x60400, &d), 0u);
    }
    // An archive holding the solution: the module's (no file in the place)
    // or the file's content.
    static CallerStore Write(FILE *file)
    {
        CallerStore store;
        EXPECT_EQ(LiObjectOpen(&store, 2), 0u);
        LtObject object{};
        object.kind = kRlSolutionObject;
        object.value.ptr = &file;
        object.byPointer = 1;
        EXPECT_EQ(LiObjectWrite(&store, &object), 0u);
        EXPECT_EQ(LiObjectClose(&store), 0u);
        return store;
    }
    // The archive read back (the element hands up no object of its own).
    static LtStatus Read(const CallerStore &archive)
    {
        CallerStore in;
        in.bytes = archive.bytes;
        LtStatus status = LiObjectOpen(&in, 1);
        LtObject object{};
        if (status == 0)
            status = LiObjectRead(&in, &object);
        LiObjectClose(&in);
        return status;
    }
};

} // namespace

// The "RadiositySolution" element holds the saved mesh: read with a file
// handed over it lands in the file as the save wrote it (a longer old
// content cut off); read into an empty module it restores the solution
// where it stopped, and over a solution it leaves that one.
TEST_F(RadiositySaveArchive, TheTagArchivesBlockIsTheSavedMesh)
{
    ASSERT_NO_FATAL_FAILURE(Box(0.6));
    ASSERT_NO_FATAL_FAILURE(PointLight({0.3, 0.4, 0.6}, 1.0));
    ASSERT_NO_FATAL_FAILURE(Solve(50));
    std::vector<unsigned char> direct;
    ASSERT_EQ(SaveAndLoad(&direct), 0u);
    ASSERT_GT(direct.size(), 1000u);
    const CallerStore archive = Write(nullptr);
    ASSERT_GT(archive.bytes.size(), 0u);
    // The archive as a seed of the archive readers' fuzz target.
    if (const char *dir = std::getenv("RADIOSITY_ARCHIVE_SEEDS"))
        std::ofstream(std::string(dir) + "/solution", std::ios::binary)
            .write(reinterpret_cast<const char *>(archive.bytes.data()),
                   static_cast<std::streamsize>(archive.bytes.size()));

    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::vector<unsigned char> stale(direct.size() * 2, 0xEE);
    ASSERT_EQ(std::fwrite(stale.data(), 1, stale.size(), file), stale.size());
    HandOver(file);
    EXPECT_EQ(Read(archive), 0u);
    EXPECT_EQ(Content(file), direct) << "the file holds the saved mesh and nothing after it";
    // The file's content is the element's block when it is handed over.
    const CallerStore fromFile = Write(file);
    HandOver(nullptr);
    std::fclose(file);
    FILE *other = std::tmpfile();
    ASSERT_NE(other, nullptr);
    HandOver(other);
    EXPECT_EQ(Read(fromFile), 0u);
    EXPECT_EQ(Content(other), direct);
    HandOver(nullptr);
    std::fclose(other);

    // Over the solution in the module the restore is refused and the
    // solution stays as it was.
    LtData before{};
    ASSERT_EQ(LiControlGet(0x6002C, &before), 0u);
    Read(archive);
    EXPECT_NE(LiRadiosityGetSolution(), nullptr);
    LtData still{};
    ASSERT_EQ(LiControlGet(0x6002C, &still), 0u);
    EXPECT_EQ(still.value.d, before.value.d);
    // Into an empty module it comes back where it stopped.
    ASSERT_EQ(LiExecute(0x60003), 0u);
    ASSERT_EQ(LiRadiosityGetSolution(), nullptr);
    EXPECT_EQ(Read(archive), 0u);
    EXPECT_NE(LiRadiosityGetSolution(), nullptr);
    LtData after{};
    ASSERT_EQ(LiControlGet(0x6002C, &after), 0u);
    EXPECT_EQ(after.value.d, before.value.d);
}
