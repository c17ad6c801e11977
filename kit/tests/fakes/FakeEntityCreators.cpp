#include "FakeEntityCreators.h"

#include "FakeEntityClasses.h"
#include "FakeShaderDb.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_shade.h"
#include "sn_shidx.h"
#include "sn_strng.h"

#include "limemman.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// The variable through which an entity of a constructed class gives its
// kit object: 0x42 a material's, 0x43 a texture space's, 0x44 a radiosity
// reference's refinement (which needs the radiosity module: refused).
LtStatus ObjectVariable(LtEntity entity, void *, LtNat32 code, LtData *out)
{
    ++FakeClassCalls().calls[8];
    const LtNat32 plain = code & ~LtNat32(0xF0000);
    const LtNat32 number = LiEntityGetType(entity, nullptr);
    const LtNat32 wanted = number == 3 ? 0x42 : number == 13 ? 0x43 : number == 16 ? 0x44 : 0;
    if (!wanted || plain != wanted)
        return plain >= 0x42 && plain <= 0x44 ? 2 : 0;
    if (code & 0x10000)
        return 0;
    auto it = FakeCreatorCalls().objects.find(entity);
    if (it == FakeCreatorCalls().objects.end() || !it->second)
        return 0x20000012;
    out->type = LtTypeGenericPtr;
    out->value.ptr = it->second;
    return 0;
}

// An update brings the entity up to date, so that its update stamp moves
// only when it changed.
LtStatus Updated(LtEntity, void *, LtNat32, LtNat32 *word)
{
    ++FakeClassCalls().calls[9];
    *word = 4;
    return 0;
}

// An entity of the test class registered under the class number.
LtEntity Make(const char *name, LtNat32 number, void *object = nullptr)
{
    ++FakeCreatorCalls().calls[number];
    _LtEntityClass *c = RlEntityClassFind(number);
    if (!c) {
        c = FakeTestClassRegisterAs("fake constructed", number);
        if (c) {
            LiEntityClassSetCallBack(c, 8, reinterpret_cast<LtFunc>(ObjectVariable));
            LiEntityClassSetCallBack(c, 9, reinterpret_cast<LtFunc>(Updated));
        }
    }
    LtEntity entity = c ? RlEntityCreate(name, c, FakeData(static_cast<int>(number))) : nullptr;
    if (entity) {
        FakeCreatorCalls().entities.push_back(entity);
        FakeCreatorCalls().objects[entity] = object;
    }
    return entity;
}

LtEntity MakeWithShader(const char *name, LtShader shader, LtNat32 number)
{
    FakeCreatorCalls().shaders.push_back(shader);
    // A texture space gives its shader; a radiosity reference has no
    // refinement without the radiosity module.
    return Make(name, number, number == 13 ? shader : nullptr);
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

std::map<LtNat32, LtNat32> &FakeShaderIndexClasses()
{
    static std::map<LtNat32, LtNat32> classes;
    return classes;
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
    FakeShaderIndexInstall();
}

void FakeShaderIndexClear()
{
    FakeShaderIndex().clear();
    FakeShaderIndexArguments().clear();
    FakeShaderIndexFlags().clear();
    FakeShaderIndexLabels().clear();
    FakeShaderIndexClasses().clear();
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
}

void FakeShaderIndexInstall()
{
    RlShaderIndexState *ix = RlShaderIndex();
    if (!ix)
        return;
    RlShaderIndexFree();
    LtNat32 largest = 8;
    for (const auto &[index, entry] : FakeShaderIndex())
        largest = std::max(largest, index);
    for (const auto &[number, code] : FakeShaderIndexClasses())
        largest = std::max(largest, number);
    for (const auto &[shader, arguments] : FakeShaderIndexArguments())
        for (const FakeIndexArgument &a : arguments)
            largest = std::max(largest, a.index);
    if (RlShaderIndexGrow(largest + 1) != 0)
        return;
    auto put = [ix](LtNat32 type, LtNat32 number, const char *name, LtNat32 parent) {
        RlShaderIndexEntry *e = RlShaderIndexEntryMake(type);
        const size_t n = std::strlen(name) + 1;
        e->number = static_cast<uint16_t>(number);
        e->parent = static_cast<uint16_t>(parent);
        e->name = static_cast<char *>(LiAllocate(n));
        std::memcpy(e->name, name, n);
        auto label = FakeShaderIndexLabels().find(number);
        if (label != FakeShaderIndexLabels().end())
            e->label = RlSessionStringOps()->duplicate(label->second.c_str());
        auto flags = FakeShaderIndexFlags().find(number);
        if (flags != FakeShaderIndexFlags().end())
            e->flags = static_cast<uint16_t>(flags->second);
        ix->table[number] = e;
        ++ix->count;
        if (RlShaderIndexEntry *p = RlShaderIndexEntryGet(parent)) {
            e->nextSibling = p->firstChild;
            p->firstChild = e->number;
        }
        return e;
    };
    for (LtNat32 c = 8; c >= 1; --c) {
        RlShaderIndexEntry *e = put(kRlShidxClass, c, ("class " + std::to_string(c)).c_str(), 0);
        e->code = 0x50000 + c;
        e->nextSibling = static_cast<uint16_t>(ix->classRoot);
        ix->classRoot = c;
    }
    for (const auto &[number, code] : FakeShaderIndexClasses()) {
        RlShaderIndexEntry *e = put(kRlShidxClass, number, ("class " + std::to_string(number)).c_str(), 0);
        e->code = code;
        e->nextSibling = static_cast<uint16_t>(ix->classRoot);
        ix->classRoot = number;
    }
    auto classEntry = [](LtNat32 code) {
        for (const auto &[number, c] : FakeShaderIndexClasses())
            if (c == code)
                return number;
        return code - 0x50000;
    };
    for (const auto &[index, entry] : FakeShaderIndex()) {
        put(kRlShidxShader, index, entry.second.c_str(), classEntry(entry.first));
        // Arguments in their listed order: made last to first.
        auto arguments = FakeShaderIndexArguments().find(index);
        if (arguments == FakeShaderIndexArguments().end())
            continue;
        for (auto a = arguments->second.rbegin(); a != arguments->second.rend(); ++a)
            put(0x103, a->index, a->name.c_str(), index)->flags = static_cast<uint16_t>(a->flags);
    }
}

void FakeShaderIndexRemove(LtNat32 index)
{
    RlShaderIndexEntry *e = RlShaderIndexEntryGet(index);
    if (!e)
        return;
    RlShaderIndexEntry *c = RlShaderIndexEntryGet(e->parent);
    for (uint16_t *link = &c->firstChild; *link; link = &RlShaderIndexEntryGet(*link)->nextSibling)
        if (*link == index) {
            *link = e->nextSibling;
            break;
        }
    RlShaderIndex()->table[index] = nullptr;
    --RlShaderIndex()->count;
    RlShaderIndexEntryFree(e);
}

LtEntity RlRadiosityRefEntityCreate(const char *name, LtShader shader)
{
    return MakeWithShader(name, shader, 16);
}

LtEntity RlRadiosityControlEntityCreate(const char *name, LtShader shader)
{
    return MakeWithShader(name, shader, 20);
}
