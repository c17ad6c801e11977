// Shader and material objects for scripts over the real element and kit:
// the kinds and their names, the slots that take only their own kind, the
// move of a new shader into a material, the material's private copy, and
// the keys and threads that objects refuse.
#include <gtest/gtest.h>

#include <thread>

#include "script/ScriptObjectsWorld.h"
#include "vistrel/tkOwMaterial.h"
#include "vistrel/tkOwShaderKinds.h"

using namespace scripttest;

namespace
{

// Gives back the text of the run, which the tests here compare with an empty string. A world
// without its element object or path returns a message instead, so a broken set-up fails the test
// rather than passing with a script that never ran.
std::string RunScript(const std::string &script)
{
    // The world is declared before the two holders, so they release their objects first and the
    // world goes last. The script gets both as the globals v and g, lent as plain pointers while
    // the holders keep them alive.
    return vistreltest::RunWithElement([&] {
        ScriptWorld world;
        LcAuPtr<IDispatch> v = world.ElementObject();
        LcAuPtr<IDispatch> g = world.PathToG();
        if (!v || !g)
            return std::string("no element object or path");
        return ScriptWorld::Run({{"v", v.Get()}, {"g", g.Get()}}, script);
    });
}

} // namespace

// Kinds run from 0 to 6, so 7 and -1 are the nearest values past either end and answer 505. A
// valid kind with an unknown type name answers 500, which keeps the two mistakes apart.
TEST(ScriptMaterials, EveryKindOfShaderHasItsNameAndType)
{
    EXPECT_EQ(RunScript(R"(
local kinds = {{0, 'plain', 'tkOwColorShader'}, {1, 'matte', 'tkOwReflectanceShader'},
  {2, 'plain', 'tkOwTransparencyShader'}, {3, 'none', 'tkOwDisplacementShader'},
  {4, 'st layout', 'tkOw2DTextureSpaceShader'}, {5, 'st layout', 'tkOw3DTextureSpaceShader'},
  {6, 'graduated', 'tkOwBackgroundShader'}}
for _, k in ipairs(kinds) do
  local s = v:CreateShader(k[1], k[2])
  eq(s.ObjectName, k[3], 'object name of kind ' .. k[1])
  eq(s.TypeName, k[2], 'type name of kind ' .. k[1])
  eq(s.tkOwn, true, 'own of kind ' .. k[1])
end
local s = v:CreateShader(0, 'plain')
local one, two = s:Arguments(), s:Arguments()
check(one:Item(1) ~= two:Item(1), 'two collections, two argument objects')
eq(one:Item(1).name, two:Item(1).name, 'the same argument')
for _, bad in ipairs({7, -1}) do eq(code(function() return v:CreateShader(bad, 'plain') end), 505, 'kind ' .. bad) end
eq(code(function() return v:CreateShader(6, 'no such background') end), 500, 'unknown background')
eq(code(function() return v:CreateShader(0, 'no such colour') end), 500, 'unknown colour')
local m = v:CreateMaterial()
eq(m.name, 'New_Material', 'new material name')
eq(m.ObjectName, 'tkOwMaterial', 'material object name')
-- The kit gives no entity an empty name: the rename fails and says so.
eq(code(function() m.name = '' end), 500, 'empty name')
eq(m.name, 'New_Material', 'the name an empty one left')
m.name = 'Ok \u{e9}'
eq(m.name, 'Ok \u{e9}', 'UTF-8 name')
)"),
              "");
}

// A put hands the entity over rather than copying it: the shader object keeps the same tkHandle,
// but its tkOwn turns false. That is why putting the same shader into a second material answers
// 510, while a shader of the wrong kind answers 505.
TEST(ScriptMaterials, SlotsTakeNewShadersOfTheirOwnKind)
{
    // Giving up tkOwn comes last in the script because it cannot be undone: setting it back
    // answers 508, and from then on the material refuses renames and puts with 500. Steps that
    // change m belong before it.
    EXPECT_EQ(RunScript(R"(
local m = v:CreateMaterial()
local c = v:CreateShader(0, 'plain')
c:Arguments():Item('colour').value = {1, 0, 0}
m.ColorShader = c
eq(c.tkOwn, false, 'a put shader belongs to the material')
eq(m.ColorShader:Arguments():Item('colour').value[1], 1.0, 'the material holds the put colour')
eq(m.ColorShader.tkHandle, c.tkHandle, 'the slot wraps the put entity')
local other = v:CreateMaterial()
eq(code(function() other.ColorShader = c end), 510, 'putting it again')
eq(code(function() m.ColorShader = v:CreateShader(1, 'matte') end), 505, 'a reflectance in the colour slot')
eq(code(function() m.TextureSpaceShader = v:CreateShader(5, 'st layout') end), 505, '3D in the 2D slot')
m.TextureSpaceShader = v:CreateShader(4, 'st layout')
eq(m.TextureSpaceShader.TypeName, 'st layout', 'the texture space')
m.ReflectanceShader = v:CreateShader(1, 'plastic')
eq(m.ReflectanceShader.TypeName, 'plastic', 'the reflectance')
m.TransparencyShader = v:CreateShader(2, 'plain')
eq(m.TransparencyShader.TypeName, 'plain', 'the transparency')
-- A material that no longer owns its copy cannot be changed.
m.tkOwn = false
eq(code(function() m.name = 'x' end), 500, 'rename after tkOwn false')
eq(code(function() m.ColorShader = v:CreateShader(0, 'plain') end), 500, 'put after tkOwn false')
eq(code(function() m.tkOwn = true end), 508, 'ownership is only given away')
)"),
              "");
}

// Calls the material's interface directly, since the raw HRESULT, the identity of the returned
// pointers and an out pointer left alone are what is checked here.
TEST(ScriptMaterials, SlotReadsKeepTheirObjectAndAMissingShaderIsEFail)
{
    EXPECT_EQ(vistreltest::RunWithElement([] {
                  ScriptWorld world;
                  LcAuPtr<IDispatch> v = world.ElementObject();
                  LcAuPtr<IDispatch> m = Object(Method(v.Get(), "CreateMaterial").value);
                  // The downcast is unchecked and holds only because m came from CreateMaterial.
                  auto *material = static_cast<ItkOwMaterial *>(static_cast<IDispatch *>(m.Get()));
                  std::string out;
                  IDispatch *first = nullptr, *second = nullptr;
                  material->get_ColorShader(&first);
                  material->get_ColorShader(&second);
                  // The test of first matters: two failed reads would leave both pointers null and
                  // equal, and would pass as "same".
                  out += first && first == second ? "same " : "different ";
                  LcAuPtr<IDispatch> c = Object(
                      Method(v.Get(), "CreateShader", {LcAuVariant::I4(0), LcAuVariant::Str("plain")}).value);
                  Put(m.Get(), "ColorShader", {Dispatch(c.Get())});
                  // The references in first and second are still held here, so the address of the
                  // old object cannot be reused and third cannot equal first by chance.
                  IDispatch *third = nullptr;
                  material->get_ColorShader(&third);
                  // A new object over the entity the material holds now.
                  out += third && third != first && third != c.Get() ? "new " : "old ";
                  // Two reads of one object gave two references, so first and second are both
                  // released although they are the same pointer.
                  for (IDispatch *d : {first, second, third})
                      if (d)
                          d->Release();
                  // A marker that is only compared, never followed. Starting from null would not
                  // show whether the failing getter had written null.
                  IDispatch *untouched = reinterpret_cast<IDispatch *>(0x1234);
                  // A new material has no texture space.
                  const HRESULT none = material->get_TextureSpaceShader(&untouched);
                  out += none == E_FAIL ? "E_FAIL " : std::to_string(none) + " ";
                  out += untouched == reinterpret_cast<IDispatch *>(0x1234) ? "untouched" : "written";
                  out += " " + std::to_string(material->put_ColorShader(nullptr) != S_OK);
                  return out;
              }),
              "same new E_FAIL untouched 1");
}

// A new shader that no material took goes with its object; one a material
// took stays with the material.
TEST(ScriptMaterials, ReleasingAShaderObjectFreesOnlyAnEntityItOwns)
{
    // The expected text reads in order: 0 while the loose shader lives, 513 once its owner is
    // gone, 0 for the shader the material took, and plain when that one is read through the slot.
    EXPECT_EQ(
        vistreltest::RunWithElement([] {
            ScriptWorld world;
            LcAuPtr<IDispatch> v = world.ElementObject();
            auto shader = [&] {
                return Object(
                    Method(v.Get(), "CreateShader", {LcAuVariant::I4(0), LcAuVariant::Str("plain")}).value);
            };
            // A second object bound to the same entity by its key.
            auto view = [&](IDispatch *of) {
                IDispatch *made = nullptr;
                tkOwColorShader::Make(nullptr, world.Locks().GetPermanent(), false, &made);
                // Adopt takes over the reference that Make handed out, without adding another.
                LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(made);
                Method(held.Get(), "tkInit", {Get(of, "tkHandle").value, LcAuVariant::I4(0)});
                return held;
            };
            std::string out;
            LcAuPtr<IDispatch> loose = shader();
            LcAuPtr<IDispatch> looseView = view(loose.Get());
            // This read shows that the view is bound, so the 513 after the release comes from the
            // lost entity and not from a failed tkInit.
            out += std::to_string(Get(looseView.Get(), "TypeName").code) + " ";
            loose = LcAuPtr<IDispatch>();
            out += std::to_string(Get(looseView.Get(), "TypeName").code) + " ";

            LcAuPtr<IDispatch> m = Object(Method(v.Get(), "CreateMaterial").value);
            LcAuPtr<IDispatch> taken = shader();
            Put(m.Get(), "ColorShader", {Dispatch(taken.Get())});
            LcAuPtr<IDispatch> takenView = view(taken.Get());
            // The same release as for the loose shader, but the put has already moved the entity
            // to m, so the view still answers.
            taken = LcAuPtr<IDispatch>();
            out += std::to_string(Get(takenView.Get(), "TypeName").code) + " ";
            LcAuPtr<IDispatch> slot = Object(Get(m.Get(), "ColorShader").value);
            out += LcAuNarrowBstr(Get(slot.Get(), "TypeName").value.bstrVal);
            return out;
        }),
        "0 513 0 plain");
}

TEST(ScriptMaterials, ForgedKeysAndForeignThreadsAreRefused)
{
    EXPECT_EQ(
        vistreltest::RunWithElement([] {
            ScriptWorld world;
            LcAuPtr<IDispatch> v = world.ElementObject();
            LcAuPtr<IDispatch> m = Object(Method(v.Get(), "CreateMaterial").value);
            LcAuPtr<IDispatch> c = Object(
                Method(v.Get(), "CreateShader", {LcAuVariant::I4(0), LcAuVariant::Str("plain")}).value);
            std::string out;
            // Keys are plain 32-bit numbers that a script can read and pass to any object, so
            // tkInit has to check both that a key exists and that its type fits.
            const std::int32_t materialKey = Get(m.Get(), "tkHandle").value.lVal;
            const std::int32_t shaderKey = Get(c.Get(), "tkHandle").value.lVal;
            IDispatch *made = nullptr;
            tkOwColorShader::Make(nullptr, world.Locks().GetPermanent(), false, &made);
            // One object tries all four keys, so a refused key must also leave it able to take the
            // right one. The loop adds 0 0 0 1.
            LcAuPtr<IDispatch> fresh = LcAuPtr<IDispatch>::Adopt(made);
            // A key never handed out, a key of another type, a material
            // key from a shader object, a key of its own: only the last.
            for (std::int32_t key : {std::int32_t(0x7FFFFF00), std::int32_t(-1), materialKey, shaderKey})
                out += std::to_string(
                           Method(fresh.Get(), "tkInit", {LcAuVariant::I4(key), LcAuVariant::I4(0)}).hr ==
                           S_OK) +
                       " ";
            // The opposite direction: a material object is offered a shader's key and must refuse
            // it, adding 0.
            tkOwMaterial *mw = nullptr;
            tkOwMaterial::CreateInstance(&mw);
            mw->Attach(nullptr, world.Locks().GetPermanent(), false);
            LcAuPtr<IDispatch> material = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOwMaterial *>(mw));
            out +=
                std::to_string(
                    Method(material.Get(), "tkInit", {LcAuVariant::I4(shaderKey), LcAuVariant::I4(0)}).hr ==
                    S_OK) +
                " ";

            // A background made on another thread.
            LcAuPtr<IDispatch> background;
            // The join comes before background is read, so the holder is filled and no longer
            // shared. Only the making happens on the other thread; the put below runs on the
            // test's own and answers 505.
            std::thread([&] {
                background = Object(
                    Method(v.Get(), "CreateShader", {LcAuVariant::I4(6), LcAuVariant::Str("plain")}).value);
            }).join();
            out += std::to_string(Method(v.Get(), "SetBackgroundShader", {Dispatch(background.Get())}).code);
            // Only a background shader is one.
            out += " " + std::to_string(Method(v.Get(), "SetBackgroundShader", {Dispatch(c.Get())}).code);
            // A number in place of an object need only fail, with no particular code, so this adds
            // 1 for any result but S_OK.
            out +=
                " " + std::to_string(Method(v.Get(), "SetBackgroundShader", {LcAuVariant::I4(3)}).hr != S_OK);
            // A shader of this thread is taken.
            LcAuPtr<IDispatch> mine = Object(
                Method(v.Get(), "CreateShader", {LcAuVariant::I4(6), LcAuVariant::Str("plain")}).value);
            // Prints hr and not code, so the closing 0 is S_OK. It shows that the refusals above
            // come from the thread and the kind, not from a method that refuses everything.
            out += " " + std::to_string(Method(v.Get(), "SetBackgroundShader", {Dispatch(mine.Get())}).hr);
            return out;
        }),
        "0 0 0 1 0 505 505 1 0");
}

// The mapping is made by name, so the material is named and added to the user materials before
// AddMapping is called with 'Steel'.
TEST(ScriptMaterials, AMappingsMaterialIsANewCopyEachTime)
{
    // Renaming one copy is checked against three others: the copy fetched beside it, one fetched
    // afresh from the mapping, and the review's own material. All must still read Steel, so a
    // script cannot change a mapped material through GetMaterial.
    EXPECT_EQ(RunScript(R"(
local m = v:CreateMaterial()
m.name = 'Steel'
v:UserMaterials():Add(m)
check(v:MaterialMappings():AddMapping('Steel', g, true), 'mapped')
local mapping = v:MaterialMappings():Item(1)
eq(mapping.AllInstances, true, 'all instances')
local one, two = mapping:GetMaterial(), mapping:GetMaterial()
eq(one.name, 'Steel', 'the mapped material')
check(one.tkHandle ~= two.tkHandle, 'two copies')
one.name = 'Renamed'
eq(two.name, 'Steel', 'the other copy')
eq(v:MaterialMappings():Item(1):GetMaterial().name, 'Steel', 'the mapping')
eq(v:UserMaterials():Item(1).name, 'Steel', 'the review')
)"),
              "");
}
