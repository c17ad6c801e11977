// The scene's lights as automation objects over a real review: every member
// of the three kinds through Invoke by id and by name and through Lua, live
// colour, position, direction and attenuation values, the kernel's lock on
// the scene-lights element (503, 504, 513), the lights collection adopting
// standalone lights, detaching the wrappers of lights it removes, and what
// a light changed through its object does to an off-screen picture.
#include <array>
#include <cmath>
#include <thread>

#include "LightTestKit.h"
#include "shadow/LcOpShadSceneLightsElement.h"

namespace
{

using lighttest::Bool;
using lighttest::GetBool;
using lighttest::GetI4;
using lighttest::GetObj;
using lighttest::GetR8;
using lighttest::Item;
using lighttest::Triple;
using Vec = std::vector<double>;

// The three kinds of light share these ids, so a test can use them on whichever light it has.
constexpr DISPID kAmbient = 0x60030000, kDiffuse = 0x60030002, kSpecular = 0x60030004, kIsEye = 0x60030006;
// Ids from 0x60040000 up belong to one kind and are reused by the others: 0x60040000 is a spot
// light's Position but a distant light's Direction. Send them only to a light of the matching
// kind.
constexpr DISPID kSpotPosition = 0x60040000, kSpotDirection = 0x60040002, kSpotAttenuation = 0x60040004,
                 kDropOff = 0x60040006, kCutoff = 0x60040008;
constexpr DISPID kDistantDirection = 0x60040000;
constexpr DISPID kPointPosition = 0x60040000, kPointAttenuation = 0x60040002;
// Serves twice: it chooses what the watcher is told about, and it is the bit looked for in the
// parts the watcher received.
constexpr unsigned kSceneLightsPart = 0x80000;

// Tells which value class a member takes. It matters beyond the type, since a unit vector is
// scaled to length 1 when set and the expected numbers change with it.
enum class Kind
{
    eVec,
    ePos,
    eUnit
};

// Takes three doubles out of the kernel's storage, so v has to point to at least three. The result
// is a copy that keeps the old numbers after the light changes.
Vec Of(const double *v)
{
    return {v[0], v[1], v[2]};
}

// One value member of one kind of light and where the kernel keeps it.
struct ValueMember
{
    // Must equal the light's ObjectName, because Find compares against it. The member name below
    // is also pasted into Lua source.
    const char *cls;
    const char *name;
    DISPID id;
    Kind kind;
    // The cast inside the function has to agree with cls. static_cast tests nothing at run time,
    // so a row naming the wrong class would read another kind's memory.
    Vec (*read)(const LcOaLight *);
};

// Colours are common to the three kinds and are spread over them, with the ambient one tried on
// two. The members special to one kind have a row of their own.
const ValueMember kValueMembers[] = {
    {"tkOaSpotLight", "AmbientColor", kAmbient, Kind::eVec,
     [](const LcOaLight *l) {
         return Of(static_cast<const LcOaCommonLight *>(l)->GetAmbientColor().GetValue());
     }},
    {"tkOaDistantLight", "DiffuseColor", kDiffuse, Kind::eVec,
     [](const LcOaLight *l) {
         return Of(static_cast<const LcOaCommonLight *>(l)->GetDiffuseColor().GetValue());
     }},
    {"tkOaPointLight", "SpecularColor", kSpecular, Kind::eVec,
     [](const LcOaLight *l) {
         return Of(static_cast<const LcOaCommonLight *>(l)->GetSpecularColor().GetValue());
     }},
    {"tkOaDistantLight", "AmbientColor", kAmbient, Kind::eVec,
     [](const LcOaLight *l) {
         return Of(static_cast<const LcOaCommonLight *>(l)->GetAmbientColor().GetValue());
     }},
    {"tkOaSpotLight", "Position", kSpotPosition, Kind::ePos,
     [](const LcOaLight *l) { return Of(static_cast<const LcOaSpotLight *>(l)->GetPosition().GetValue()); }},
    {"tkOaSpotLight", "Direction", kSpotDirection, Kind::eUnit,
     [](const LcOaLight *l) { return Of(static_cast<const LcOaSpotLight *>(l)->GetDirection().GetValue()); }},
    {"tkOaSpotLight", "Attenuation", kSpotAttenuation, Kind::eVec,
     [](const LcOaLight *l) {
         return Of(static_cast<const LcOaSpotLight *>(l)->GetAttenuation().GetValue());
     }},
    {"tkOaDistantLight", "Direction", kDistantDirection, Kind::eUnit,
     [](const LcOaLight *l) {
         return Of(static_cast<const LcOaDistantLight *>(l)->GetDirection().GetValue());
     }},
    {"tkOaPointLight", "Position", kPointPosition, Kind::ePos,
     [](const LcOaLight *l) { return Of(static_cast<const LcOaPointLight *>(l)->GetPosition().GetValue()); }},
    {"tkOaPointLight", "Attenuation", kPointAttenuation, Kind::eVec,
     [](const LcOaLight *l) {
         return Of(static_cast<const LcOaPointLight *>(l)->GetAttenuation().GetValue());
     }},
};

// Populate fills the scene and sets m_coll, which Find then searches, so a test calls Populate
// before Find. Tests that need just the plant's own lights set m_coll themselves.
class Lights : public lighttest::Review
{
protected:
    // The scene lights with a standalone spot and point light added: the
    // plant's two distant lights come first.
    void Populate()
    {
        m_coll = SceneLights();
        ASSERT_TRUE(m_coll);
        // The tests count on this order: items 1 and 2 are the distant lights, 3 the spot light
        // and 4 the point light.
        ASSERT_EQ(Partition()->GetNumLights(), 2);
        for (auto make : {&tkOaSpotLight::NewStandalone, &tkOaPointLight::NewStandalone}) {
            // This wrapper goes at the end of the turn, but the kernel light stays, since Add
            // handed it to the scene. Find later gets at it through the collection.
            LcAuPtr<IDispatch> light = make(Locks().GetPermanent());
            ASSERT_EQ(InvokeName(m_coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(light.Get())}).hr, S_OK);
        }
        ASSERT_EQ(Partition()->GetNumLights(), 4);
    }
    // The collection's light of a class and its kernel light.
    std::pair<LcAuPtr<IDispatch>, LcOaLight *> Find(const char *cls)
    {
        // The first match wins, so asking for a distant light gives the plant's first one.
        for (int i = 1; i <= GetI4(m_coll.Get(), "Count"); ++i) {
            LcAuPtr<IDispatch> light = Item(m_coll.Get(), i);
            CallResult name = InvokeName(light.Get(), "ObjectName", DISPATCH_PROPERTYGET);
            // Item i and kernel light i - 1 are the same light. The pair relies on the collection
            // keeping the partition's order.
            if (LcAuNarrowBstr(name.value.bstrVal) == cls)
                return {light, Partition()->GetLight(i - 1)};
        }
        // Marks the test as failed without ending it and returns a pair of nulls.
        ADD_FAILURE() << "no " << cls;
        return {};
    }
    // A standalone value of a kind holding (a, b, c).
    LcAuPtr<IDispatch> Value(Kind kind, double a, double b, double c)
    {
        // The value is set through automation and so follows the kind's own rules: (4, 0, 3) stays
        // as it is in a vector or position but becomes (0.8, 0, 0.6) in a unit vector.
        LcAuPtr<IDispatch> v;
        if (kind == Kind::eVec)
            v = Make<tkLVec3f>();
        else if (kind == Kind::ePos)
            v = Make<tkLPos3f>();
        else
            v = Make<tkLUnitVec3f>();
        EXPECT_EQ(InvokeName(v.Get(), "SetValue", DISPATCH_METHOD,
                             {LcAuVariant::R8(a), LcAuVariant::R8(b), LcAuVariant::R8(c)})
                      .hr,
                  S_OK);
        return v;
    }
    template <class T>
    LcAuPtr<IDispatch> Make()
    {
        // Builds a wrapper that owns a default value under the permanent lock, so it belongs to no
        // scene and stays usable when one is replaced.
        T *w = nullptr;
        EXPECT_EQ(T::CreateInstance(&w), S_OK);
        w->Attach(new typename T::KernelType, Locks().GetPermanent(), true);
        return LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(w));
    }
    // A value of another kind than `kind`, which the member must refuse.
    LcAuPtr<IDispatch> Wrong(Kind kind)
    {
        // A plain vector is answered with a position and the other kinds with a vector, so the
        // result differs from the kind asked about. The nines would be easy to spot if they were
        // stored.
        return Value(kind == Kind::eVec ? Kind::ePos : Kind::eVec, 9, 9, 9);
    }

    LcAuPtr<IDispatch> m_coll;
};

TEST_F(Lights, ValueMembersAreLiveViewsAndPutsCopyByIdNameAndLua)
{
    Populate();
    lighttest::Watcher watcher;
    // Notify access lets the watcher hear of changes without keeping the lights' own writes out.
    LcOpLock *watch = m_kernel->Lock(kSceneLightsPart, LcOpPluginEnum::eACCESS_NOTIFY, &watcher);
    ASSERT_NE(watch, nullptr);
    for (const ValueMember &m : kValueMembers) {
        SCOPED_TRACE(std::string(m.cls) + "." + m.name);
        // Looked up anew for each row; rows on the same class meet the same light again, with what
        // earlier rows left in it.
        auto [light, kernel] = Find(m.cls);
        ASSERT_TRUE(light);
        const bool unit = m.kind == Kind::eUnit;

        // By id: the live view writes the light in place; the same view is
        // handed out again.
        LcAuPtr<IDispatch> view = GetObj(light.Get(), m.id);
        ASSERT_TRUE(view);
        // The same object twice, so a client that fetches the member again does not end up with
        // two wrappers over one value.
        EXPECT_EQ(GetObj(light.Get(), m.id).Get(), view.Get());
        // The watcher counts on across the rows, so a row can compare only with its own starting
        // count.
        const int before = watcher.m_count;
        ASSERT_EQ(InvokeName(view.Get(), "SetValue", DISPATCH_METHOD,
                             {LcAuVariant::R8(1), LcAuVariant::R8(2), LcAuVariant::R8(2)})
                      .hr,
                  S_OK);
        // The length of (1, 2, 2) is 3, so a unit vector stores the thirds and the other kinds
        // store the numbers as given.
        EXPECT_EQ(m.read(kernel), (unit ? Vec{1.0 / 3, 2.0 / 3, 2.0 / 3} : Vec{1, 2, 2}));
        EXPECT_GT(watcher.m_count, before); // the kernel passed the change on
        EXPECT_TRUE(watcher.m_parts & kSceneLightsPart);

        // By name: a put copies the value given, which stays independent.
        LcAuPtr<IDispatch> v = Value(m.kind, 4, 0, 3);
        ASSERT_EQ(InvokeName(light.Get(), m.name, DISPATCH_PROPERTYPUT, {Dispatch(v.Get())}).hr, S_OK);
        // The length of (4, 0, 3) is 5, hence 0.8 and 0.6 for a unit vector.
        const Vec put = unit ? Vec{0.8, 0, 0.6} : Vec{4, 0, 3};
        EXPECT_EQ(m.read(kernel), put);
        // The view fetched before the put shows the new numbers: a put writes into the light's own
        // value and leaves earlier views attached.
        EXPECT_EQ(Triple(view.Get()), put);
        // Changes the source after the put; the light must keep its copy.
        ASSERT_EQ(InvokeName(v.Get(), "SetValue", DISPATCH_METHOD,
                             {LcAuVariant::R8(0), LcAuVariant::R8(0), LcAuVariant::R8(1)})
                      .hr,
                  S_OK);
        EXPECT_EQ(m.read(kernel), put);

        // Another kind of value, or none, is refused and changes nothing.
        LcAuPtr<IDispatch> wrong = Wrong(m.kind);
        EXPECT_EQ(InvokeId(light.Get(), m.id, DISPATCH_PROPERTYPUT, {Dispatch(wrong.Get())}).code, 505);
        // A null put by name gives the same 505 as a wrong object. The collection's Add differs,
        // where a null already fails on its type.
        EXPECT_EQ(InvokeName(light.Get(), m.name, DISPATCH_PROPERTYPUT, {Dispatch(nullptr)}).code, 505);
        EXPECT_EQ(m.read(kernel), put);

        // Lua.
        LcAuPtr<IDispatch> lv = Value(m.kind, 0, 1, 0);
        RunLua({{"light", light.Get()}, {"v", lv.Get()}, {"wrong", wrong.Get()}},
               std::string("light.") + m.name + " = v\n" + "local got = light." + m.name +
                   "\n"
                   "assert(got.data1 == 0 and got.data2 == 1 and got.data3 == 0)\n"
                   "assert(code_of(function() light." +
                   m.name +
                   " = wrong end) == '<<Tarnwick Error - Invalid object>>')\n"
                   "got:SetValue(0, 0, 1)\n");
        // The script first puts v and then writes through the view it got back, so (0, 0, 1) here
        // proves that the view was live in Lua too.
        EXPECT_EQ(m.read(kernel), (Vec{0, 0, 1}));
    }
    // The watcher is a local of this test, so its lock is given back before it goes.
    m_kernel->Unlock(watch);
}

TEST_F(Lights, ScalarMembersAndTheEyeFlagByIdNameAndLua)
{
    Populate();
    auto [spot, kernel] = Find("tkOaSpotLight");
    // The cast is sound because Find matched the class by name.
    auto *s = static_cast<LcOaSpotLight *>(kernel);
    // Stored as given: nothing is range-tested.
    for (double value : {0.0, 0.25, -3.5, 1e300}) {
        ASSERT_EQ(InvokeId(spot.Get(), kDropOff, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(value)}).hr, S_OK);
        EXPECT_EQ(s->GetDropOffRate(), value);
        EXPECT_EQ(GetR8(spot.Get(), "DropOffRate"), value);
        // The cutoff gets the negated number, so for 0.25 the pair is 0.25 and -0.25. Members that
        // wrote each other's field would be caught.
        ASSERT_EQ(InvokeName(spot.Get(), "CutoffAngle", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(-value)}).hr,
                  S_OK);
        EXPECT_EQ(s->GetCutoffAngle(), -value);
        EXPECT_EQ(InvokeId(spot.Get(), kCutoff, DISPATCH_PROPERTYGET).value.dblVal, -value);
    }

    // The eye flag takes VARIANT_TRUE only; 1 clears it.
    for (const char *cls : {"tkOaSpotLight", "tkOaDistantLight", "tkOaPointLight"}) {
        // IsEye is a common member, so one id and one cast to the common class serve the three
        // kinds.
        auto [light, k] = Find(cls);
        auto *common = static_cast<LcOaCommonLight *>(k);
        struct Case
        {
            VARIANT_BOOL put;
            int eye;
        };
        // The flag goes 1, 0, 1, 0. The plain 1 comes while the flag is set, so it is seen to
        // clear it and not merely to be ignored.
        for (Case c : {Case{VARIANT_TRUE, 1}, Case{1, 0}, Case{VARIANT_TRUE, 1}, Case{VARIANT_FALSE, 0}}) {
            ASSERT_EQ(InvokeId(light.Get(), kIsEye, DISPATCH_PROPERTYPUT, {Bool(c.put)}).hr, S_OK);
            EXPECT_EQ(common->IsEye(), c.eye) << cls << " " << c.put;
            EXPECT_EQ(GetBool(light.Get(), "IsEye"), c.eye ? VARIANT_TRUE : VARIANT_FALSE);
        }
    }

    auto [point, pk] = Find("tkOaPointLight");
    // The loops above left the drop-off rate at 1e300 and the eye flag cleared, so the values
    // checked after the script can come only from it. Lights taken from the collection report that
    // they do not own their kernel light.
    RunLua({{"spot", spot.Get()}, {"point", point.Get()}}, R"(
        spot.DropOffRate = 0.75
        spot.CutoffAngle = 0.5
        assert(spot.DropOffRate == 0.75 and spot.CutoffAngle == 0.5)
        point.IsEye = true
        assert(point.IsEye == true)
        assert(spot.ObjectName == 'tkOaSpotLight' and point.ObjectName == 'tkOaPointLight')
        assert(code_of(function() return spot:Copy() end) == '<<Tarnwick Error - Not implemented>>')
        assert(point.tkOwn == false and point.tkReadOnly == false and point.tkInvalidated == false)
    )");
    EXPECT_EQ(s->GetDropOffRate(), 0.75);
    EXPECT_EQ(s->GetCutoffAngle(), 0.5);
    // The eye loop ended with the flag at 0, so this 1 is the script's.
    EXPECT_EQ(static_cast<LcOaCommonLight *>(pk)->IsEye(), 1);
}

TEST_F(Lights, CopyAnswers506AndTheInterfacesAreThoseOfTheKind)
{
    Populate();
    for (const char *cls : {"tkOaSpotLight", "tkOaDistantLight", "tkOaPointLight"}) {
        auto [light, k] = Find(cls);
        CallResult r = InvokeName(light.Get(), "Copy", DISPATCH_METHOD);
        EXPECT_EQ(r.code, 506) << cls;
        // The refused Copy leaves its result empty, so a caller has nothing to release.
        EXPECT_EQ(r.value.vt, VT_EMPTY);
        IUnknown *itf = nullptr;
        for (const IID *iid : {&IID_ItkOaCommonLight, &IID_ItkBase}) {
            // Both are interfaces the three kinds share. The reference gained is given back before
            // the next query reuses the pointer.
            EXPECT_EQ(light->QueryInterface(*iid, reinterpret_cast<void **>(&itf)), S_OK) << cls;
            if (itf)
                itf->Release();
        }
        const bool spot = std::string(cls) == "tkOaSpotLight";
        // Answered by the spot light alone. A refused query gives no reference, which is why the
        // release below depends on the kind.
        EXPECT_EQ(light->QueryInterface(IID_ItkOaSpotLight, reinterpret_cast<void **>(&itf)) == S_OK, spot);
        if (spot)
            itf->Release();
        // Unwrapped only as its own kind.
        EXPECT_EQ(tkOaPointLight::Unwrap(light.Get(), false) != nullptr,
                  std::string(cls) == "tkOaPointLight");
    }
}

TEST_F(Lights, WritesNeedTheSceneLightsLockAndAReadOnlyCollectionRefuses)
{
    Populate();
    auto [spot, kernel] = Find("tkOaSpotLight");
    // Fetched before the element is held, to show that the lock is asked for when a view writes
    // and not when it is handed out.
    LcAuPtr<IDispatch> view = GetObj(spot.Get(), kSpotPosition);
    LcAuPtr<IDispatch> v = Value(Kind::eVec, 1, 1, 1);
    struct Write
    {
        const char *name;
        LcAuVariant arg;
    };
    // These values would be accepted if the lock were free, and the nines differ from the zeros
    // checked below, so a write that slipped through would show.
    const std::vector<Write> writes = {
        {"AmbientColor", Dispatch(v.Get())}, {"IsEye", Bool(VARIANT_TRUE)},
        {"DropOffRate", LcAuVariant::R8(9)}, {"CutoffAngle", LcAuVariant::R8(9)},
        {"Attenuation", Dispatch(v.Get())},
    };
    // A copy taken before the refusals, since the kernel's storage would itself change with a
    // stray write.
    const Vec ambient = Of(static_cast<LcOaCommonLight *>(kernel)->GetAmbientColor().GetValue());

    // Another holder keeps the scene-lights element: every write answers 504.
    lighttest::Holder holder;
    // The element a light's write has to lock. While this holder has it, the writes below cannot.
    LcOpLock *held = m_kernel->Lock(ElementClass(LcOpShadSceneLightsElement::kClassName),
                                    LcOpPluginEnum::eACCESS_WRITE, &holder, 0);
    ASSERT_NE(held, nullptr);
    for (const Write &w : writes)
        EXPECT_EQ(InvokeName(spot.Get(), w.name, DISPATCH_PROPERTYPUT, {w.arg}).code, 504) << w.name;
    // Writing one component through a view needs the same lock as a put of the whole member.
    EXPECT_EQ(InvokeName(view.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(5)}).code, 504);
    EXPECT_EQ(GetR8(spot.Get(), "DropOffRate"), 0); // reads need no kernel lock
    m_kernel->Unlock(held);
    EXPECT_EQ(Of(static_cast<LcOaCommonLight *>(kernel)->GetAmbientColor().GetValue()), ambient);
    EXPECT_EQ(static_cast<LcOaSpotLight *>(kernel)->GetDropOffRate(), 0);
    // The write refused above now passes, so the 504 came from the holder and left nothing behind.
    EXPECT_EQ(InvokeName(view.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(5)}).hr, S_OK);
    EXPECT_EQ(static_cast<LcOaSpotLight *>(kernel)->GetPosition()[0], 5);

    // The same lights through a collection under the read-only lock: 503.
    tkLightsColl *ro = nullptr;
    ASSERT_EQ(tkLightsColl::CreateInstance(&ro), S_OK);
    LcAuPtr<IDispatch> roColl = LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(ro));
    // Attached to the same partition as m_coll, with the lock as the one difference, so the same
    // kernel light can be seen through both.
    ASSERT_EQ(ro->Attach(Partition(), Locks().GetReadOnly()), S_OK);
    // Item 3 is the spot light, after the plant's two distant ones.
    LcAuPtr<IDispatch> roSpot = Item(roColl.Get(), 3);
    for (const Write &w : writes)
        EXPECT_EQ(InvokeName(roSpot.Get(), w.name, DISPATCH_PROPERTYPUT, {w.arg}).code, 503) << w.name;
    LcAuPtr<IDispatch> roView = GetObj(roSpot.Get(), kSpotPosition);
    // 503 and not 504: the element is free again, but this collection does not allow writing at
    // all.
    EXPECT_EQ(InvokeName(roView.Get(), "data2", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(5)}).code, 503);
    // Shows the 5 written through the other collection's view: reading is allowed, and both
    // wrappers look at one light.
    EXPECT_EQ(Triple(roView.Get())[0], 5);
    EXPECT_EQ(GetBool(roSpot.Get(), "tkReadOnly"), VARIANT_TRUE);
    // The last assertion reads the angle back, so the refused put of 1 is known to have stored
    // nothing.
    RunLua({{"ro", roSpot.Get()}, {"v", v.Get()}}, R"(
        assert(code_of(function() ro.AmbientColor = v end) == '<<Tarnwick Error - Read only>>')
        assert(code_of(function() ro.CutoffAngle = 1 end) == '<<Tarnwick Error - Read only>>')
        assert(ro.CutoffAngle ~= 1)
    )");
}

TEST_F(Lights, AfterTheSceneIsReplacedCollectionLightsAnswer513AndStandaloneOnesWork)
{
    Populate();
    auto [distant, kernel] = Find("tkOaDistantLight");
    LcAuPtr<IDispatch> view = GetObj(distant.Get(), kDistantDirection);
    LcAuPtr<IDispatch> standalone = tkOaPointLight::NewStandalone(Locks().GetPermanent());
    // Taken before the scene changes, as a counterpart to the view of the scene's light above.
    LcAuPtr<IDispatch> standaloneView = GetObj(standalone.Get(), kPointPosition);
    // A standalone light whose position view was taken before the light
    // joined the scene: the view follows the light to the scene's lock.
    LcAuPtr<IDispatch> joining = tkOaSpotLight::NewStandalone(Locks().GetPermanent());
    LcAuPtr<IDispatch> joiningView = GetObj(joining.Get(), kSpotPosition);
    ASSERT_EQ(InvokeName(m_coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(joining.Get())}).hr, S_OK);
    ASSERT_EQ(InvokeName(joiningView.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(3)}).hr, S_OK);
    // Index 4 is the fifth light, after the four that Populate left.
    EXPECT_EQ(static_cast<LcOaSpotLight *>(Partition()->GetLight(4))->GetPosition()[0], 3);

    ASSERT_EQ(Open() & 0xffc0, 0); // the old partition and its lights are gone

    // One light came from the scene and one joined it from outside; once in the scene both share
    // its fate. Even ObjectName answers 513, and tkInvalidated is the member here that still
    // replies.
    for (IDispatch *gone : {distant.Get(), joining.Get()}) {
        EXPECT_EQ(GetBool(gone, "tkInvalidated"), VARIANT_TRUE);
        EXPECT_EQ(InvokeName(gone, "IsEye", DISPATCH_PROPERTYGET).code, 513);
        EXPECT_EQ(InvokeName(gone, "IsEye", DISPATCH_PROPERTYPUT, {Bool(VARIANT_TRUE)}).code, 513);
        EXPECT_EQ(InvokeName(gone, "ObjectName", DISPATCH_PROPERTYGET).code, 513);
    }
    // Under ASan a write through a view of a freed light would show here.
    EXPECT_EQ(InvokeName(view.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}).code, 513);
    EXPECT_EQ(InvokeName(joiningView.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}).code, 513);
    EXPECT_EQ(InvokeName(m_coll.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);

    // The standalone light carries on, and a new collection shows the new scene.
    ASSERT_EQ(InvokeName(standaloneView.Get(), "data3", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(7)}).hr, S_OK);
    // Writing data3 alone gives (0, 0, 7), so a new point light stands at the origin. The fresh
    // wrapper of Position sees what the older view wrote.
    EXPECT_EQ(Triple(GetObj(standalone.Get(), "Position").Get()), (Vec{0, 0, 7}));
    EXPECT_EQ(GetBool(standalone.Get(), "tkOwn"), VARIANT_TRUE);
    LcAuPtr<IDispatch> fresh = SceneLights();
    // The new scene again brings its two distant lights; the three added to the old one are gone.
    EXPECT_EQ(GetI4(fresh.Get(), "Count"), 2);
    ASSERT_EQ(InvokeName(fresh.Get(), "Add", DISPATCH_METHOD, {Dispatch(standalone.Get())}).hr, S_OK);
    EXPECT_EQ(Partition()->GetNumLights(), 3);
    // Ownership moved on Add: the light now belongs to the partition, although it was made before
    // this scene was opened.
    EXPECT_EQ(GetBool(standalone.Get(), "tkOwn"), VARIANT_FALSE);
}

TEST_F(Lights, TheCollectionAdoptsStandaloneLightsAndDetachesTheLightsItRemoves)
{
    m_coll = SceneLights();
    ASSERT_EQ(GetI4(m_coll.Get(), "Count"), 2);
    // Kept to the end of the test to find out which removals detach it.
    LcAuPtr<IDispatch> first = Item(m_coll.Get(), 1);
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(first.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkOaDistantLight");
    // The item wraps the partition's own light and not a copy.
    EXPECT_EQ(tkOaDistantLight::Unwrap(first.Get(), false), Partition()->GetLight(0));

    // Only standalone lights are taken: an item of the collection is not
    // new (510), a vector no light (505); neither changes anything.
    EXPECT_EQ(InvokeName(m_coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(first.Get())}).code, 510);
    LcAuPtr<IDispatch> vec = Value(Kind::eVec, 1, 2, 3);
    EXPECT_EQ(InvokeName(m_coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(vec.Get())}).code, 505);
    // A script cannot pass nothing (the argument's type is refused); a host
    // calling the interface gets the automation error.
    EXPECT_EQ(InvokeName(m_coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(nullptr)}).hr, DISP_E_TYPEMISMATCH);
    // Calling the interface directly passes the null on to Add itself, which Invoke did not let
    // through.
    EXPECT_EQ(static_cast<ItkLightsColl *>(m_coll.Get())->Add(nullptr), LcOcomErr::kResultBase);
    EXPECT_EQ(Partition()->GetNumLights(), 2);
    // The refused Add did not take over the vector.
    EXPECT_EQ(GetBool(vec.Get(), "tkOwn"), VARIANT_TRUE);

    LcAuPtr<IDispatch> spot = tkOaSpotLight::NewStandalone(Locks().GetPermanent());
    // The bare pointer serves to recognise the light once the partition has it. It must not be
    // used after the light is removed below.
    LcOaSpotLight *kernel = tkOaSpotLight::Unwrap(spot.Get(), true);
    ASSERT_EQ(InvokeName(m_coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(spot.Get())}).hr, S_OK);
    EXPECT_EQ(Partition()->GetLight(2), kernel);
    EXPECT_EQ(kernel->GetCount(), 1); // the partition's reference
    EXPECT_EQ(GetBool(spot.Get(), "tkOwn"), VARIANT_FALSE);
    EXPECT_EQ(GetI4(m_coll.Get(), "Count"), 3);
    // The collection lists the wrapper that was added instead of making another, so a client's own
    // reference stays the item.
    EXPECT_EQ(Item(m_coll.Get(), 3).Get(), spot.Get());
    // Its writes now take the scene-lights lock.
    lighttest::Holder holder;
    LcOpLock *held = m_kernel->Lock(ElementClass(LcOpShadSceneLightsElement::kClassName),
                                    LcOpPluginEnum::eACCESS_WRITE, &holder, 0);
    // Before Add this light had the permanent lock. A 504 shows that it now needs the scene's
    // element.
    EXPECT_EQ(InvokeName(spot.Get(), "DropOffRate", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(2)}).code, 504);
    m_kernel->Unlock(held);
    // The collection going leaves the light in the scene and its wrapper usable.
    m_coll = LcAuPtr<IDispatch>();
    EXPECT_EQ(InvokeName(spot.Get(), "DropOffRate", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(2)}).hr, S_OK);
    // Read through the kernel pointer: the light outlived the collection that took it in.
    EXPECT_EQ(kernel->GetDropOffRate(), 2);

    // Removing detaches the removed light's wrappers (no read of freed
    // memory under ASan) and leaves the others.
    m_coll = SceneLights();
    // Fetched before the removal, since a detached light would no longer hand out the view.
    LcAuPtr<IDispatch> spotView = GetObj(spot.Get(), kSpotDirection);
    LcAuPtr<IDispatch> second = Item(m_coll.Get(), 2);
    // The removal goes through a new collection, yet the wrapper that joined through the old one
    // is detached as well. Detaching follows the kernel light and not the collection.
    ASSERT_EQ(InvokeName(m_coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(3)}).hr, S_OK);
    EXPECT_EQ(Partition()->GetNumLights(), 2);
    EXPECT_EQ(GetBool(spot.Get(), "tkInvalidated"), VARIANT_TRUE);
    EXPECT_EQ(InvokeName(spot.Get(), "DropOffRate", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(spotView.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    // Two lights are left, so 3 is now past the end and 0 lies before the first; the valid range
    // is 1 to Count.
    EXPECT_EQ(InvokeName(m_coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(3)}).code, 507);
    EXPECT_EQ(InvokeName(m_coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(0)}).code, 507);
    // Takes the plant's second light, held as second, and leaves first attached.
    ASSERT_EQ(InvokeName(m_coll.Get(), "RemoveLast", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(GetBool(second.Get(), "tkInvalidated"), VARIANT_TRUE);
    EXPECT_EQ(GetBool(first.Get(), "tkInvalidated"),
              VARIANT_FALSE); // another collection's, still in the scene
    ASSERT_EQ(InvokeName(m_coll.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Partition()->GetNumLights(), 0);
    EXPECT_EQ(GetBool(first.Get(), "tkInvalidated"), VARIANT_TRUE);
    // On an empty collection RemoveLast and Last answer 507, the same code as an index out of
    // range.
    EXPECT_EQ(InvokeName(m_coll.Get(), "RemoveLast", DISPATCH_METHOD).code, 507);
    EXPECT_EQ(InvokeName(m_coll.Get(), "Last", DISPATCH_METHOD).code, 507);

    // Lua: a point light made standalone and added.
    LcAuPtr<IDispatch> point = tkOaPointLight::NewStandalone(Locks().GetPermanent());
    // The second Add of p fails because the first gave its light to the scene, the case that
    // answered 510 above. That error text has single quotes in it, hence the double-quoted Lua
    // string.
    RunLua({{"lights", m_coll.Get()}, {"p", point.Get()}}, R"(
        assert(lights.Count == 0 and p.tkOwn == true)
        lights:Add(p)
        assert(lights.Count == 1 and p.tkOwn == false)
        assert(lights:Item(1).ObjectName == 'tkOaPointLight')
        assert(code_of(function() lights:Add(p) end) == "<<Tarnwick Error - Object not 'New'>>")
        lights:Item(1).Position:SetValue(1, 2, 3)
    )");
    ASSERT_EQ(Partition()->GetNumLights(), 1);
    // The script wrote through the Position of an item it had not kept, and the numbers still
    // reached the kernel light.
    EXPECT_EQ(Of(static_cast<LcOaPointLight *>(Partition()->GetLight(0))->GetPosition().GetValue()),
              (Vec{1, 2, 3}));
}

TEST_F(Lights, AFreedStandaloneLightDetachesItsValueViews)
{
    // Declared outside the block so that the views outlast the light they look into; holding them
    // does not keep it alive.
    LcAuPtr<IDispatch> colour, direction;
    {
        LcAuPtr<IDispatch> spot = tkOaSpotLight::NewStandalone(Locks().GetPermanent());
        colour = GetObj(spot.Get(), kSpecular);
        direction = GetObj(spot.Get(), kSpotDirection);
        EXPECT_EQ(InvokeName(colour.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}).hr, S_OK);
    }
    // Under ASan a use of the freed light would show here.
    EXPECT_EQ(InvokeName(colour.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    // Writing is refused like reading, so a detached view does not reach its old storage either
    // way.
    EXPECT_EQ(InvokeName(direction.Get(), "SetValue", DISPATCH_METHOD,
                         {LcAuVariant::R8(1), LcAuVariant::R8(0), LcAuVariant::R8(0)})
                  .code,
              513);
    LcAuPtr<IDispatch> distant = tkOaDistantLight::NewStandalone(Locks().GetPermanent());
    LcAuPtr<IDispatch> dir = GetObj(distant.Get(), kDistantDirection);
    // Detaches the light on request while its wrapper is still referenced. Its views must go with
    // it, just as when the last reference goes.
    ASSERT_EQ(InvokeName(distant.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(dir.Get(), "data2", DISPATCH_PROPERTYGET).code, 513);
    // A light with no kernel object hands no value out.
    IDispatch *out = nullptr;
    EXPECT_EQ(
        static_cast<tkOaDistantLight *>(static_cast<ItkOaDistantLight *>(distant.Get()))->get_Direction(&out),
        E_FAIL);
    EXPECT_EQ(out, nullptr);
}

TEST_F(Lights, ALightChangedThroughItsObjectChangesTheOffScreenPicture)
{
    m_coll = SceneLights();
    const lighttest::Picture lit = Draw();
    // Fatal, because the comparisons of brightness below mean little for a nearly empty picture.
    ASSERT_GT(lit.Lit(0, kSize), kSize * kSize / 10) << "the plant should fill part of the picture";

    // Both distant lights switched to black through their diffuse and
    // specular colours: the picture darkens.
    for (int i = 1; i <= 2; ++i) {
        LcAuPtr<IDispatch> light = Item(m_coll.Get(), i);
        for (DISPID id : {kDiffuse, kSpecular}) {
            // A live view, so blackening it changes the light with no put of the colour. The
            // ambient colour is left as it was, so the picture need not be fully black.
            LcAuPtr<IDispatch> c = GetObj(light.Get(), id);
            ASSERT_EQ(InvokeName(c.Get(), "SetValue", DISPATCH_METHOD,
                                 {LcAuVariant::R8(0), LcAuVariant::R8(0), LcAuVariant::R8(0)})
                          .hr,
                      S_OK);
        }
    }
    EXPECT_EQ(static_cast<LcOaCommonLight *>(Partition()->GetLight(0))->GetDiffuseColor()[0], 0);
    const lighttest::Picture dark = Draw();
    // Compares summed brightness and not the count of lit pixels, since a plant that has merely
    // darkened may still count as lit.
    EXPECT_LT(dark.Sum(), lit.Sum());

    // A standalone spot light over the plant's middle, pointing down into
    // it, added to the scene: the area under it brightens.
    const LcLBox3f box = Partition()->GetBoundingBox();
    // References into box, which therefore has to stay in scope while the script text is put
    // together.
    const LcLPos3f &lo = box.GetMin(), &hi = box.GetMax();
    LcAuPtr<IDispatch> spot = tkOaSpotLight::NewStandalone(Locks().GetPermanent());
    // The light is set up while still standalone and added last, so the scene receives it
    // complete. With x from 2 to 10 and a top at z 5, it would stand at x 6 and z 20.
    // std::to_string writes six decimals, which is near enough for a position.
    RunLua({{"spot", spot.Get()}, {"lights", m_coll.Get()}},
           "spot.Position:SetValue(" + std::to_string((lo[0] + hi[0]) / 2) + ", " +
               std::to_string((lo[1] + hi[1]) / 2) + ", " + std::to_string(hi[2] * 4) +
               ")\n"
               "spot.Direction:SetValue(0, 0, -1)\n"
               "spot.DiffuseColor:SetValue(1, 1, 1)\n"
               "spot.Attenuation:SetValue(1, 0, 0)\n"
               "spot.CutoffAngle = 1.2\n"
               "lights:Add(spot)\n");
    const lighttest::Picture spotLit = Draw();
    EXPECT_GT(spotLit.Sum(), dark.Sum());
    // The middle square, from a quarter to three quarters of the picture both ways, must brighten
    // by itself; for a size of 64 that is 16 to 48. This ties the gain to where the light points.
    EXPECT_GT(spotLit.Sum(kSize / 4, kSize / 4, 3 * kSize / 4, 3 * kSize / 4),
              dark.Sum(kSize / 4, kSize / 4, 3 * kSize / 4, 3 * kSize / 4));
}

} // namespace
