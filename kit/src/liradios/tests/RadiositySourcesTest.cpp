// Radiosity light sources over the kit's real lights: the source list made
// from the light list, batches of lights and of the brightest patches,
// retiring, and light changes with their twins, including a restart while
// a twin is still waiting.
#include "../../lisystem/tests/KitTestFixture.h"
#include "RadiosityLights.h"
#include "RadiosityMesh.h"
#include "lishaddb.h"
#include "lishslte.h"
#include "liview.h"
#include "rp_source.h"
#include "rp_state.h"
#include "sh_light.h"
#include "si_light.h"
#include "si_slist.h"
#include "ss_entry.h"

#include <cmath>
#include <vector>

LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);

namespace
{

// The shaders of a reference ring in order.
std::vector<void *> RingMembersOf(LtShaderReference *list)
{
    // The pointer names the ring's last node, so the walk starts at its successor and stops after
    // pushing the node it was given. A ring of one is its own successor and yields one entry; a
    // null list yields none.
    std::vector<void *> out;
    auto *ring = reinterpret_cast<RlGenericReference *>(list);
    if (!ring)
        return out;
    for (RlGenericReference *n = ring->next;; n = n->next) {
        out.push_back(n->data);
        if (n == ring)
            break;
    }
    return out;
}

// The area light of the tests: a light shader whose record is of category
// 4 and kind 512, whose geometry is the primitive it is given and whose
// power is a total colour.
LtPrimitive &AreaGeometry()
{
    // A method of a light record gets no test context, so the test and AreaPrimitive share the
    // geometry through this one static. It is null until a test assigns it and keeps its value
    // after that test.
    static LtPrimitive geometry = nullptr;
    return geometry;
}

LtStatus AreaPrimitive(LtGenericLight, void **primitive)
{
    *primitive = AreaGeometry();
    return 0;
}

// Bound as method 3 of the record. With perArea 0 the colour is a total: spread over an area of 3,
// the channels 3, 6 and 9 become 1, 2 and 3.
LtStatus AreaPower(LtGenericLight, double *colour, LtNat32 *perArea)
{
    colour[0] = 3;
    colour[1] = 6;
    colour[2] = 9;
    *perArea = 0;
    return 0;
}

// The fixture keeps every light and mesh its helpers make, so a test that stops at a failed
// assertion still gets them destroyed in TearDown.
class RadiositySources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper only returns from that helper; the wrapper is what also
        // stops SetUp here.
        ASSERT_NO_FATAL_FAILURE(StartKitWith(
            {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine, LiEntryGeometry, LiEntryView,
             LiEntryShader, LiEntrySuperLiteShaders, LiEntryRadiosity, RadiosityLightsEntry}));
        // Recording has to be on before a test runs, because tests count diagnostics with
        // RecordedWith.
        RecordDiagnostics();
    }
    void TearDown() override
    {
        // Sources point at lights and entities at meshes, so the module's execute comes first,
        // while all of these still exist. The list, the lights, the meshes and the kit follow in
        // that order.
        EXPECT_EQ(LiExecute(0x60006), 0u);
        // Changes edit the list in force in place: destroy what it now is.
        LtShaderReference *list = LiLightListGet();
        // The list is fetched before this call and detached before it is destroyed, so the kit
        // does not hold a ring whose nodes are gone.
        LiLightListSet(nullptr);
        if (list)
            LiShaderReferenceDestroy(list, 0);
        for (LtShader l : lights_)
            LiShaderDestroy(l);
        for (LtPrimitive p : meshes_)
            LiPrimitiveDestroy(p);
        EndKit();
    }
    // This is the module's live state and not a copy: tests write fields such as shootersPerStep
    // through it to steer the next batch.
    static RlRadiosityState &State() { return *RlRadiosityStateGet(); }

    // A light of the standard set with an intensity; the test destroys it.
    LtShader Light(const char *name, double intensity = 1.0)
    {
        LtShader l = LiShaderCreate(0x50008, name);
        // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_NE(l, nullptr) << name;
        LtData d = RlDataReal(intensity, LtTypeFloat);
        LiShaderSetArg(l, "intensity", &d);
        // Entering the light here is what gets it destroyed in TearDown; a shader made without
        // this helper must be destroyed by its test.
        lights_.push_back(l);
        return l;
    }
    void SetLights(const std::vector<LtShader> &lights)
    {
        // Lights are appended in the order given, and the order of the sources is checked against
        // it. A second call would extend the same ring, since list_ is not reset.
        for (LtShader l : lights)
            list_ = LiShaderReferenceAppend(list_, LiShaderReferenceCreate(l));
        ASSERT_EQ(LiLightListSet(list_), 0u);
    }
    // The sources of the light list, with the cursor at the first, as the
    // scene builder leaves them.
    static LtStatus MakeSources()
    {
        // The status is kept before the rewind, so the caller sees the result of making the
        // sources. Without the rewind the cursor would not be sure to stand at the first source.
        const LtStatus status = RlRadiositySourcesForAllLights();
        RlRadiositySourcesRewind();
        return status;
    }
    static double PowerOf(LtShader light)
    {
        // The colour starts at zero and the status is not looked at, so an evaluation that writes
        // nothing counts as zero power.
        double c[3] = {0, 0, 0};
        LtNat32 word = 0;
        LiLightEvaluatePower(light, c, &word);
        return c[0] + c[1] + c[2];
    }
    static std::vector<RlRadiositySource *> List()
    {
        // The result is a snapshot of the links. After a change, a restart or a retirement the
        // tests call this again, because sources may have been inserted or removed.
        std::vector<RlRadiositySource *> out;
        for (RlRadiositySource *s = RlRadiositySourcesFirst(); s; s = s->next)
            out.push_back(s);
        return out;
    }
    static std::vector<LtShader> ListLights()
    {
        std::vector<LtShader> out;
        for (RlRadiositySource *s : List())
            out.push_back(s->light);
        return out;
    }
    // Shoots the next batch of one source and retires it.
    static LtShader ShootOne()
    {
        // The limit of 10 leaves the batch size to shootersPerStep, so this helper is meant for
        // the one shooter case.
        RlRadiositySource *batch = nullptr;
        EXPECT_EQ(RlRadiositySourcesNextBatch(&batch, 0x60001, 10), 0u);
        EXPECT_NE(batch, nullptr);
        // The light is read before retiring, because retiring can take the source out of the list,
        // as it does with a waiting twin.
        LtShader shot = batch ? batch->light : nullptr;
        EXPECT_EQ(RlRadiositySourcesRetire(batch), 0u);
        // No energy is distributed in these tests, so the helper advances the count itself.
        ++State().shootersShot;
        return shot;
    }
    // An entity with one triangle of the given area whose patch holds
    // unshot radiosity u under reflectance r.
    RlRadiosityPatch *Patch(double area, double u, double r)
    {
        // Each patch gets a mesh and an entity of its own. The entities are linked in call order,
        // which decides between equally bright patches.
        LtPrimitive mesh = RadiosityMeshCopy();
        meshes_.push_back(mesh);
        RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
        EXPECT_NE(e, nullptr);
        RlRadiosityEntityLink(e);
        // The height is 1 and the base twice the area: for area 2 the base is 4, and 4 * 1 / 2
        // gives 2 again.
        const auto v = RadiosityVertices(mesh, {{{0, 0, 0}}, {{2 * area, 0, 0}}, {{0, 1, 0}}});
        RlRadiosityPatch *p = RadiosityAddElement(e, RadiosityTriangle(mesh, v[0], v[1], v[2]));
        for (int k = 0; k < 3; ++k) {
            p->unshot[k] = u;
            p->reflectance[k] = r;
        }
        return p;
    }

    std::vector<LtShader> lights_;
    std::vector<LtPrimitive> meshes_;
    // The ring as SetLights built it. A light change may edit the ring, so TearDown asks the kit
    // for the current one and does not use this field.
    LtShaderReference *list_ = nullptr;
};

// Four lights go in and two sources come out, which shows that skipped lights leave no gap:
// distant is fourth in the light list but has source index 1.
TEST_F(RadiositySources, LightsMakeSourcesInListOrderAndTheEyeAndAmbientMakeNone)
{
    LtShader point = Light("point", 2.0), eye = Light("eye"), ambient = Light("ambient"),
             distant = Light("distant", 3.0);
    ASSERT_NO_FATAL_FAILURE(SetLights({point, eye, ambient, distant}));
    ASSERT_EQ(MakeSources(), 0u);
    EXPECT_EQ(ListLights(), (std::vector<LtShader>{point, distant}));
    EXPECT_EQ(RecordedWith(887).size(), 2u) << "eye and ambient";
    EXPECT_EQ(RlRadiositySourcesListCount(), 2u);
    EXPECT_EQ(State().lightsWaiting, 2u);
    EXPECT_EQ(State().sceneLights, 2u);
    const std::vector<RlRadiositySource *> sources = List();
    EXPECT_EQ(sources[0]->kind, kRlSourcePoint);
    // Without this check the equality below would also hold if both powers were zero.
    EXPECT_GT(sources[0]->data->power, 0.0);
    EXPECT_DOUBLE_EQ(sources[0]->data->power, PowerOf(point));
    EXPECT_DOUBLE_EQ(sources[1]->data->power, PowerOf(distant));
    EXPECT_EQ(RlRadiositySourcesRemaining(), 2u);
    EXPECT_DOUBLE_EQ(RlRadiosityLightKindWeight(0), 0.6918);
    EXPECT_DOUBLE_EQ(RlRadiosityLightKindWeight(1), 0.6206);
    // The start value 9 is no valid index here, so an answer that was never written cannot pass
    // for 1.
    LtNat32 index = 9;
    EXPECT_EQ(RlRadiositySourceIndexOfLight(sources[1], &index), 0u);
    EXPECT_EQ(index, 1u);
}

TEST_F(RadiositySources, AnEmptyLightListMakesNoSource)
{
    const LtStatus status = RlRadiositySourcesForAllLights();
    // The mask asks for both bits, 0x20000000 and 0x10, and leaves the other bits of the status
    // open.
    EXPECT_EQ(status & 0x20000010u, 0x20000010u);
    EXPECT_EQ(RecordedWith(1317).size(), 1u);
    EXPECT_EQ(RlRadiositySourcesFirst(), nullptr);
    // The count starts at 7 to prove that zero is written. With no sources the same query succeeds
    // under 0x60005 and fails under 0x60001.
    LtNat32 count = 7;
    EXPECT_EQ(RlRadiositySourcesCount(0x60005, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(RlRadiositySourcesCount(0x60001, &count), 0x40000002u);
}

TEST_F(RadiositySources, OneShooterTakesLightsThenTheBrightestPatch)
{
    LtShader point = Light("point");
    ASSERT_NO_FATAL_FAILURE(SetLights({point}));
    ASSERT_EQ(MakeSources(), 0u);
    EXPECT_EQ(ShootOne(), point);
    // The only light is used up, so the cursor is null and a later batch has to come from patches.
    EXPECT_EQ(RlRadiositySourcesCursor(), nullptr);

    // Execute 0x60002 never yields patches.
    RlRadiosityPatch *dim = Patch(1.0, 1.0, 0.5);
    // Area times reflectance times unshot radiosity is 2 * 0.5 * 1 = 1.0 for this patch and the
    // next, against 0.5 for the dim one. The dim patch is linked first, so entity order alone
    // would pick the wrong one.
    RlRadiosityPatch *first = Patch(2.0, 1.0, 0.5);
    RlRadiosityPatch *equal = Patch(2.0, 1.0, 0.5);
    (void)dim;
    (void)equal;
    RlRadiositySource *batch = nullptr;
    // Having nothing to shoot is not an error: the status is 0 and the batch is null.
    EXPECT_EQ(RlRadiositySourcesNextBatch(&batch, 0x60002, 10), 0u);
    EXPECT_EQ(batch, nullptr);

    // Of two equal patches the one met first in entity order is taken;
    // its source carries reflectance times unshot radiosity.
    ASSERT_EQ(RlRadiositySourcesNextBatch(&batch, 0x60001, 10), 0u);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->kind, kRlSourcePatch);
    EXPECT_EQ(batch->data->geometry, first);
    // Reflectance 0.5 times unshot radiosity 1.0. Both are exact in binary, so a plain comparison
    // will do.
    EXPECT_EQ(batch->data->unshot[1], 0.5);
    EXPECT_EQ(RlRadiositySourcesRetire(batch), 0u);
    EXPECT_EQ(first->unshot[0], 0.0) << "a shot patch holds nothing more";
}

TEST_F(RadiositySources, RetiringAPatchKeepsWhatItReceivedWhileItsBatchWasShot)
{
    LtShader point = Light("point");
    ASSERT_NO_FATAL_FAILURE(SetLights({point}));
    ASSERT_EQ(MakeSources(), 0u);
    EXPECT_EQ(ShootOne(), point);
    // The patches weigh 2 * 1 * 0.5 = 1.0 and 1 * 1.5 * 0.5 = 0.75. With two shooters per step and
    // a limit of 2, both land in one batch.
    RlRadiosityPatch *a = Patch(2.0, 1.0, 0.5);
    RlRadiosityPatch *b = Patch(1.0, 1.5, 0.5);
    State().shootersPerStep = 2;
    RlRadiositySource *batch = nullptr;
    ASSERT_EQ(RlRadiositySourcesNextBatch(&batch, 0x60001, 2), 0u);
    ASSERT_NE(batch, nullptr);
    ASSERT_NE(batch->next, nullptr);
    // Each member of the batch lights the other while it is shot.
    for (int k = 0; k < 3; ++k) {
        // The unshot values are now 1.25 and 1.625. Retiring must take off only the 1.0 and 1.5
        // that were in the batch; setting the patches to zero would lose the light they gave each
        // other.
        a->unshot[k] += 0.25;
        b->unshot[k] += 0.125;
    }
    EXPECT_EQ(RlRadiositySourcesRetire(batch), 0u);
    EXPECT_DOUBLE_EQ(a->unshot[0], 0.25);
    EXPECT_DOUBLE_EQ(b->unshot[2], 0.125);
}

TEST_F(RadiositySources, NothingLeftToShootReportsConvergence)
{
    LtShader point = Light("point");
    ASSERT_NO_FATAL_FAILURE(SetLights({point}));
    ASSERT_EQ(MakeSources(), 0u);
    ShootOne();
    // The patch has area and reflectance but no unshot radiosity, so it must not count as a
    // shooter.
    Patch(1.0, 0.0, 0.5);
    // The pointer is a marker that is never followed. It shows that NextBatch writes null itself
    // when nothing is left.
    RlRadiositySource *batch = reinterpret_cast<RlRadiositySource *>(1);
    ASSERT_EQ(RlRadiositySourcesNextBatch(&batch, 0x60001, 10), 0u);
    EXPECT_EQ(batch, nullptr);
    EXPECT_EQ(RecordedWith(508).size(), 1u);
    EXPECT_EQ(State().convergence, 100.0);
}

TEST_F(RadiositySources, SeveralShootersTakePatchesOnlyOnceSomethingWasShot)
{
    LtShader point = Light("point");
    ASSERT_NO_FATAL_FAILURE(SetLights({point}));
    ASSERT_EQ(MakeSources(), 0u);
    // The weights are 0.5 for a and 1.5 for b. As a is linked first, brightness and not entity
    // order must put b in front.
    RlRadiosityPatch *a = Patch(1.0, 1.0, 0.5), *b = Patch(3.0, 1.0, 0.5);
    State().shootersPerStep = 3;
    RlRadiositySource *batch = nullptr;
    ASSERT_EQ(RlRadiositySourcesNextBatch(&batch, 0x60001, 10), 0u);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->light, point);
    // The step allows three shooters and two patches are waiting, yet the batch stays at one light
    // because shootersShot is still 0.
    EXPECT_EQ(batch->next, nullptr) << "nothing shot yet: no patches";
    RlRadiositySourcesRetire(batch);
    // Retiring directly, without ShootOne, leaves the count to the test; any value above zero
    // would open the way to the patches.
    State().shootersShot = 1;
    ASSERT_EQ(RlRadiositySourcesNextBatch(&batch, 0x60001, 10), 0u);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->data->geometry, b) << "brightest first";
    ASSERT_NE(batch->next, nullptr);
    EXPECT_EQ(batch->next->data->geometry, a);
    // Only two patches exist, so the batch ends short of the three that the step allows.
    EXPECT_EQ(batch->next->next, nullptr);
    RlRadiositySourcesRetire(batch);
}

TEST_F(RadiositySources, ChangingTheCursorLightPutsTheNewOneAtTheCursor)
{
    LtShader l1 = Light("point"), l2 = Light("spot"), l3 = Light("distant");
    ASSERT_NO_FATAL_FAILURE(SetLights({l1, l2}));
    ASSERT_EQ(MakeSources(), 0u);
    EXPECT_EQ(ShootOne(), l1);
    // The light l1 is shot and l2 is next, so l2 has given nothing to the scene. It is replaced
    // outright and needs no twin, which keeps the list at two.
    ASSERT_EQ(LiRadiosityChangeLight(l2, l3, 0), 0u);
    EXPECT_EQ(ListLights(), (std::vector<LtShader>{l1, l3}));
    EXPECT_EQ(RlRadiositySourcesCursor()->light, l3);
    EXPECT_EQ(RlRadiositySourcesListCount(), 2u);
    // The kit's light list holds the new light in the old one's place.
    EXPECT_EQ(RingMembersOf(LiLightListGet()), (std::vector<void *>{l1, l3}));
}

TEST_F(RadiositySources, ChangingAShotLightInsertsItsTwinThenTheNewLight)
{
    LtShader l1 = Light("point"), l2 = Light("spot"), l3 = Light("distant");
    ASSERT_NO_FATAL_FAILURE(SetLights({l1, l2}));
    ASSERT_EQ(MakeSources(), 0u);
    // The address is kept because a shot light's source stays in the list after it is retired; the
    // pair is checked against it below.
    RlRadiositySource *shotSource = RlRadiositySourcesFirst();
    EXPECT_EQ(ShootOne(), l1);
    ASSERT_EQ(LiRadiosityChangeLight(l1, l3, 0), 0u);
    const std::vector<RlRadiositySource *> list = List();
    // The four are the shot source of l1, its twin, the new l3 and the unshot l2. The twin stands
    // before l3, so the old light is taken back before the new one is shot.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], shotSource);
    EXPECT_EQ(list[1]->light, l1);
    EXPECT_TRUE(list[1]->takesBack);
    EXPECT_EQ(list[1]->twin, shotSource);
    EXPECT_EQ(shotSource->twin, list[1]);
    EXPECT_EQ(list[1]->data, shotSource->data) << "a pair shares its energy";
    EXPECT_EQ(list[2]->light, l3);
    EXPECT_EQ(list[3]->light, l2);
    // The cursor stood at l2 and moves back to the twin, so three sources remain: the twin, l3 and
    // l2.
    EXPECT_EQ(RlRadiositySourcesCursor(), list[1]);
    EXPECT_EQ(RlRadiositySourcesRemaining(), 3u);

    // Shooting the twin ends the pair and gives the old light back once.
    LtShader held = l1;
    // Both calls add one reference, so equal results mean that exactly one was released in
    // between: n becomes n + 1, falls to n, and the second call makes it n + 1 again. The first
    // also holds the light during the release.
    const LtNat32 before = LiShaderIncrementReferenceCount(held);
    EXPECT_EQ(ShootOne(), l1);
    EXPECT_EQ(ListLights(), (std::vector<LtShader>{l3, l2}));
    EXPECT_EQ(LiShaderIncrementReferenceCount(held), before) << "released exactly once";
    LiShaderDecrementReferenceCount(held);
}

TEST_F(RadiositySources, ARestartWhileATwinWaitsTakesTheOldLightBackOnce)
{
    LtShader l1 = Light("point"), l3 = Light("distant");
    ASSERT_NO_FATAL_FAILURE(SetLights({l1}));
    ASSERT_EQ(MakeSources(), 0u);
    ShootOne();
    ASSERT_EQ(LiRadiosityChangeLight(l1, l3, 0), 0u);
    // The restart runs while the twin is unshot, so the pair is half done: the old light's energy
    // was given but not yet taken back.
    ASSERT_EQ(LiExecute(0x60004), 0u);
    // The shot member of the pair is gone; its twin alone takes back.
    const std::vector<RlRadiositySource *> list = List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(RlRadiositySourcesCursor(), list[0]);
    EXPECT_TRUE(list[0]->takesBack);
    // The partner is gone, so the link has to be cleared, or retiring the twin would follow it.
    EXPECT_EQ(list[0]->twin, nullptr);
    EXPECT_EQ(list[1]->light, l3);
    int negated = 0;
    for (RlRadiositySource *s : list)
        negated += s->takesBack;
    // With two sources that take back, the old light would be subtracted twice; with none, it
    // would stay in the scene.
    EXPECT_EQ(negated, 1);
    const LtNat32 before = LiShaderIncrementReferenceCount(l1);
    EXPECT_EQ(ShootOne(), l1);
    EXPECT_EQ(LiShaderIncrementReferenceCount(l1), before);
    LiShaderDecrementReferenceCount(l1);
    EXPECT_EQ(ListLights(), (std::vector<LtShader>{l3}));
}

TEST_F(RadiositySources, RemovingAnUnshotLightAndRefusedChanges)
{
    LtShader l1 = Light("point"), l2 = Light("spot"), outside = Light("distant");
    ASSERT_NO_FATAL_FAILURE(SetLights({l1, l2}));
    ASSERT_EQ(MakeSources(), 0u);
    // A null new light means removal. The unshot light leaves both the source list and the kit's
    // list, and no twin is made.
    ASSERT_EQ(LiRadiosityChangeLight(l2, nullptr, 0), 0u);
    EXPECT_EQ(ListLights(), (std::vector<LtShader>{l1}));
    EXPECT_EQ(RingMembersOf(LiLightListGet()), (std::vector<void *>{l1}));

    // A light outside the kit's list: the sources change, then 18.
    EXPECT_EQ(LiRadiosityChangeLight(outside, nullptr, 0), 18u);
    // Refusals change nothing.
    EXPECT_EQ(LiRadiosityChangeLight(l1, l2, 1), 0x102u);
    State().solutionState = 8;
    EXPECT_EQ(LiRadiosityChangeLight(l1, l2, 0), 0x102u);
    State().solutionState = 2;
    EXPECT_EQ(LiRadiosityChangeLight(nullptr, l2, 0), 0x40000012u);
    // This shader is not made through Light, so it is not in lights_ and the test destroys it.
    LtShader matte = LiShaderCreate(0x50002, "matte");
    ASSERT_NE(matte, nullptr);
    EXPECT_EQ(LiRadiosityChangeLight(l1, matte, 0), 18u);
    LiShaderDestroy(matte);
    // The eye light makes no source: the change is refused before anything.
    LtShader eye = Light("eye");
    EXPECT_EQ(LiRadiosityChangeLight(l1, eye, 0), 256u);
    // After all the refusals l1 is still the only source, so none of them left a half-made change
    // behind.
    EXPECT_EQ(ListLights(), (std::vector<LtShader>{l1}));
}

TEST_F(RadiositySources, BeforeAnySourceAChangeOnlySwapsTheListedLight)
{
    LtShader l1 = Light("point"), l2 = Light("spot");
    ASSERT_NO_FATAL_FAILURE(SetLights({l1}));
    // MakeSources is not called in this test, so the change finds no source to replace or pair and
    // works on the kit's light list alone.
    const LtNat32 before = LiShaderIncrementReferenceCount(l1);
    ASSERT_EQ(LiRadiosityChangeLight(l1, l2, 0), 0u);
    EXPECT_EQ(RingMembersOf(LiLightListGet()), (std::vector<void *>{l2}));
    EXPECT_EQ(RlRadiositySourcesFirst(), nullptr);
    EXPECT_EQ(LiShaderIncrementReferenceCount(l1), before) << "the old light is released once";
    LiShaderDecrementReferenceCount(l1);
}

TEST_F(RadiositySources, AttributesByNameFollowTheKind)
{
    RlRadiositySource *point = RlRadiositySourceCreate(kRlSourcePoint);
    RlRadiositySource *area = RlRadiositySourceCreate(kRlSourceArea);
    ASSERT_NE(point, nullptr);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(point->shadows, 1);
    // Only the addresses of these two matter, as distinguishable geometry pointers; their values
    // are not read.
    int first = 0, second = 0;
    const double unshot[3] = {0.25, 0.5, 0.75};
    struct Row
    {
        const char *name;
        LtData value;
    } const kRows[] = {
        {"shadows", RlDataNat32(0)},         {"colour filtering", RlDataNat32(1)},
        {"geometry", RlDataPointer(&first)}, {"geometry", RlDataPointer(&second)},
        {"unshot", RlDataPointer(unshot)},   {"no such attribute", RlDataNat32(7)},
    };
    for (const Row &r : kRows) {
        // Every call answers 0, also for an unknown name or an attribute the kind does not have.
        // The status therefore does not show whether a value was taken, and the fields are checked
        // instead.
        EXPECT_EQ(RlRadiositySourceSetArg(point, r.name, &r.value), 0u) << r.name;
        EXPECT_EQ(RlRadiositySourceSetArg(area, r.name, &r.value), 0u) << r.name;
    }
    for (RlRadiositySource *s : {point, area}) {
        EXPECT_EQ(s->shadows, 0);
        EXPECT_EQ(s->colourFiltering, 1);
    }
    // Geometry and unshot colour are the area kinds' only; the first
    // geometry stays.
    EXPECT_EQ(point->data->geometry, nullptr);
    EXPECT_EQ(point->data->unshot[2], 0.0);
    EXPECT_EQ(area->data->geometry, &first);
    EXPECT_EQ(area->data->unshot[2], 0.75);
    // An invalid kind takes nothing.
    point->kind = 9;
    // Shadows stands at 0 by now, so the value offered is 1: an accepted call would show.
    const LtData off = RlDataNat32(1);
    EXPECT_EQ(RlRadiositySourceSetArg(point, "shadows", &off), 0u);
    EXPECT_EQ(point->shadows, 0);
    EXPECT_EQ(RlRadiositySourcesCanShoot(point), 0);
    EXPECT_EQ(RecordedWith(887).size(), 1u);
    // The geometry is the address of a plain int, so it is cleared before retiring, which may
    // follow the pointer. The sources are then linked by hand, so that one call retires both.
    area->data->geometry = nullptr;
    point->next = area;
    EXPECT_EQ(RlRadiositySourcesRetire(point), 0u);
}

TEST_F(RadiositySources, SeveralShootersUnderExecute60002StopAtTheLastLight)
{
    LtShader point = Light("point"), spot = Light("spot");
    ASSERT_NO_FATAL_FAILURE(SetLights({point, spot}));
    ASSERT_EQ(MakeSources(), 0u);
    Patch(1.0, 1.0, 0.5);
    State().shootersPerStep = 4;
    // Four per step and a count above zero would let the patch in under 0x60001, so here the
    // execute code alone keeps it out.
    State().shootersShot = 3;
    RlRadiositySource *batch = nullptr;
    ASSERT_EQ(RlRadiositySourcesNextBatch(&batch, 0x60002, 10), 0u);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->light, point);
    ASSERT_NE(batch->next, nullptr);
    EXPECT_EQ(batch->next->light, spot);
    EXPECT_EQ(batch->next->next, nullptr) << "no patch source under 0x60002";
    EXPECT_EQ(RlRadiositySourcesRetire(batch), 0u);
    // Execute 0x60001 with a limit takes at most the limit.
    RlRadiositySourcesRewind();
    // Two lights are ready and the step allows four, so only the limit of 1 can end the batch this
    // early.
    ASSERT_EQ(RlRadiositySourcesNextBatch(&batch, 0x60001, 1), 0u);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->next, nullptr);
    EXPECT_EQ(RlRadiositySourcesRetire(batch), 0u);
}

TEST_F(RadiositySources, AnAreaLightOverSeveralEntitiesIsOneSource)
{
    LtPrimitive group =
        LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_GROUP), LI_PRIM_TYPE_GROUP);
    ASSERT_NE(group, nullptr);
    meshes_.push_back(group);
    // AreaPrimitive hands this group out when the sources are made, so it must be set before
    // MakeSources.
    AreaGeometry() = group;
    // Two members of the group, of areas 1 and 2.
    std::vector<RlRadiosityEntity *> members;
    // Triangles of height 1 with bases 2 and 4 have areas 1 and 2. Different areas matter: a
    // division by the number of members would give 1.5 where the total power over the total area
    // gives 1.0.
    for (double width : {2.0, 4.0}) {
        LtPrimitive mesh = RadiosityMeshCopy();
        meshes_.push_back(mesh);
        LtData parent = RlDataPointer(group);
        // The parent link is what ties a member to the group, since the light names only the group
        // and not the meshes.
        ASSERT_EQ(LiPrimitiveSetProperty(mesh, LI_PROP_PRIM_PARENT, &parent), 0u);
        RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
        ASSERT_NE(e, nullptr);
        RlRadiosityEntityLink(e);
        const auto v = RadiosityVertices(mesh, {{{0, 0, 0}}, {{width, 0, 0}}, {{0, 1, 0}}});
        RadiosityAddElement(e, RadiosityTriangle(mesh, v[0], v[1], v[2]));
        members.push_back(e);
    }
    LtShader light = Light("point");
    LtGenericLight record = LiLightGenericLightCreate(4, 512);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(LiLightSetMethod(record, 18, reinterpret_cast<LtFunc>(AreaPrimitive)), 0u);
    ASSERT_EQ(LiLightSetMethod(record, 3, reinterpret_cast<LtFunc>(AreaPower)), 0u);
    // The light is made as "point", but the bound record decides: its source must come out as an
    // area source.
    ASSERT_EQ(RlGenericLightBind(light, record), 0u);
    ASSERT_NO_FATAL_FAILURE(SetLights({light}));

    ASSERT_EQ(MakeSources(), 0u);
    ASSERT_EQ(List().size(), 1u);
    RlRadiositySource *source = List()[0];
    EXPECT_EQ(source->kind, kRlSourceArea);
    EXPECT_EQ(source->data->geometry, members[0]);
    EXPECT_DOUBLE_EQ(source->data->area, 3.0);
    // The total power spread over the total area.
    EXPECT_DOUBLE_EQ(source->data->unshot[0], 1.0);
    EXPECT_DOUBLE_EQ(source->data->unshot[1], 2.0);
    EXPECT_DOUBLE_EQ(source->data->unshot[2], 3.0);
    // The source's power is 3 * (1 + 2 + 3) = 18, the same as the total 3 + 6 + 9 that AreaPower
    // reports.
    EXPECT_DOUBLE_EQ(RlRadiositySourcesPower(nullptr), 18.0);
    for (RlRadiosityEntity *e : members) {
        // Both members refer to the one source, although its geometry names only the first. Their
        // vertices carry the colour per area, so the third channel is 3 and not 9.
        EXPECT_EQ(e->emitterSource, source);
        EXPECT_TRUE(e->flags & kRlEntityEmitterColour);
        void *v = RlModelFirst(e->mesh, LI_PROP_PRIM_VERTS);
        EXPECT_EQ(RlModelDoubles(e->mesh, v, LI_PROP_VERT_COLOUR)[2], 3.0);
    }
    EXPECT_DOUBLE_EQ(RlRadiosityLightKindWeight(0), 0.6918) << "weighed by its prototype's name first";
    // The module's execute comes first, while the record is still bound; then it is unbound and
    // destroyed, and TearDown destroys the light without it. TearDown repeats the execute and
    // expects 0 again.
    ASSERT_EQ(LiExecute(0x60006), 0u);
    RlGenericLightUnbind(light);
    LiLightGenericLightDestroy(record);
}

} // namespace
