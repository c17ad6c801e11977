// The material and the texture-space shader of a primitive: two primitive
// properties the shading module declares ("lishader:material:271" and
// "lishader:texspace:272", one generic pointer each), their callbacks
// (initialise, default, release, copy, object-stream read and write,
// tag-archive read and write) and the calls that set and get them.
//
// The primitive model keeps a pointer property as a key word in the
// primitive's record. A word that names nothing stands for the default:
// the shading context's default material (made on first use) or its
// default texture-space shader. The model's own readers (expansion hands a
// material down to members that have none of their own) see the same: a
// primitive never given a material has none of its own. A default is
// never counted, so nothing here drops a reference to one.
//
// Reference counts: the model's set takes one reference of the new object
// and drops one of the old, so every word that names a material or shader
// holds exactly one reference, which the release callback drops when the
// primitive (or the property) goes.
#include "LcArchiveValue.h"
#include "lishader.h"
#include "sh_pipe.h"

#include <cstdio>
#include <cstring>

struct _LtPrimitive;
struct RlObjectStream;
LI_EXPORT LtNat32 LiPrimitiveDeclareProperty(const char *name, LtNat32 type, LtNat32 count);
LI_EXPORT LtStatus LiPropertySetCallBack(LtNat32 id, LtNat32 code, LtFunc function);
LI_EXPORT LtStatus LiPropertyEnquire(LtNat32 id, const char **name, LtNat32 *type, LtNat32 *count,
                                     LtNat32 *size);
LI_EXPORT LtStatus LiPrimitiveSetProperty(_LtPrimitive *primitive, LtNat32 id, const LtData *value);
LI_EXPORT LtStatus LiPrimitiveGetProperty(_LtPrimitive *primitive, LtNat32 id, LtData *value);
LI_EXPORT void *RlGeomKeyFind(LtNat32 key, LtNat32 kind);
LI_EXPORT bool RlGeomKeyRemove(LtNat32 key);
LI_EXPORT LtStatus LiDataObjectWrite(LtNat32 code, void *object, RlObjectStream *stream);
LI_EXPORT LtStatus LiDataObjectRead(LtNat32 code, void *target, RlObjectStream *stream);

namespace
{

constexpr LtStatus kBad = 0x20000012;
constexpr LtNat32 kModule = 5, kMessageNoPrimitive = 908, kMessageNoMaterial = 909;
constexpr LtNat32 kMaterialProperty = 271, kTextureSpaceProperty = 272;
// The key kind the primitive model files generic pointers under.
constexpr LtNat32 kGenericKey = 6;
// Object-stream types of a material and of a shader (pointer forms).
constexpr LtNat32 kMaterialObject = 0x100001F, kShaderObject = 0x100001E;
// Tag-archive element types of a primitive's material and texture space.
constexpr LtNat32 kMaterialElement = 0x1000041, kTextureSpaceElement = 0x1000040;

typedef LtStatus (*TagArchiveWriteFunc)(LtNat32 element, void *writer, LtNat32 group, LtNat32 key,
                                        void *value);

// What the default callback answers for a primitive whose layout lacks the
// property: a word naming nothing, one per thread, so a caller that writes
// through it disturbs no other thread.
thread_local LtNat32 t_defaultWord = 0;

bool IsMaterial(LtNat32 id)
{
    return id == kMaterialProperty;
}

// The primitive's key word of the property, or none when its layout lacks
// the property.
LtNat32 *Word(_LtPrimitive *p, LtNat32 id)
{
    LtData value{};
    if (!p || (LiPrimitiveGetProperty(p, id, &value) & 2))
        return nullptr;
    auto *word = static_cast<LtNat32 *>(value.value.ptr);
    return word == &t_defaultWord ? nullptr : word;
}

// The object the primitive's word names; none for the default.
void *Own(_LtPrimitive *p, LtNat32 id)
{
    LtNat32 *word = Word(p, id);
    return word && *word ? RlGeomKeyFind(*word, kGenericKey) : nullptr;
}

LtShader DefaultSpace()
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? c->defaultTextureSpaceShader : nullptr;
}

// Drops the word's reference (a default is not counted) and leaves the word
// naming nothing, that is the default.
LtStatus Release(_LtPrimitive *p, LtNat32 id)
{
    LtNat32 *word = Word(p, id);
    if (!word)
        return 0;
    void *held = *word ? RlGeomKeyFind(*word, kGenericKey) : nullptr;
    if (*word)
        RlGeomKeyRemove(*word);
    *word = 0;
    if (!held)
        return 0;
    if (IsMaterial(id))
        return held == RlMaterialDefault() ? 0 : LiMaterialDestroy(static_cast<LtMaterial>(held));
    return held == DefaultSpace() ? 0 : LiShaderDestroy(static_cast<LtShader>(held));
}

// Sets the object on the primitive through the model (which counts it), or
// the default when there is none.
LtStatus Put(_LtPrimitive *p, LtNat32 id, void *object)
{
    if (!object)
        return Release(p, id);
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = object;
    return LiPrimitiveSetProperty(p, id, &value);
}

// ---- Callbacks (the primitive model calls them with the primitive) -----------

// A new value names nothing (the default). A value that is set again is
// released first, so resetting the property drops the reference it held.
LtStatus MaterialInit(_LtPrimitive *p)
{
    return Release(p, kMaterialProperty);
}

LtStatus SpaceInit(_LtPrimitive *p)
{
    return Release(p, kTextureSpaceProperty);
}

LtStatus DefaultValue(_LtPrimitive *, LtData *out, bool material)
{
    if (!out)
        return kBad;
    // The default material is made here when it is first needed.
    if (material)
        RlMaterialDefault();
    t_defaultWord = 0;
    out->type = LtTypeGenericPtr;
    out->value.ptr = &t_defaultWord;
    return 0;
}

LtStatus MaterialDefault(_LtPrimitive *p, LtData *out)
{
    return DefaultValue(p, out, true);
}

LtStatus SpaceDefault(_LtPrimitive *p, LtData *out)
{
    return DefaultValue(p, out, false);
}

LtStatus MaterialRelease(_LtPrimitive *p)
{
    return Release(p, kMaterialProperty);
}

LtStatus SpaceRelease(_LtPrimitive *p)
{
    return Release(p, kTextureSpaceProperty);
}

// The destination names what the source names, with a reference of its
// own; a source on the default puts the destination on the default.
LtStatus MaterialCopy(_LtPrimitive *source, _LtPrimitive *target)
{
    return Put(target, kMaterialProperty, Own(source, kMaterialProperty));
}

LtStatus SpaceCopy(_LtPrimitive *source, _LtPrimitive *target)
{
    return Put(target, kTextureSpaceProperty, Own(source, kTextureSpaceProperty));
}

// Reads one object; the primitive takes it over (the model's set counts
// the primitive's reference, the one the read handed out is dropped). A
// failed read leaves the primitive on the default.
LtStatus StreamRead(_LtPrimitive *p, RlObjectStream *stream, LtNat32 id)
{
    void *object = nullptr;
    const LtStatus read = LiDataObjectRead(IsMaterial(id) ? kMaterialObject : kShaderObject, &object, stream);
    if ((read & 2) || !object) {
        const LtStatus reset = Release(p, id);
        if (object) {
            if (IsMaterial(id))
                LiMaterialDestroy(static_cast<LtMaterial>(object));
            else
                LiShaderDestroy(static_cast<LtShader>(object));
        }
        return read | reset | ((read & 2) ? 0 : 2);
    }
    const LtStatus set = Put(p, id, object);
    if (IsMaterial(id))
        LiMaterialDestroy(static_cast<LtMaterial>(object));
    else
        LiShaderDestroy(static_cast<LtShader>(object));
    return read | set;
}

LtStatus MaterialStreamRead(_LtPrimitive *p, RlObjectStream *stream)
{
    return StreamRead(p, stream, kMaterialProperty);
}

LtStatus SpaceStreamRead(_LtPrimitive *p, RlObjectStream *stream)
{
    return StreamRead(p, stream, kTextureSpaceProperty);
}

// Writes the object the primitive uses (the default when it has none of
// its own); the answer ORs the property read with the write.
LtStatus StreamWrite(_LtPrimitive *p, RlObjectStream *stream, LtNat32 id)
{
    LtData value{};
    const LtStatus read = LiPrimitiveGetProperty(p, id, &value);
    void *object = IsMaterial(id) ? static_cast<void *>(LiPrimitiveGetMaterial(p))
                                  : static_cast<void *>(LiPrimitiveGetTextureSpace(p));
    return read | LiDataObjectWrite(IsMaterial(id) ? kMaterialObject : kShaderObject, &object, stream);
}

LtStatus MaterialStreamWrite(_LtPrimitive *p, RlObjectStream *stream)
{
    return StreamWrite(p, stream, kMaterialProperty);
}

LtStatus SpaceStreamWrite(_LtPrimitive *p, RlObjectStream *stream)
{
    return StreamWrite(p, stream, kTextureSpaceProperty);
}

// Read back from a tag archive: the primitive model hands the value read
// in the property's place. Only the element this module writes there (the
// material or the texture-space shader by reference) is taken: any other
// element a damaged archive puts in its place is refused, as its value is
// not an object of ours. The model's set takes the primitive's own
// reference, the value keeps the archive's; an empty value puts the
// primitive on the default.
LtStatus ArchiveRead(_LtPrimitive *p, RlArchiveValue *value, LtNat32 id)
{
    if (!value)
        return kBad;
    const LtNat32 element = IsMaterial(id) ? kMaterialElement : kTextureSpaceElement;
    if (value->value && value->code != int32_t(element))
        return kBad;
    return Put(p, id, value->value);
}

LtStatus MaterialArchiveRead(_LtPrimitive *p, RlArchiveValue *value)
{
    return ArchiveRead(p, value, kMaterialProperty);
}

LtStatus SpaceArchiveRead(_LtPrimitive *p, RlArchiveValue *value)
{
    return ArchiveRead(p, value, kTextureSpaceProperty);
}

LtStatus ArchiveWrite(_LtPrimitive *p, void *writer, LtNat32 id)
{
    RlShadingContext *c = RlShadingContextGet();
    auto hook = c ? reinterpret_cast<TagArchiveWriteFunc>(c->tagArchiveWriteHook) : nullptr;
    if (!hook)
        return kBad;
    if (IsMaterial(id))
        return hook(kMaterialElement, writer, 0, 0, LiPrimitiveGetMaterial(p));
    LtData value{};
    const LtStatus read = LiPrimitiveGetProperty(p, id, &value);
    return read | hook(kTextureSpaceElement, writer, 0, 0, LiPrimitiveGetTextureSpace(p));
}

LtStatus MaterialArchiveWrite(_LtPrimitive *p, void *writer)
{
    return ArchiveWrite(p, writer, kMaterialProperty);
}

LtStatus SpaceArchiveWrite(_LtPrimitive *p, void *writer)
{
    return ArchiveWrite(p, writer, kTextureSpaceProperty);
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

struct Callbacks
{
    const char *name;
    LtNat32 number;
    LtFunc init, defaultValue, release, copy, streamRead, streamWrite, archiveRead, archiveWrite;
};

const Callbacks kProperties[] = {
    {"material", kMaterialProperty, Fn(MaterialInit), Fn(MaterialDefault), Fn(MaterialRelease),
     Fn(MaterialCopy), Fn(MaterialStreamRead), Fn(MaterialStreamWrite), Fn(MaterialArchiveRead),
     Fn(MaterialArchiveWrite)},
    {"texspace", kTextureSpaceProperty, Fn(SpaceInit), Fn(SpaceDefault), Fn(SpaceRelease), Fn(SpaceCopy),
     Fn(SpaceStreamRead), Fn(SpaceStreamWrite), Fn(SpaceArchiveRead), Fn(SpaceArchiveWrite)},
};

void PostMissing(LtNat32 message)
{
    LiDiagnosticBegin(kBad, message, kModule);
    LiDiagnosticEnd();
}

} // namespace

// Declares both properties and registers their callbacks in the order
// initialise, default, release, copy, stream read, stream write, archive
// read, archive write. Without the primitive model nothing is declared. A
// property an earlier initialise declared is taken as it is, so a second
// start of the module keeps the numbers.
LtStatus RlPrimitivePropertiesInitialise(void)
{
    LtStatus status = 0;
    for (const Callbacks &p : kProperties) {
        LtNat32 id = p.number;
        LtNat32 type = 0, count = 0;
        if (LiPropertyEnquire(id, nullptr, &type, &count, nullptr) != 0) {
            char name[64];
            std::snprintf(name, sizeof name, "lishader:%s:%d", p.name, static_cast<int>(p.number));
            id = LiPrimitiveDeclareProperty(name, LtTypeGenericPtr, 1);
            if (id == 0)
                continue;
        } else if (type != LtTypeGenericPtr || count != 1) {
            status |= kBad;
            continue;
        }
        const struct
        {
            LtNat32 code;
            LtFunc function;
        } rows[] = {{2, p.init},        {4, p.defaultValue}, {5, p.release},      {1, p.copy},
                    {28, p.streamRead}, {32, p.streamWrite}, {36, p.archiveRead}, {40, p.archiveWrite}};
        for (const auto &r : rows)
            status |= LiPropertySetCallBack(id, r.code, r.function);
    }
    return status;
}

LtStatus RlPrimitivePropertiesTerminate(void)
{
    return 0;
}

LtStatus LiPrimitiveSetMaterial(_LtPrimitive *primitive, LtMaterial material)
{
    if (!primitive || !material) {
        PostMissing(primitive ? kMessageNoMaterial : kMessageNoPrimitive);
        return kBad;
    }
    // The shading globals keep the stages of the primitive shaded last and
    // load them again only for another primitive: a new material of that
    // primitive must be loaded anew, or the next render of it would shade
    // with the stages of the one it replaced, which may be gone.
    if (RlShadingContext *c = RlShadingContextGet())
        if (RlShaderGlobals *g = c->shaderGlobals; g && g->prim == primitive) {
            g->prim = nullptr;
            g->poly = nullptr;
        }
    return Put(primitive, kMaterialProperty, material);
}

LtMaterial LiPrimitiveGetMaterial(_LtPrimitive *primitive)
{
    if (!primitive)
        return nullptr;
    if (void *own = Own(primitive, kMaterialProperty))
        return static_cast<LtMaterial>(own);
    return RlMaterialDefault();
}

LtStatus LiPrimitiveSetTextureSpace(_LtPrimitive *primitive, LtShader space)
{
    if (!primitive)
        return 0;
    return Put(primitive, kTextureSpaceProperty, space);
}

LtShader LiPrimitiveGetTextureSpace(_LtPrimitive *primitive)
{
    if (!primitive)
        return nullptr;
    if (void *own = Own(primitive, kTextureSpaceProperty))
        return static_cast<LtShader>(own);
    return DefaultSpace();
}
