#include "FakeScenePrimitives.h"

#include <map>
#include <utility>

namespace
{

std::map<_LtPrimitive *, std::pair<_LtMaterial *, LtShader>> &Shading()
{
    static std::map<_LtPrimitive *, std::pair<_LtMaterial *, LtShader>> table;
    return table;
}

} // namespace

void FakePrimitiveShadingSet(_LtPrimitive *primitive, _LtMaterial *material, LtShader space)
{
    if (!material && !space)
        Shading().erase(primitive);
    else
        Shading()[primitive] = {material, space};
}

void FakePrimitiveShadingClear()
{
    Shading().clear();
}

RlGenericReference *&FakeScenePrimitiveList()
{
    static RlGenericReference *list = nullptr;
    return list;
}

int &FakeScenePrimitiveListReads()
{
    static int reads = 0;
    return reads;
}

struct LtReference;

namespace
{

FakePrimitiveShadingReader &Reader()
{
    static FakePrimitiveShadingReader reader = nullptr;
    return reader;
}

} // namespace

void FakePrimitiveShadingReaderSet(FakePrimitiveShadingReader reader)
{
    Reader() = reader;
}

extern "C" {

_LtMaterial *LiPrimitiveGetMaterial(_LtPrimitive *primitive)
{
    if (FakePrimitiveShadingReader reader = Reader()) {
        _LtMaterial *material = nullptr;
        LtShader space = nullptr;
        reader(primitive, &material, &space);
        return material;
    }
    auto found = Shading().find(primitive);
    return found == Shading().end() ? nullptr : found->second.first;
}

_LtShader *LiPrimitiveGetTextureSpace(_LtPrimitive *primitive)
{
    if (FakePrimitiveShadingReader reader = Reader()) {
        _LtMaterial *material = nullptr;
        LtShader space = nullptr;
        reader(primitive, &material, &space);
        return space;
    }
    auto found = Shading().find(primitive);
    return found == Shading().end() ? nullptr : found->second.second;
}

LtReference *LiPrimitiveListGet(void)
{
    ++FakeScenePrimitiveListReads();
    return reinterpret_cast<LtReference *>(FakeScenePrimitiveList());
}
}
