// Shader arguments for scripts over the real element and kit: lookup by
// position and exact name, the conversions of each kit type, array bounds
// in and out, the read-only lock, the file-name rules, and argument objects
// left over after their shader's entity went.
#include <gtest/gtest.h>

#include "convert/LcOcomValueConvert.h"
#include "script/ScriptObjectsWorld.h"
#include "vistrel/LcOwScriptModule.h"
#include "vistrel/tkOwShaderKinds.h"

using namespace scripttest;

namespace
{

// Runs body with the element object; its text is the test's answer.
std::string WithElement(const std::function<std::string(ScriptWorld &, IDispatch *)> &body)
{
    // The world and the element object live inside this call and go before it returns, the object
    // first. Only text leaves, so a body must not keep the borrowed pointer for later.
    return vistreltest::RunWithElement([&] {
        ScriptWorld world;
        LcAuPtr<IDispatch> v = world.ElementObject();
        // The missing object becomes an answer of its own, so the test fails with a readable text
        // instead of calling through null.
        if (!v)
            return std::string("no element object");
        return body(world, v.Get());
    });
}

// A new shader of the kind and type name from the element's factory.
LcAuPtr<IDispatch> NewShader(IDispatch *v, int kind, const char *type)
{
    // The kind has to fit the type name: the tests pair 0 with "plain" and "wrapped image", 2 with
    // "none" and 4 with "st layout".
    return Object(Method(v, "CreateShader", {LcAuVariant::I4(kind), LcAuVariant::Str(type)}).value);
}

// The key is a position (I4) or a name (Str) and goes to Item unchanged. The reference to the
// argument list is dropped on return, so callers hold the argument without holding its list.
LcAuPtr<IDispatch> Argument(IDispatch *shader, LcAuVariant key)
{
    LcAuPtr<IDispatch> args = Object(Method(shader, "Arguments").value);
    return Object(Get(args.Get(), "Item", {key}).value);
}

// The type number is taken from the value before conversion, so the answer shows what the property
// returned and not the string made from it: a true boolean gives "11:-1". A value that cannot
// become a string gives "?".
std::string Text(const VARIANT &v)
{
    LcAuVariant s;
    if (VariantChangeType(&s, &v, 0, VT_BSTR) != S_OK)
        return "?";
    return std::to_string(v.vt) + ":" + LcAuNarrowBstr(s.bstrVal);
}

} // namespace

TEST(ScriptShaderArguments, ItemFindsByPositionAndExactNameOnly)
{
    EXPECT_EQ(WithElement([](ScriptWorld &, IDispatch *v) {
                  std::string out;
                  LcAuPtr<IDispatch> layout = NewShader(v, 4, "st layout");
                  LcAuPtr<IDispatch> args = Object(Method(layout.Get(), "Arguments").value);
                  LcAuPtr<IDispatch> byName =
                      Object(Get(args.Get(), "Item", {LcAuVariant::Str("s scale")}).value);
                  LcAuPtr<IDispatch> byPosition = Object(Get(args.Get(), "Item", {LcAuVariant::I4(2)}).value);
                  LcAuPtr<IDispatch> byDigits =
                      Object(Get(args.Get(), "Item", {LcAuVariant::Str("2")}).value);
                  // Both pointers are held while they are compared, so equal addresses mean one
                  // object handed out twice, not an address used again after a release.
                  out += byName.Get() == byPosition.Get() ? "same " : "different ";
                  // A string of digits counts as a position: "2" finds the same argument as the
                  // number 2.
                  out += byDigits.Get() == byPosition.Get() ? "digits-position " : "digits-other ";
                  // Five lookups that must miss, each with 507: a name differing in one capital,
                  // an empty name, an unknown name, and the positions just outside the list.
                  out += std::to_string(Get(args.Get(), "Item", {LcAuVariant::Str("S scale")}).code) + " ";
                  out += std::to_string(Get(args.Get(), "Item", {LcAuVariant::Str("")}).code) + " ";
                  out += std::to_string(Get(args.Get(), "Item", {LcAuVariant::Str("no such")}).code) + " ";
                  // Positions count from 1. With 11 arguments, 0 lies just before the first and 12
                  // just past the last.
                  out += std::to_string(Get(args.Get(), "Item", {LcAuVariant::I4(0)}).code) + " ";
                  out += std::to_string(Get(args.Get(), "Item", {LcAuVariant::I4(12)}).code) + " ";
                  out += std::to_string(Get(args.Get(), "Count").value.lVal) + " ";
                  out += LcAuNarrowBstr(Get(byName.Get(), "name").value.bstrVal) + " ";
                  // Scripts cannot change the list.
                  out += std::to_string(Method(args.Get(), "Add", {Dispatch(byName.Get())}).code) + " ";
                  // Position 1 exists, so the 506 refuses the removal itself and does not report a
                  // missing item.
                  out += std::to_string(Method(args.Get(), "Remove", {LcAuVariant::I4(1)}).code) + " ";
                  out += std::to_string(Method(args.Get(), "Clear").code);
                  return out;
              }),
              "same digits-position 507 507 507 507 507 11 s scale 506 506 506");
}

TEST(ScriptShaderArguments, ValuesConvertByTheArgumentsKitType)
{
    // shader kind, type name, argument, value written, then what reads
    // back ("vt:text") or the error code.
    struct Case
    {
        int kind;
        const char *type, *argument;
        LcAuVariant value;
        // A value that reads back starts with its variant type: 3 is a long, 5 a double, 8 a
        // string and 11 a boolean. An error code has no colon, so the two forms cannot be
        // confused. The integer 2 written to "rotation" therefore comes back as "5:2", converted
        // to a double.
        std::string expected;
    } cases[] = {
        // VARIANT_TRUE reads as -1.
        {4, "st layout", "s reflect", LcAuVariant::Bool(true), "11:-1"},
        {4, "st layout", "s reflect", LcAuVariant::I4(5), "11:-1"},
        {4, "st layout", "s reflect", LcAuVariant::I4(0), "11:0"},
        {4, "st layout", "rotation", LcAuVariant::I4(2), "5:2"},
        {4, "st layout", "rotation", LcAuVariant::Str("2.5"), "5:2.5"},
        {4, "st layout", "rotation", LcAuVariant::Str("steel"), "500"},
        // A choice is one of the enumeration's values; its definition is none.
        {4, "st layout", "decal mode", LcAuVariant::I4(1600), "500"},
        {4, "st layout", "decal mode", LcAuVariant::R8(1602.0), "3:1602"},
        {0, "wrapped image", "file name", LcAuVariant::Str("/tmp/wood.png"), "8:/tmp/wood.png"},
        {0, "wrapped image", "file name", LcAuVariant::I4(7), "8:7"},
        // File names a script gives are held to the module's rules.
        {0, "wrapped image", "file name", LcAuVariant::Str("ftp://example.com/wood.png"), "500"},
        {0, "wrapped image", "file name", LcAuVariant::Str("http://example.com/a/../../wood.png"), "500"},
        {0, "wrapped image", "file name", LcAuVariant::Str("line\nbreak.png"), "500"},
        {0, "wrapped image", "file name", LcAuVariant::Str("https://example.com/wood.png"),
         "8:https://example.com/wood.png"},
        // A pointer argument reads as null and takes nothing.
        {0, "wrapped image", "image", LcAuVariant::I4(1), "505"},
    };
    for (const Case &c : cases) {
        // Each case gets an element and a shader of its own, so a value written by one case cannot
        // be what the next one reads.
        const std::string got = WithElement([&](ScriptWorld &, IDispatch *v) {
            LcAuPtr<IDispatch> shader = NewShader(v, c.kind, c.type);
            LcAuPtr<IDispatch> argument = Argument(shader.Get(), LcAuVariant::Str(c.argument));
            Call put = Put(argument.Get(), "value", {c.value});
            // A refused write ends the case with its code. Reading on would show the argument's
            // earlier value and hide the refusal.
            if (put.code)
                return std::to_string(put.code);
            return Text(Get(argument.Get(), "value").value);
        });
        // The message carries the written value, since several cases share one shader type and
        // argument and differ in nothing else.
        EXPECT_EQ(got, c.expected) << c.type << " " << c.argument << " " << Text(c.value);
    }
}

TEST(ScriptShaderArguments, ColoursAreArraysOfThreeWithTheArrayBase)
{
    struct Case
    {
        LcAuVariant value;
        // The lower bound of the written array does not matter: bases 0 and 5 both read back as
        // 1..3. A wrong count of elements, two or four, gives 505, while a wrong element type or a
        // value that is no array gives 500.
        std::string expected;
    } cases[] = {
        {Doubles({0.25, 0.5, 0.75}, 0), "1..3: 0.25 0.5 0.75"},
        {Doubles({0.25, 0.5, 0.75}, 5), "1..3: 0.25 0.5 0.75"},
        // The script engine's own arrays hold VARIANTs.
        {Doubles({1, 0, 0}, 0, VT_VARIANT), "1..3: 1 0 0"},
        {Doubles({0.25, 0.5}, 0), "505"},
        {Doubles({1, 0, 0, 1}, 1), "505"},
        {Doubles({1, 0, 0}, 0, VT_I4), "500"},
        {LcAuVariant::R8(1.0), "500"},
        {LcAuVariant::Str("red"), "500"},
    };
    for (const Case &c : cases) {
        const std::string got = WithElement([&](ScriptWorld &, IDispatch *v) {
            // The temporary pointer to the shader is released at the end of this statement, so the
            // write and the read below work through the argument object alone.
            LcAuPtr<IDispatch> colour = Argument(NewShader(v, 0, "plain").Get(), LcAuVariant::Str("colour"));
            Call put = Put(colour.Get(), "value", {c.value});
            // A refused value leaves the colour as it was.
            if (put.code)
                return std::to_string(put.code) +
                       (ShowArray(Get(colour.Get(), "value").value) == "1..3: 1 1 1" ? "" : " changed");
            return ShowArray(Get(colour.Get(), "value").value);
        });
        EXPECT_EQ(got, c.expected) << Text(c.value);
    }
    // Two dimensions.
    EXPECT_EQ(WithElement([](ScriptWorld &, IDispatch *v) {
                  LcAuPtr<IDispatch> colour =
                      Argument(NewShader(v, 0, "plain").Get(), LcAuVariant::Str("colour"));
                  // Each bound is a count followed by a lower bound, so this is three by one. It
                  // holds three elements like a good colour, which leaves the second dimension as
                  // the reason for the refusal.
                  SAFEARRAYBOUND bounds[2] = {{3, 0}, {1, 0}};
                  LcAuVariant square;
                  // The type must name both the array and its element type, matching what
                  // SafeArrayCreate is given, or the property would be handed a wrongly described
                  // value.
                  square.vt = VT_ARRAY | VT_R8;
                  square.parray = SafeArrayCreate(VT_R8, 2, bounds);
                  std::string out = std::to_string(Put(colour.Get(), "value", {square}).code);
                  // Zero-based arrays once a script asked for them.
                  ApplyArrayBaseCommand(reinterpret_cast<const unsigned short *>(u"Dev_DotNet_ArrayBase0"));
                  // The colour object was made before the command, yet it answers 0..2, so the
                  // base is applied when the value is read and not when the object is made. The
                  // three ones also show that the refused array changed nothing.
                  return out + " " + ShowArray(Get(colour.Get(), "value").value);
              }),
              "500 0..2: 1 1 1");
}

TEST(ScriptShaderArguments, AReadOnlyLockRefusesWritesAndEmptyShadersHaveNoLast)
{
    EXPECT_EQ(WithElement([](ScriptWorld &world, IDispatch *v) {
                  const LcOwScriptCalls &calls = LcOwScriptModule::Require();
                  IDispatch *made = nullptr;
                  // The shader object is made directly with the read-only lock, because the
                  // element's factory used by NewShader takes no lock from its caller.
                  tkOwColorShader::Make(calls.ShaderCreate(0, "plain", "Read"), world.Locks().GetReadOnly(),
                                        true, &made);
                  // Make hands the object out through a raw pointer, and Adopt takes over that
                  // reference so that the smart pointer releases it.
                  LcAuPtr<IDispatch> readOnly = LcAuPtr<IDispatch>::Adopt(made);
                  LcAuPtr<IDispatch> colour = Argument(readOnly.Get(), LcAuVariant::Str("colour"));
                  // The write is refused with 503, while the read on the next line still works
                  // under the same lock and finds the colour unchanged.
                  std::string out = std::to_string(Put(colour.Get(), "value", {Doubles({0, 0, 0}, 0)}).code);
                  out += " " + ShowArray(Get(colour.Get(), "value").value);
                  // A transparency of the kind "none" has no arguments.
                  LcAuPtr<IDispatch> none = NewShader(v, 2, "none");
                  LcAuPtr<IDispatch> args = Object(Method(none.Get(), "Arguments").value);
                  out += " " + std::to_string(Get(args.Get(), "Count").value.lVal);
                  // Last on an empty list answers 507, the code a failed Item lookup gives, and
                  // not an empty value.
                  out += " " + std::to_string(Method(args.Get(), "Last").code);
                  return out;
              }),
              "503 1..3: 1 1 1 0 507");
}

// Argument and shader objects of a material's slot outlive the material's
// entity only as objects: once the material went they answer 513 (under the
// sanitizer: without touching freed memory).
TEST(ScriptShaderArguments, ObjectsOfAMaterialThatWentAnswer513)
{
    EXPECT_EQ(WithElement([](ScriptWorld &, IDispatch *v) {
                  LcAuPtr<IDispatch> material = Object(Method(v, "CreateMaterial").value);
                  LcAuPtr<IDispatch> put = NewShader(v, 0, "plain");
                  Put(material.Get(), "ColorShader", {Dispatch(put.Get())});
                  // The slot is read back as an object from the material, and the shader that was
                  // put in is kept too, so both ways of reaching it are tested after the material
                  // goes.
                  LcAuPtr<IDispatch> slot = Object(Get(material.Get(), "ColorShader").value);
                  LcAuPtr<IDispatch> args = Object(Method(slot.Get(), "Arguments").value);
                  LcAuPtr<IDispatch> colour = Argument(slot.Get(), LcAuVariant::I4(1));
                  // This write succeeds with 0, which shows that the objects worked before the
                  // material went and that the 513 answers below come from its going.
                  std::string out = std::to_string(Put(colour.Get(), "value", {Doubles({1, 0, 0}, 1)}).code);
                  // The last reference of the material goes.
                  material = LcAuPtr<IDispatch>();
                  out += " " + std::to_string(Get(colour.Get(), "value").code);
                  out += " " + std::to_string(Put(colour.Get(), "value", {Doubles({0, 1, 0}, 1)}).code);
                  out += " " + std::to_string(Get(colour.Get(), "name").code);
                  out += " " + std::to_string(Get(slot.Get(), "TypeName").code);
                  // The shader object that was put into the material answers 513 as well, although
                  // the script made it before the material held it.
                  out += " " + std::to_string(Get(put.Get(), "TypeName").code);
                  // The name is a valid one for this shader, so 513 and not 507 shows that the
                  // list checks whether its entity is gone before it looks anything up.
                  out += " " + std::to_string(Get(args.Get(), "Item", {LcAuVariant::Str("colour")}).code);
                  // This property still answers once the others fail, so a script can ask whether
                  // an object is dead without running into an error.
                  out += " " + std::to_string(Get(slot.Get(), "tkInvalidated").value.boolVal == VARIANT_TRUE);
                  return out;
              }),
              "0 513 513 513 513 513 513 1");
}
