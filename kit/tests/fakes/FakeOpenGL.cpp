#include "FakeOpenGL.h"

#include "ss_entry.h"

namespace
{

LtStatus Ready()
{
    return 0;
}

LtStatus ShaderInvalidate(_LtShader *shader, LtNat32 what)
{
    FakeOpenGL().shaders.emplace_back(shader, what);
    return 0;
}

LtStatus MaterialInvalidate(_LtMaterial *material, LtNat32 bits)
{
    FakeOpenGL().materials.emplace_back(material, bits);
    return 0;
}

LtStatus CallBacks(int set, LtNat32 slot, LtFunc *value)
{
    if (!value || set)
        return 2;
    switch (slot) {
    case 0x6F0001:
        *value = reinterpret_cast<LtFunc>(Ready);
        return 0;
    case 0x6F000E:
        *value = reinterpret_cast<LtFunc>(ShaderInvalidate);
        return 0;
    case 0x6F0024:
        *value = reinterpret_cast<LtFunc>(MaterialInvalidate);
        return 0;
    default:
        return 2;
    }
}

} // namespace

FakeOpenGLRecord &FakeOpenGL()
{
    static FakeOpenGLRecord record;
    return record;
}

LtStatus FakeOpenGLEntry(LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, 111};
    entry.initialise = Ready;
    entry.name = "liopengl";
    entry.callBacks = CallBacks;
    return RlModuleEntryAnswer(entry, query, answer);
}
