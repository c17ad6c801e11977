// The element object and its two collections for scripts over the real
// element: materials by name and position, adding, replacing and removing
// them, materials from the runtime's repository, mappings, texture-space
// mappings, the background and its "none" form through undo and redo, and
// what a state reset leaves usable.
#include <gtest/gtest.h>

#include "runtime/ZurenderRuntime.h"
#include "script/ScriptObjectsWorld.h"

using namespace scripttest;

namespace
{

// Materials Steel, Glass, Oak and "Oak (1)" in the element, then the script
// with v (the element object), g (a path to the box g) and a (a path to the
// group a).
std::string RunScript(const std::string &script, bool materials = true,
                      const std::function<void(ScriptWorld &)> &prepare = nullptr)
{
    return vistreltest::RunWithElement([&] {
        ScriptWorld world;
        // The order of the names fixes the positions the scripts rely on: Steel is 1, Glass 2, Oak
        // 3 and "Oak (1)" 4. The caller destroys each entity itself after adding it.
        if (materials)
            for (const char *name : {"Steel", "Glass", "Oak", "Oak (1)"}) {
                _LtEntity *entity = vistreltest::MaterialEntity(name, 0.5, 0.5, 0.5);
                LcOwVistrelElement::DeltaAddMaterial(&world.kernel, entity);
                LiEntityDestroy(entity);
            }
        // The preparation runs after the materials are in and before the script objects are made,
        // so a script finds the finished world.
        if (prepare)
            prepare(world);
        // These pointers keep their references until the script has run, since the globals are
        // passed to it as plain pointers.
        LcAuPtr<IDispatch> v = world.ElementObject();
        LcAuPtr<IDispatch> g = world.PathToG();
        LcAuPtr<IDispatch> a = world.PathTo(world.model.Link(world.model.m_a));
        if (!v || !g || !a)
            return std::string("no element object or path");
        return ScriptWorld::Run({{"v", v.Get()}, {"g", g.Get()}, {"a", a.Get()}}, script);
    });
}

// A repository as the kit's material library holds one: Maple (red) at
// the top, Woods\Light\Oak (green) below.
_LtEntity *Repository()
{
    // The tree is filled from the leaves up and returned by its root. Oak lies two folders deep,
    // which lets a test ask for it by its bare name or with only part of its path.
    _LtEntity *repository = LiEntityCreateDirectory("repository", nullptr);
    _LtEntity *woods = LiEntityCreateDirectory("Woods", nullptr);
    _LtEntity *light = LiEntityCreateDirectory("Light", nullptr);
    LiEntitySetEntity(repository, vistreltest::MaterialEntity("Maple", 1, 0, 0), nullptr, 0x20000);
    LiEntitySetEntity(light, vistreltest::MaterialEntity("Oak", 0, 1, 0), nullptr, 0x20000);
    LiEntitySetEntity(woods, light, nullptr, 0x20000);
    LiEntitySetEntity(repository, woods, nullptr, 0x20000);
    return repository;
}

} // namespace

TEST(ScriptCollections, UserMaterialsByNameAndPosition)
{
    // An empty answer means that each check held. A string of digits is taken as a position, so
    // '2' gives Glass, while other strings must match a name in its exact letter case. The calls
    // that are not implemented raise 506, and the final count of 4 shows that none of them changed
    // the list.
    EXPECT_EQ(RunScript(R"(
local um = v:UserMaterials()
eq(um.Count, 4, 'count')
eq(um:Item('Steel').name, 'Steel', 'by name')
eq(code(function() return um:Item('steel') end), 507, 'other letter case')
eq(um:Item('2').name, 'Glass', 'digits are a position')
eq(code(function() return um:Item(5) end), 507, 'past the end')
eq(um:Last().name, 'Oak (1)', 'last')
eq(um.ReadOnly, false, 'read only')
local names = {}
for m in um._NewEnum do names[#names + 1] = m.name end
eq(table.concat(names, ','), 'Steel,Glass,Oak,Oak (1)', 'enumeration')
check(um:Item(1).tkHandle ~= v:UserMaterials():Item(1).tkHandle, 'items are copies')
for _, f in ipairs({function() um:Clear() end, function() um:RemoveLast() end,
    function() um:Insert(1, v:CreateMaterial()) end, function() um:LoadFromFile('x.lib') end,
    function() um:AppendFromFile('x.lib', true) end}) do
  eq(code(f), 506, 'not implemented')
end
eq(um.Count, 4, 'nothing changed')
)"),
              "");
}

TEST(ScriptCollections, UserMaterialsAddReplaceAndRemove)
{
    // Results are mostly read through a fresh v:UserMaterials(), which shows that a change reached
    // the review and not just the collection in hand. After Brass is added the list is Steel,
    // Glass, Oak, Oak (1), Brass. Replace(1) turns Steel into Stainless and Remove(2) takes out
    // Glass, so four remain and Oak moves to position 2. Add refuses a material whose tkOwn was
    // cleared with 510, and a shader with 505.
    EXPECT_EQ(RunScript(R"(
local um = v:UserMaterials()
local m = v:CreateMaterial()
m.name = 'Brass'
m.ColorShader:Arguments():Item('colour').value = {1, 0.8, 0}
um:Add(m)
eq(um.Count, 5, 'added')
eq(um:Item(5).name, 'Brass', 'the added item')
check(um:Item(5).tkHandle ~= m.tkHandle, 'the item is a copy of the review material')
eq(v:UserMaterials():Item('Brass').ColorShader:Arguments():Item(1).value[2], 0.8, 'in the review')
eq(code(function() return v:UserMaterials():Item('New_Material') end), 507, 'new materials are in no list')
local held = v:CreateMaterial()
held.tkOwn = false
eq(code(function() um:Add(held) end), 510, 'not new')
eq(code(function() um:Add(v:CreateShader(0, 'plain')) end), 505, 'a shader')
-- Replace renames and takes the new definition.
local r = v:CreateMaterial()
r.name = 'Stainless'
um:Replace(1, r)
eq(v:UserMaterials():Item(1).name, 'Stainless', 'replaced')
eq(code(function() return v:UserMaterials():Item('Steel') end), 507, 'the old name')
um:Remove(2)
eq(um.Count, 4, 'removed')
eq(table.concat({v:UserMaterials():Item(1).name, v:UserMaterials():Item(2).name}, ','), 'Stainless,Oak', 'left')
eq(code(function() um:Remove(9) end), 507, 'remove past the end')
)"),
              "");
    // On an empty list Insert raises 507, while with four materials the same call raises 506: a
    // bad index is reported ahead of the missing implementation.
    EXPECT_EQ(RunScript(R"(
local um = v:UserMaterials()
eq(um.Count, 0, 'empty')
eq(code(function() um:Insert(1, v:CreateMaterial()) end), 507, 'insert into none')
eq(code(function() return um:Last() end), 507, 'last of none')
)",
                        false),
              "");
}

TEST(ScriptCollections, MaterialsFromTheRepository)
{
    auto withRepository = [](const std::string &script) {
        return RunScript(script, true, [](ScriptWorld &) {
            static ZurenderRuntime *runtime = nullptr;
            // The runtime is created with new because it must outlive this preparation step: the
            // script runs later and reads its repository then. It is not activated here, so
            // AddFromArchive needs only that a runtime with a repository exists.
            runtime = new ZurenderRuntime;
            runtime->SetRepository(Repository());
        });
    };
    // The bare name Oak is found two folders down. Since the element already holds Oak and "Oak
    // (1)", the copies become "Oak (2)" at position 5 and "Oak (3)" at position 6. The doubled
    // backslash is Lua's escape for one, and Woods\Oak matches although the folder Light between
    // them is left out. Stone\Oak fails with 507 even though an Oak exists, so the folder given
    // has to match too. Maple is free and keeps its name at position 7.
    EXPECT_EQ(withRepository(R"(
local um = v:UserMaterials()
um:AddFromArchive('Oak')
eq(um.Count, 5, 'added')
eq(um:Item(5).name, 'Oak (2)', 'the first free name')
um:AddFromArchive('Woods\\Oak')
eq(um:Item(6).name, 'Oak (3)', 'the second')
eq(um:Item(6).ColorShader:Arguments():Item(1).value[2], 1.0, 'Woods\\Light\\Oak')
um:AddFromArchive('Maple')
eq(um:Item(7).name, 'Maple', 'a free name')
eq(um:Item(7).ColorShader:Arguments():Item(1).value[1], 1.0, 'the top Maple')
eq(code(function() um:AddFromArchive('Birch') end), 507, 'unknown')
eq(code(function() um:AddFromArchive('Stone\\Oak') end), 507, 'another folder')
eq(v:UserMaterials().Count, 7, 'nothing more')
)"),
              "");
    // Without a runtime there is no repository.
    EXPECT_EQ(
        RunScript("eq(code(function() v:UserMaterials():AddFromArchive('Oak') end), 500, 'no runtime')\n"),
        "");
}

TEST(ScriptCollections, MappingsGrowOnlyForNewTargets)
{
    // AddMapping answers true when it makes a mapping and false when the path already has one,
    // whose material it then replaces: Glass takes over from Steel and the count stays 1. An
    // unknown material raises 500 here, not the 507 of a failed lookup in the materials list.
    // After Clear both the held collection and a fresh one count 0.
    EXPECT_EQ(RunScript(R"(
local mm = v:MaterialMappings()
eq(mm:AddMapping('Steel', g, false), true, 'a new path')
eq(mm.Count, 1, 'one')
eq(mm:AddMapping('Glass', g, false), false, 'mapped already')
eq(mm.Count, 1, 'still one')
eq(v:MaterialMappings():Item(1):GetMaterial().name, 'Glass', 'the new material')
eq(code(function() mm:AddMapping('Copper', g, false) end), 500, 'unknown material')
eq(mm:Item(1).tkReadOnly, true, 'items are read only')
eq(code(function() return mm:Item('Steel') end), 506, 'no names')
mm:Remove(1)
eq(v:MaterialMappings().Count, 0, 'removed')
mm:AddMapping('Steel', g, true)
mm:AddMapping('Glass', a, false)
eq(v:MaterialMappings().Count, 2, 'two')
mm:Clear()
eq(mm.Count, 0, 'cleared')
eq(v:MaterialMappings().Count, 0, 'none left')
)"),
              "");
}

TEST(ScriptCollections, TextureSpaceMappingsOfGeometryOnly)
{
    // The value 5 needs texture coordinates, which the box lacks, so the put raises 505 and the
    // mapping still reads 0; the value 1 needs none and is stored. For the group, reading, writing
    // and the support query all raise 505, because only geometry can carry such a mapping.
    EXPECT_EQ(RunScript(R"(
eq(v:TextureSpaceMapping(g), 0, 'none yet')
eq(v:SupportsTextureCoords(g), false, 'the box has no coordinates')
eq(code(function() v.TextureSpaceMapping[g][0] = 5 end), 505, 'explicit without coordinates')
eq(v:TextureSpaceMapping(g), 0, 'nothing made')
v.TextureSpaceMapping[g][0] = 1
eq(v:TextureSpaceMapping(g), 1, 'a plane')
for _, f in ipairs({function() return v:TextureSpaceMapping(a) end, function() v.TextureSpaceMapping[a][0] = 1 end,
    function() return v:SupportsTextureCoords(a) end}) do
  eq(code(f), 505, 'a group')
end
eq(code(function() v:ResetTextureSpaceMappings() end), 506, 'reset')
eq(code(function() v.ScalingFactor = 2 end), 506, 'scaling put')
eq(code(function() return v.ScalingFactor end), 506, 'scaling get')
eq(code(function() return v:FindUserMaterial(g) end), 506, 'find')
)"),
              "");
}

// The background's "none" form set by a script is undone and redone in the
// kernel like any other change of it.
TEST(ScriptCollections, BackgroundCopiesAndItsNoneFormRoundTrip)
{
    EXPECT_EQ(
        vistreltest::RunWithElement([] {
            ScriptWorld world;
            LcAuPtr<IDispatch> v = world.ElementObject();
            _LtEntity *red = vistreltest::BackgroundEntity(1, 0, 0);
            LcOwVistrelElement::DeltaChangeBackground(&world.kernel, red);
            LiEntityDestroy(red);
            _LtEntity *steel = vistreltest::MaterialEntity("Steel", 0.5, 0.5, 0.5);
            LcOwVistrelElement::DeltaAddMaterial(&world.kernel, steel);
            LiEntityDestroy(steel);
            // Clearing here keeps the set-up out of the undo history, so the undos below can only
            // take back what the test itself does.
            world.kernel.ClearUndo();
            auto background = [&] {
                const std::string all = world.Show(*world.Element());
                // The background stands between the second bar and the next slash of the element's
                // text. The offset of 2 skips the bar and the blank after it: with that bar at 10
                // and the slash at 19, substr(12, 7) gives "(1 0 0)".
                const std::size_t bar = all.find('|', all.find('|') + 1);
                return all.substr(bar + 2, all.find('/', bar) - bar - 2);
            };
            std::string out = background();
            LcAuPtr<IDispatch> one = Object(Method(v.Get(), "GetBackgroundShader").value);
            LcAuPtr<IDispatch> two = Object(Method(v.Get(), "GetBackgroundShader").value);
            // Differing handles show that each call hands out its own copy of the shader.
            out += Get(one.Get(), "tkHandle").value.lVal != Get(two.Get(), "tkHandle").value.lVal
                       ? " two copies"
                       : " one copy";
            LcAuPtr<IDispatch> colour = Object(
                Get(Object(Method(one.Get(), "Arguments").value).Get(), "Item", {LcAuVariant::I4(1)}).value);
            // Only the copy is changed here, so the next reading of the review is still (1 0 0).
            // It becomes (0 0 1) once SetBackgroundShader hands the copy back.
            Put(colour.Get(), "value", {Doubles({0, 0, 1}, 1)});
            out += " " + background();
            Method(v.Get(), "SetBackgroundShader", {Dispatch(one.Get())});
            out += " " + background();
            // As a script leaves the shader out.
            out += " " + ScriptWorld::Run({{"v", v.Get()}}, "v:SetBackgroundShader()\n");
            // A successful script adds an empty string, so the output reads " none"; a failing one
            // would put its error text in front.
            out += background();
            // A following edit carries the inverse the undo reads.
            LcOwVistrelElement::DeltaRenameMaterial(&world.kernel, "Steel", "Iron");
            // The first undo takes back the rename and the second the "none" form, which brings
            // back (0 0 1). The single redo below then repeats only the "none" form, and the
            // rename stays undone.
            world.kernel.Undo();
            world.kernel.Undo();
            out += " undone " + background();
            world.kernel.Redo();
            out += " redone " + background();
            return out;
        }),
        "(1 0 0) two copies (1 0 0) (0 0 1) none undone (0 0 1) redone none");
}

TEST(ScriptCollections, AResetLeavesOnlyThePermanentObjectsUsable)
{
    EXPECT_EQ(vistreltest::RunWithElement([] {
                  ScriptWorld world;
                  _LtEntity *steel = vistreltest::MaterialEntity("Steel", 0.5, 0.5, 0.5);
                  LcOwVistrelElement::DeltaAddMaterial(&world.kernel, steel);
                  LiEntityDestroy(steel);
                  _LtEntity *red = vistreltest::BackgroundEntity(1, 0, 0);
                  LcOwVistrelElement::DeltaChangeBackground(&world.kernel, red);
                  LiEntityDestroy(red);
                  LcAuPtr<IDispatch> v = world.ElementObject();
                  LcAuPtr<IDispatch> g = world.PathToG();
                  std::string out;
                  // The results of the factories are VT_UNKNOWN.
                  Call made = Method(v.Get(), "CreateMaterial");
                  // The type is recorded as a number, 13 for VT_UNKNOWN. Object() accepts that
                  // type as well as VT_DISPATCH and asks it for IDispatch.
                  out += std::to_string(made.value.vt) + " ";
                  LcAuPtr<IDispatch> material = Object(made.value);
                  Call shaderMade =
                      Method(v.Get(), "CreateShader", {LcAuVariant::I4(0), LcAuVariant::Str("plain")});
                  out += std::to_string(shaderMade.value.vt) + " ";
                  LcAuPtr<IDispatch> shader = Object(shaderMade.value);
                  LcAuPtr<IDispatch> um = Object(Method(v.Get(), "UserMaterials").value);
                  LcAuPtr<IDispatch> mm = Object(Method(v.Get(), "MaterialMappings").value);
                  Method(mm.Get(), "AddMapping",
                         {LcAuVariant::Str("Steel"), Dispatch(g.Get()), LcAuVariant::Bool(false)});
                  // The item and the objects after it are fetched before the reset, because the
                  // test is about references a script already holds.
                  LcAuPtr<IDispatch> item = Object(Get(um.Get(), "Item", {LcAuVariant::I4(1)}).value);
                  LcAuPtr<IDispatch> mapping = Object(Get(mm.Get(), "Item", {LcAuVariant::I4(1)}).value);
                  LcAuPtr<IDispatch> background = Object(Method(v.Get(), "GetBackgroundShader").value);
                  // A new scene: the writable and read-only locks of the
                  // old one go invalid.
                  LcOcomLockRef writable(world.Locks().GetWritable()), readOnly(world.Locks().GetReadOnly());
                  // The locks are notified directly, so the objects see a change of the scene part
                  // while the world's model stays as it is. Both locks are notified because the
                  // objects under test do not all hang on the same one.
                  writable.GetLock()->Notify(LcOcomLock::kScenePart, LcOpState::eACCESS_NOTIFY);
                  readOnly.GetLock()->Notify(LcOcomLock::kScenePart, LcOpState::eACCESS_NOTIFY);
                  // These three reads, the two counts and the CreateMaterial call below give the
                  // six 513 codes in the expected text.
                  for (IDispatch *gone : {v.Get(), mapping.Get(), background.Get()})
                      out += std::to_string(Get(gone, "ObjectName").code) + " ";
                  for (IDispatch *gone : {um.Get(), mm.Get()})
                      out += std::to_string(Get(gone, "Count").code) + " ";
                  out += std::to_string(Method(v.Get(), "CreateMaterial").code) + " ";
                  // The new material and shader survive, and so does the item taken from the
                  // materials list: list items are copies, so its name still reads Steel. The
                  // mapping and the background shader fetched from the element do not survive.
                  for (IDispatch *kept : {material.Get(), shader.Get(), item.Get()})
                      out += LcAuNarrowBstr(Get(kept, "ObjectName").value.bstrVal) + " ";
                  out += LcAuNarrowBstr(Get(item.Get(), "name").value.bstrVal);
                  return out;
              }),
              "13 13 513 513 513 513 513 513 tkOwMaterial tkOwColorShader tkOwMaterial Steel");
}
