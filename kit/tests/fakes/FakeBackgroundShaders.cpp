#include "FakeBackgroundShaders.h"

#include "FakeShaderConstructors.h"
#include "lishader.h"
#include "sh_pipe.h"

namespace
{

constexpr LtNat32 kBackgroundClass = 0x50007;

LtStatus Nothing(void *)
{
    return 0;
}

LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

LtData Integer(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

LtData Pointer(LtNat32 type)
{
    LtData d{};
    d.type = type;
    d.value.ptr = nullptr;
    return d;
}

LtData Text(const char *text)
{
    LtData d{};
    d.type = LtTypeString;
    d.value.str = text;
    return d;
}

LtStatus Construct(const FakeShaderDefinition &definition)
{
    // A prototype already registered under this class and name is kept and counts as success, so a
    // real one takes precedence and calling again adds no duplicate.
    if (LiShaderPrototypeFindFromName(definition.shaderClass, definition.name))
        return 0;
    return FakeShaderConstruct(definition);
}

} // namespace

LtStatus FakeBackgroundShadersConstruct()
{
    const LtFunc reset = reinterpret_cast<LtFunc>(Nothing);
    LtStatus status = 0;
    // Statuses are combined with a bitwise or, so a failure would still show after further
    // definitions are added.
    status |= Construct({.shaderClass = kBackgroundClass,
                         .name = "scaled image",
                         .arguments = {{"image", Pointer(LtTypeGenericPtr)},
                                       {"file name", Text("")},
                                       {"aspect mode", Integer(0)},
                                       {"keep aspect", Integer(0)},
                                       {"rotation", Real(0)},
                                       {"x offset", Real(0)},
                                       {"y offset", Real(0)},
                                       {"image brightness", Real(1)}},
                         .entries = {{4, reset}}});
    return status;
}
