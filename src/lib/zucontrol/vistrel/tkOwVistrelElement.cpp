/*
 * Gives scripts the vistrel element: its material and mapping collections, texture space mappings,
 * background, and new shaders and materials. Calls run inside Guard and check the lock for reading
 * or writing before they touch the element. The wrapped pointer serves as a sign that the object
 * is still attached, while the work is done on the element that Current fetches from the state.
 * Edits go through Delta calls on that state, under an own-write scope. New shaders and materials
 * are free-standing objects under the permanent lock and do not change the element by being
 * created.
 */
#include "vistrel/tkOwVistrelElement.h"

#include <string>

#include "attribute/tkOwMaterialMappings.h"
#include "geomnode/LcOaExGeometry.h"
#include "lock/LcOcomLockSet.h"
#include "path/LcOaBasePath.h"
#include "scene/LcOaNode.h"
#include "scene/tkOaPath.h"
#include "vistrel/LcOwScriptModule.h"
#include "vistrel/tkOwMaterial.h"
#include "vistrel/tkOwShaderKinds.h"
#include "vistrel/tkOwUserMaterialsColl.h"

namespace
{

constexpr const char *kNewMaterial = "New_Material";
constexpr const char *kNewShader = "New_Shader";
constexpr const char *kBackgroundCopy = "bg";

// An object for a script as VT_UNKNOWN.
void AsUnknown(IDispatch *object, VARIANT *result)
{
    // VariantInit overwrites without releasing, so callers clear the variant first. The object's
    // reference moves into the variant with no AddRef, and the caller must not release it
    // afterwards.
    VariantInit(result);
    result->vt = VT_UNKNOWN;
    result->punkVal = object;
}

} // namespace

LcAuPtr<IDispatch> tkOwVistrelElement::Make(LcOpState *state, const LcOcomLockRef &lock)
{
    // Calls can give null, unlike the Require used elsewhere, so a missing module, element or
    // writable lock ends in an empty pointer instead of an error raised here.
    const LcOwScriptCalls *calls = LcOwScriptModule::Calls();
    LcOwVistrelElement *element = calls ? calls->Element(state, 1) : nullptr;
    const LcOcomLockRef &writable = lock.WritableLockRef();
    tkOwVistrelElement *w = nullptr;
    if (!element || !writable.GetLock() || CreateInstance(&w) != S_OK)
        return LcAuPtr<IDispatch>();
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOwVistrelElement *>(w));
    LcOcomLockRef keep(writable);
    w->Attach(element, keep, false);
    return held;
}

LcOwVistrelElement *tkOwVistrelElement::Current() const
{
    // ReadKernel does the checks on the object and its lock; the element itself comes from the
    // state, because an edit may have replaced the one wrapped at creation.
    ReadKernel();
    LcOwVistrelElement *element = LcOwScriptModule::Require().Element(GetLockRef().GetState(), 1);
    if (!element)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return element;
}

const LcOaNode *tkOwVistrelElement::GeometryNode(IDispatch *path) const
{
    LcOaBasePath *given = tkOaPath::Unwrap(path, true);
    if (!given)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    // The path is brought up to date against the lock of its own object, not the element's, before
    // its tail is read. An empty path, or one whose tail is not geometry, is refused with
    // eINVALID_OBJECT.
    given = tkOaPath::Live(given, tkWrapperCore::Of(path)->GetLockRef());
    const LcOaNode *node = given && !given->IsEmpty() ? given->GetTail() : nullptr;
    // The callers' static_cast to LcOaExGeometry rests on this check, so it must stay ahead of any
    // use of the node as geometry.
    if (!node || !node->IsGeometry())
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    return node;
}

HRESULT tkOwVistrelElement::UserMaterials(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return Guard([&]() -> HRESULT {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        if (!GetKernel())
            return E_FAIL;
        // The collection works under this object's lock, from which it later finds the state and
        // the element again.
        return tkOwUserMaterialsColl::Make(Current(), GetLockRef(), result);
    });
}

HRESULT tkOwVistrelElement::MaterialMappings(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return Guard([&]() -> HRESULT {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        if (!GetKernel())
            return E_FAIL;
        LcOwMaterialMappingElement *mappings = LcOwScriptModule::Require().ElementMappings(Current());
        return tkOwMaterialMappingsColl::Make(mappings, GetLockRef(), result);
    });
}

HRESULT tkOwVistrelElement::get_TextureSpaceMapping(IDispatch *path, VARIANT, std::int32_t *result)
{
    return Guard([&]() -> HRESULT {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        if (!GetKernel())
            return E_FAIL;
        const LcOaNode *node = GeometryNode(path);
        // A negative answer is reported as 0, so -1 reads as 0 while 2 stays 2.
        const int mapping = LcOwScriptModule::Require().ElementTextureSpace(
            Current(), static_cast<const LcOaExGeometry *>(node));
        *result = mapping < 0 ? 0 : mapping;
        return S_OK;
    });
}

HRESULT tkOwVistrelElement::put_TextureSpaceMapping(IDispatch *path, VARIANT, std::int32_t mapping)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write);
        const LcOwScriptCalls &calls = LcOwScriptModule::Require();
        const LcOaNode *node = GeometryNode(path);
        // Explicit mapping is refused for geometry without texture coordinates. The test stands
        // before the own-write scope, so a refused call edits nothing.
        if (mapping == eTextureSpaceMapping_EXPLICIT && !calls.HasTextureCoordinates(node))
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        LcOcomOwnWrite own(GetLockRef().GetState());
        if (!calls.DeltaAddTextureSpaceMapping(GetLockRef().GetState(),
                                               static_cast<const LcOaExGeometry *>(node), mapping))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

HRESULT tkOwVistrelElement::NotImplementedWrite()
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        // The write check runs first, so without write access the lock's error is reported instead
        // of eNOT_IMPLEMENTED.
        write.Check(LcOcomLock::eCHECK_WRITE);
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    });
}

HRESULT tkOwVistrelElement::ResetTextureSpaceMappings()
{
    return NotImplementedWrite();
}

HRESULT tkOwVistrelElement::put_ScalingFactor(double)
{
    return NotImplementedWrite();
}

HRESULT tkOwVistrelElement::get_ScalingFactor(double *)
{
    return Guard([&]() -> HRESULT {
        // Reading needs just read access, so this member does not go through NotImplementedWrite.
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    });
}

HRESULT tkOwVistrelElement::FindUserMaterial(IDispatch *, IDispatch **result)
{
    // The output is cleared outside Guard, so the caller finds null there although the call then
    // raises an error.
    if (result)
        *result = nullptr;
    return Guard([&]() -> HRESULT {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    });
}

HRESULT tkOwVistrelElement::SetBackgroundShader(VARIANT given)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        write.Check(LcOcomLock::eCHECK_WRITE);
        if (!GetKernel())
            return E_FAIL;
        const LcOwScriptCalls &calls = LcOwScriptModule::Require();
        calls.ElementBackground(Current());
        // Nothing hands the element the background's "none" form; the
        // element's edit keeps its own copy of a given entity.
        IDispatch *shader = nullptr;
        // Holds the reference from QueryInterface until the lambda ends, which keeps the shader
        // object alive through the background edit.
        LcAuPtr<IDispatch> held;
        // An omitted argument (VT_ERROR), Empty, Null and a null object of either type all leave
        // shader null, which asks for no background. Other types, such as a number or a string,
        // raise eINVALID_OBJECT, as does an object without IDispatch.
        if (given.vt == VT_DISPATCH)
            shader = given.pdispVal;
        else if (given.vt == VT_UNKNOWN && given.punkVal &&
                 given.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(held.Out())) == S_OK)
            shader = held.Get();
        else if (given.vt != VT_ERROR && given.vt != VT_EMPTY && given.vt != VT_NULL &&
                 !(given.vt == VT_UNKNOWN && !given.punkVal))
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        _LtEntity *entity = shader ? tkOwBackgroundShader::Unwrap(shader, true) : nullptr;
        LcOcomOwnWrite own(GetLockRef().GetState());
        if (!calls.DeltaChangeBackground(GetLockRef().GetState(), entity))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

HRESULT tkOwVistrelElement::GetBackgroundShader(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        // Write access is needed although this is a getter, since the object returned works on a
        // writable lock.
        write.Check(LcOcomLock::eCHECK_WRITE);
        if (!GetKernel())
            return E_FAIL;
        const LcOwScriptCalls &calls = LcOwScriptModule::Require();
        // The script gets a copy, so changes to its arguments do not reach the element until the
        // shader is passed to SetBackgroundShader.
        _LtEntity *copy = calls.EntityCopy(calls.ElementBackground(Current()), kBackgroundCopy);
        const LcOcomLockRef &writable = GetLockRef().WritableLockRef();
        if (!copy)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        // Nothing owns the copy until the shader object is made, so it has to be destroyed here
        // when there is no writable lock.
        if (!writable.GetLock()) {
            calls.EntityDestroy(copy);
            return E_FAIL;
        }
        return tkOwBackgroundShader::Make(copy, writable, true, result);
    });
}

HRESULT tkOwVistrelElement::CreateShader(std::int32_t shader_class, BSTR type_name, VARIANT *result)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write);
        std::string name;
        // A null type name is allowed and reaches ShaderCreate as a null pointer, whereas an empty
        // string is passed on as "".
        if (type_name && !LcAuBstrToUtf8(type_name, &name))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        // This range check also guards the table lookup below, where shader_class is used directly
        // as the index.
        if (shader_class < eShaderClass_COLOR || shader_class > eShaderClass_BACKGROUND)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        const LcOwScriptCalls &calls = LcOwScriptModule::Require();
        _LtEntity *entity = calls.ShaderCreate(shader_class, type_name ? name.c_str() : nullptr, kNewShader);
        if (!entity)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        const LcOcomLockRef &permanent = GetLockRef().PermanentLockRef();
        // The entity exists already but has no owner yet, so leaving here must destroy it.
        if (!permanent.GetLock()) {
            calls.EntityDestroy(entity);
            return E_FAIL;
        }
        // The object of each kind, in the order of the kinds.
        using Maker = HRESULT (*)(_LtEntity *, const LcOcomLockRef &, bool, IDispatch **);
        // The table has seven rows, so eShaderClass_COLOR has to be 0 and eShaderClass_BACKGROUND
        // 6. A new class needs its row at the index equal to its value, together with a wider
        // range check.
        static const Maker kMakers[] = {&tkOwColorShader::Make,          &tkOwReflectanceShader::Make,
                                        &tkOwTransparencyShader::Make,   &tkOwDisplacementShader::Make,
                                        &tkOw2DTextureSpaceShader::Make, &tkOw3DTextureSpaceShader::Make,
                                        &tkOwBackgroundShader::Make};
        IDispatch *made = nullptr;
        const HRESULT hr = kMakers[shader_class](entity, permanent, true, &made);
        if (hr != S_OK)
            return hr;
        // The variant is cleared after the object has been made, so a failed call leaves the
        // caller's value as it was. It must hold an initialised VARIANT on entry, as VariantClear
        // releases what it finds there.
        VariantClear(result);
        AsUnknown(made, result);
        return S_OK;
    });
}

HRESULT tkOwVistrelElement::CreateMaterial(VARIANT *result)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write);
        LcOwMaterial *material = LcOwScriptModule::Require().MaterialCreate(kNewMaterial);
        if (!material)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        IDispatch *made = nullptr;
        // The material belongs to no element yet; it enters one when a script adds it to the user
        // materials collection, which copies it into an item of its own.
        const HRESULT hr = tkOwMaterial::Make(material, GetLockRef().PermanentLockRef(), &made);
        if (hr != S_OK)
            return hr;
        // As in CreateShader, the old value is released just before the new object takes its
        // place.
        VariantClear(result);
        AsUnknown(made, result);
        return S_OK;
    });
}

HRESULT tkOwVistrelElement::SupportsTextureCoords(IDispatch *p_Ipath, VARIANT_BOOL *result)
{
    return Guard([&] {
        ReadKernel();
        // The answer depends on the path's geometry alone. It is the same test that
        // put_TextureSpaceMapping makes for explicit mapping, so a script can ask here first.
        const LcOaNode *node = GeometryNode(p_Ipath);
        *result = LcOwScriptModule::Require().HasTextureCoordinates(node) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}
