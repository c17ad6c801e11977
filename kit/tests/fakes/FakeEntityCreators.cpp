#include "FakeEntityCreators.h"

#include "FakeEntityClasses.h"
#include "FakeShaderDb.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_shade.h"

namespace
{

// An entity of the test class registered under the class number.
LtEntity Make(const char *name, LtNat32 number)
{
    ++FakeCreatorCalls().calls[number];
    _LtEntityClass *c = RlEntityClassFind(number);
    if (!c)
        c = FakeTestClassRegisterAs("fake constructed", number);
    LtEntity entity = c ? RlEntityCreate(name, c, FakeData(static_cast<int>(number))) : nullptr;
    if (entity)
        FakeCreatorCalls().entities.push_back(entity);
    return entity;
}

LtEntity MakeWithShader(const char *name, LtShader shader, LtNat32 number)
{
    FakeCreatorCalls().shaders.push_back(shader);
    return Make(name, number);
}

} // namespace

std::map<LtNat32, std::pair<LtNat32, std::string>> &FakeShaderIndex()
{
    static std::map<LtNat32, std::pair<LtNat32, std::string>> index;
    return index;
}

std::map<LtNat32, std::vector<FakeIndexArgument>> &FakeShaderIndexArguments()
{
    static std::map<LtNat32, std::vector<FakeIndexArgument>> arguments;
    return arguments;
}

std::map<LtNat32, LtNat32> &FakeShaderIndexFlags()
{
    static std::map<LtNat32, LtNat32> flags;
    return flags;
}

std::map<LtNat32, std::string> &FakeShaderIndexLabels()
{
    static std::map<LtNat32, std::string> labels;
    return labels;
}

void FakeShaderIndexAddDefaults()
{
    const struct
    {
        LtNat32 index, shaderClass;
        const char *name, *label;
    } entries[] = {{20, 0x50001, "plain", "Plain"},     {28, 0x50002, "matte", "Matte"},
                   {41, 0x50002, "plastic", "Plastic"}, {70, 0x50003, "none", "None"},
                   {80, 0x50004, "none", "None"},       {587, 0x50008, "goniometric", "Goniometric"},
                   {989, 0x50008, "sun", "Sun"}};
    for (const auto &e : entries) {
        FakeShaderIndex()[e.index] = {e.shaderClass, e.name};
        FakeShaderIndexLabels()[e.index] = e.label;
    }
    const char *classes[] = {"Colour",        "Reflectance", "Transparency", "Displacement",
                             "Texture Space", "Foreground",  "Background",   "Light"};
    for (LtNat32 i = 0; i < 8; ++i)
        FakeShaderIndexLabels()[i + 1] = classes[i];
}

void FakeShaderIndexClear()
{
    FakeShaderIndex().clear();
    FakeShaderIndexArguments().clear();
    FakeShaderIndexFlags().clear();
    FakeShaderIndexLabels().clear();
}

namespace
{

const FakeIndexArgument *ArgumentEntry(LtNat32 index)
{
    for (const auto &[shader, arguments] : FakeShaderIndexArguments())
        for (const FakeIndexArgument &a : arguments)
            if (a.index == index)
                return &a;
    return nullptr;
}

} // namespace

const char *RlShaderIndexGetString(LtNat32 index)
{
    auto it = FakeShaderIndexLabels().find(index);
    return it == FakeShaderIndexLabels().end() ? nullptr : it->second.c_str();
}

LtStatus RlShaderEnquireByIndex(LtNat32 index, LtNat32 *shaderClass, LtNat32 *flags, LtNat32 *count,
                                const uint16_t **arguments)
{
    static std::vector<uint16_t> numbers;
    auto it = FakeShaderIndex().find(index);
    if (it == FakeShaderIndex().end())
        return 0x20000012;
    numbers.clear();
    for (const FakeIndexArgument &a : FakeShaderIndexArguments()[index])
        numbers.push_back(static_cast<uint16_t>(a.index));
    *shaderClass = it->second.first;
    *flags = FakeShaderIndexFlags()[index];
    *count = static_cast<LtNat32>(numbers.size());
    *arguments = numbers.data();
    return 0;
}

LtStatus RlShaderQueryArgByIndex(LtShader shader, LtNat32 index, LtNat32 query, LtNat32, LtData *out)
{
    const FakeIndexArgument *a = ArgumentEntry(index);
    if (!a || !out)
        return 0x20000012;
    if (query == 0x17000A) {
        *out = LtData{};
        out->type = LtTypeBitfield;
        out->value.n32 = a->flags;
        return 0;
    }
    return query == 0x170002 && shader ? LiShaderGetArg(shader, a->name.c_str(), out) : 0x20000012;
}

LtStatus RlShaderSetArgByIndex(LtShader shader, LtNat32 index, LtNat32, const LtData *value)
{
    const FakeIndexArgument *a = ArgumentEntry(index);
    return a && shader && value ? LiShaderSetArg(shader, a->name.c_str(), value) : 0x20000012;
}

LtStatus RlShaderIndexQuery(LtNat32 index, LtNat32 query, LtData *out)
{
    if (!out || query != 0x170023 || !FakeShaderIndex().count(index))
        return 0x20000012;
    *out = LtData{};
    out->type = LtTypeBitfield;
    out->value.n32 = FakeShaderIndexFlags()[index];
    return 0;
}

FakeCreatorRecord &FakeCreatorCalls()
{
    static FakeCreatorRecord record;
    return record;
}

void FakeCreatorReset()
{
    for (LtEntity e : FakeCreatorCalls().entities)
        RlEntityDestroy(e, 0);
    for (LtMaterial m : FakeCreatorCalls().materials)
        LiMaterialDestroy(m);
    FakeCreatorCalls() = FakeCreatorRecord{};
    FakePrimitiveEntities().clear();
}

LtShader RlShaderCreateByIndex(LtNat32 shaderClass, LtNat32 index)
{
    auto it = FakeShaderIndex().find(index);
    if (it == FakeShaderIndex().end())
        return nullptr;
    return LiShaderCreate(shaderClass ? shaderClass : it->second.first, it->second.second.c_str());
}

LtNat32 RlShaderGetIndex(LtShader shader)
{
    if (!shader || !shader->prototype)
        return 0;
    for (const auto &[index, entry] : FakeShaderIndex())
        if (entry.first == shader->prototype->shaderClass && entry.second == shader->prototype->name)
            return index;
    return 0;
}

LtEntity RlShaderEntityCreate(const char *name, LtShader shader)
{
    return MakeWithShader(name, shader, 4);
}

LtEntity RlMaterialEntityCreate(const char *name, LtMaterial material)
{
    if (!material)
        return nullptr;
    LiMaterialIncrementReferenceCount(material);
    FakeCreatorCalls().materials.push_back(material);
    return Make(name, 3);
}

LtEntity RlLightEntityCreate(const char *name, LtShader shader)
{
    return MakeWithShader(name, shader, 6);
}

LtEntity RlForegroundEntityCreate(const char *name, LtShader shader)
{
    return MakeWithShader(name, shader, 18);
}

LtEntity RlBackgroundEntityCreate(const char *name, LtShader shader)
{
    return MakeWithShader(name, shader, 19);
}

LtEntity RlLightStudioEntityCreate(const char *name)
{
    return Make(name, 7);
}

LtEntity RlSceneEntityCreate(const char *name)
{
    return Make(name, 8);
}

LtEntity RlRenderStyleEntityCreate(const char *name, LtShader shader)
{
    return MakeWithShader(name, shader, 17);
}

LtEntity RlEnvironmentEntityCreate(const char *name, LtShader shader)
{
    return MakeWithShader(name, shader, 14);
}

LtEntity RlRadiosityRefEntityCreate(const char *name, LtShader shader)
{
    return MakeWithShader(name, shader, 13);
}

LtEntity RlRadiosityControlEntityCreate(const char *name, LtShader shader)
{
    return MakeWithShader(name, shader, 20);
}

LtEntity RlRPCObjectEntityCreate(void *, LtShader shader)
{
    return MakeWithShader(nullptr, shader, 21);
}

LtEntity RlTextureSpaceEntityCreate(const char *name, LtShader shader)
{
    return MakeWithShader(name, shader, 10);
}

LtEntity RlSceneryEntityCreate(const char *name, void *)
{
    return Make(name, 9);
}

LtEntity RlSchemeEntityCreate(const char *name, void *, void *)
{
    return Make(name, 22);
}

LtEntity RlPlugInEntityCreate(const char *name, void *, void *)
{
    return Make(name, 23);
}

LtEntity RlArchiveEntityCreate(const char *name, const char *, void *)
{
    return Make(name, 5);
}

LtEntity RlPrimitiveEntityCreate(const char *name, LtNat32, LtPrimitiveCell *)
{
    return Make(name, 16);
}

// Entities attached to primitives, by (primitive, class).
std::map<std::pair<_LtPrimitive *, LtNat32>, LtEntity> &FakePrimitiveEntities()
{
    static std::map<std::pair<_LtPrimitive *, LtNat32>, LtEntity> attached;
    return attached;
}

LtStatus RlPrimitiveSetEntity(_LtPrimitive *primitive, LtNat32 entityClass, LtEntity entity)
{
    if (entity)
        FakePrimitiveEntities()[{primitive, entityClass}] = entity;
    else
        FakePrimitiveEntities().erase({primitive, entityClass});
    return 0;
}

LtEntity RlPrimitiveGetEntity(_LtPrimitive *primitive, LtNat32 entityClass)
{
    auto it = FakePrimitiveEntities().find({primitive, entityClass});
    return it == FakePrimitiveEntities().end() ? nullptr : it->second;
}
