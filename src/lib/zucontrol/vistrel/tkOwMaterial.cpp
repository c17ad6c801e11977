/*
 * Gives scripts the name and the five shader slots of one module material. The slot getters and
 * setters go through two shared templates, GetSlot and PutSlot, which take the wrapper kind and
 * the kit class as parameters. A read asks the material for its present shader and reuses the
 * cached wrapper only while that wrapper still stands for it. A put accepts only a shader that
 * owns its entity, binds it into the material and then ends that ownership. Freeing a material
 * first detaches the wrappers of its shader entities.
 */
#include "vistrel/tkOwMaterial.h"

#include <cstring>
#include <string>

#include "collection/tkCollImpl.h"
#include "vistrel/LcOwScriptModule.h"
#include "vistrel/tkOwShaderKinds.h"

namespace
{

// The kit shader classes of the slots.
constexpr unsigned kColourClass = 0x50001, kReflectanceClass = 0x50002, kTransparencyClass = 0x50003,
                   kDisplacementClass = 0x50004, kTextureSpaceClass = 0x50005;
// More shader children than any kit material holds.
constexpr int kMaxShaders = 64;

// Detaches every wrapper of the entity: it is about to be destroyed.
void Retire(_LtEntity *entity)
{
    if (entity)
        tkWrapperCore::DetachAll(entity, nullptr);
}

} // namespace

tkOwMaterial::~tkOwMaterial()
{
    // Runs from slot 4 down to 0. The base part of the object is destroyed after this body, so the
    // cached shader objects lose this object's references first.
    for (int slot = eSLOTS - 1; slot >= 0; --slot)
        m_slots[slot] = LcAuPtr<IDispatch>();
}

void tkOwMaterial::DeleteOwned(LcOwMaterial *material)
{
    // Calls rather than Require, so that a release raises no error when there is no table. A null
    // material is accepted because Make passes one on.
    const LcOwScriptCalls *calls = LcOwScriptModule::Calls();
    if (!calls || !material)
        return;
    _LtEntity *shaders[kMaxShaders];
    // The shaders are listed while the material still exists; after MaterialDelete there would be
    // nothing left to ask. The maximum keeps the kit from writing past the array.
    const int count = calls->MaterialShaders(material, shaders, kMaxShaders);
    for (int i = 0; i < count; ++i)
        Retire(shaders[i]);
    calls->MaterialDelete(material);
}

HRESULT tkOwMaterial::Make(LcOwMaterial *material, const LcOcomLockRef &lock, IDispatch **result)
{
    *result = nullptr;
    tkOwMaterial *made = nullptr;
    // Make takes the material over whatever the outcome, so a caller must not free it after
    // E_FAIL. A null material is refused before an object is created.
    if (!material || CreateInstance(&made) != S_OK || !made) {
        DeleteOwned(material);
        return E_FAIL;
    }
    // The last argument makes the object the owner. The reference from its creation passes to the
    // caller, hence no AddRef.
    made->Attach(material, lock, true);
    *result = static_cast<ItkOwMaterial *>(made);
    return S_OK;
}

HRESULT tkOwMaterial::get_name(BSTR *result)
{
    return Guard([&] {
        LcOwMaterial *material = ReadKernel();
        const LcOwScriptCalls &calls = LcOwScriptModule::Require();
        char *name = calls.MaterialName(material);
        BSTR text = nullptr;
        // A material without a name reads as an empty string, not as an error.
        const bool ok = LcAuUtf8ToBstr(name ? name : "", name ? std::strlen(name) : 0, &text);
        // Freed before the result is tested, so the kit string does not leak when the conversion
        // fails and the error is thrown.
        calls.StringFree(name);
        if (!ok)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        *result = text;
        return S_OK;
    });
}

HRESULT tkOwMaterial::put_name(BSTR value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOwMaterial *material = WriteKernel(write);
        std::string name;
        // A null value skips the conversion and leaves the name empty.
        if (value && !LcAuBstrToUtf8(value, &name))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        // Ownership is tested first: an object that only points at a material raises 500 and
        // renames nothing.
        if (!GetOwn() || !LcOwScriptModule::Require().MaterialSetName(material, name.c_str()))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

// A null result is allowed: the slot's cache is then refreshed and nothing is handed out.
template <class Kind>
HRESULT tkOwMaterial::GetSlot(Slot slot, unsigned shaderClass, IDispatch **result)
{
    return Guard([&]() -> HRESULT {
        LcOwMaterial *material = GetKernel();
        const LcOwScriptCalls *calls = LcOwScriptModule::Calls();
        if (!material || !calls)
            return E_FAIL;
        _LtEntity *now = calls->MaterialFindShader(material, shaderClass);
        // The cached object is current while it still wraps the entity the
        // material holds for the class now.
        tkWrapperCore *cached = m_slots[slot] ? tkWrapperCore::Of(m_slots[slot].Get()) : nullptr;
        if (!now)
            return E_FAIL;
        // Example: after shader A was read, putting B retires A's wrappers, so the next read finds
        // the cached object unusable, or over another entity, and makes a new one over B.
        if (!cached || !cached->IsUsable() || cached->GetKernelObject() != now) {
            IDispatch *made = nullptr;
            // Made without ownership, since the entity belongs to the material. The slot adopts
            // the creation reference; the caller gets one of its own below.
            if (Kind::Make(now, GetLockRef(), false, &made) != S_OK)
                return E_FAIL;
            m_slots[slot] = LcAuPtr<IDispatch>::Adopt(made);
        }
        if (result) {
            *result = m_slots[slot].Get();
            (*result)->AddRef();
        }
        return S_OK;
    });
}

template <class Kind>
HRESULT tkOwMaterial::PutSlot(unsigned shaderClass, IDispatch *value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOwMaterial *material = WriteKernel(write);
        if (!GetOwn())
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        if (!value)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // A shader read from a slot, or already put into a material, does not own its entity and
        // is refused here; otherwise two materials could hold the same entity.
        if (!tkReadOwn(value))
            throw LcOcomErr(LcOcomErr::eOBJECT_NOT_NEW, 0);
        const LcOwScriptCalls &calls = LcOwScriptModule::Require();
        // Has the kit entity made when the material is still only a description, since the steps
        // below look up and bind on it.
        if (!calls.MaterialEntity(material))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        _LtEntity *shader = Kind::Unwrap(value, true);
        // The shared core is needed for HandOver at the end, and it must stand for the very entity
        // that is bound.
        auto *core = dynamic_cast<tkOwShaderCore *>(tkWrapperCore::Of(value));
        if (!shader || !core || core->GetShaderEntity() != shader)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // The kit destroys the shader the slot held: its wrappers let go.
        _LtEntity *replaced = calls.MaterialFindShader(material, shaderClass);
        // The checks come before this call, so a refused put leaves the slot as it was. When
        // binding fails, the script's object still owns its shader.
        if (calls.MaterialBind(material, shader) != 0)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        // The class is looked up again after binding: while it still answers the old entity, that
        // entity is in use and its wrappers must stay attached.
        if (replaced && replaced != shader && calls.MaterialFindShader(material, shaderClass) != replaced)
            Retire(replaced);
        // Last, once the material holds the entity: from here the script's object no longer
        // destroys it on release.
        core->HandOver(GetLockRef());
        return S_OK;
    });
}

HRESULT tkOwMaterial::get_ColorShader(IDispatch **result)
{
    return GetSlot<tkOwColorShader>(eCOLOR, kColourClass, result);
}
HRESULT tkOwMaterial::put_ColorShader(IDispatch *value)
{
    // No slot is passed: a put leaves the cache alone, and the next GetSlot notices that the
    // entity changed.
    return PutSlot<tkOwColorShader>(kColourClass, value);
}
HRESULT tkOwMaterial::get_TransparencyShader(IDispatch **result)
{
    return GetSlot<tkOwTransparencyShader>(eTRANSPARENCY, kTransparencyClass, result);
}
HRESULT tkOwMaterial::put_TransparencyShader(IDispatch *value)
{
    return PutSlot<tkOwTransparencyShader>(kTransparencyClass, value);
}
HRESULT tkOwMaterial::get_TextureSpaceShader(IDispatch **result)
{
    return GetSlot<tkOw2DTextureSpaceShader>(eTEXTURE_SPACE, kTextureSpaceClass, result);
}
HRESULT tkOwMaterial::put_TextureSpaceShader(IDispatch *value)
{
    return PutSlot<tkOw2DTextureSpaceShader>(kTextureSpaceClass, value);
}
HRESULT tkOwMaterial::get_DisplacementShader(IDispatch **result)
{
    return GetSlot<tkOwDisplacementShader>(eDISPLACEMENT, kDisplacementClass, result);
}
HRESULT tkOwMaterial::put_DisplacementShader(IDispatch *value)
{
    return PutSlot<tkOwDisplacementShader>(kDisplacementClass, value);
}
HRESULT tkOwMaterial::get_ReflectanceShader(IDispatch **result)
{
    // Kind, slot and class must belong together: the slot picks the cached object, the class picks
    // the entity it is compared with.
    return GetSlot<tkOwReflectanceShader>(eREFLECTANCE, kReflectanceClass, result);
}
HRESULT tkOwMaterial::put_ReflectanceShader(IDispatch *value)
{
    return PutSlot<tkOwReflectanceShader>(kReflectanceClass, value);
}
