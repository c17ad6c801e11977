/*
 * Reads and writes attributes whose values are objects: properties, a transform and material
 * colours. Properties and colours are reached in place, so their wrappers share this wrapper's
 * lock, while a transform is computed into a copy that its new wrapper owns. Material writes
 * resolve the attribute anew, test its class, change it and then call SetModified. The vectors
 * kept in m_colours point into the material, so tkDetachAttributeViews has to cut them loose when
 * the attribute leaves its node.
 */
#include "attribute/tkOaRichAttributes.h"

#include <new>

#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "attribute/LcOaTransform.h"
#include "attribute/tkOaProperty.h"
#include "transform/LcLTransform3f.h"
#include "values/tkLTransform3f.h"
#include "values/tkLVec3f.h"

// Null and attributes of other classes are left alone. The views are found by the addresses of the
// four colours, so the material must still exist when this is called.
void tkDetachAttributeViews(LcOaAttribute *attribute)
{
    if (!attribute || !attribute->IsOfType(LcOaExMaterial::GetClassType()))
        return;
    auto *m = static_cast<LcOaExMaterial *>(attribute);
    for (const LcLVec3f *c :
         {&m->GetAmbientColor(), &m->GetDiffuseColor(), &m->GetSpecularColor(), &m->GetEmissiveColor()})
        tkWrapperCore::DetachAll(const_cast<LcLVec3f *>(c), nullptr);
}

// tkOaPropertyAttribute.

HRESULT tkOaPropertyAttribute::Properties(IDispatch **result)
{
    return Guard([&] {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        tkOaPropertyColl *coll = nullptr;
        HRESULT hr = tkOaPropertyColl::CreateInstance(&coll);
        if (hr != S_OK)
            return hr;
        // Takes over the count from CreateInstance, so the collection is released if Read()
        // throws.
        LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(coll));
        LcOaPropertyAttribute *a = Read();
        hr = coll->Show(&a->EditProperties(), GetLockRef(), a);
        *result = held.Detach();
        return hr;
    });
}

// tkOaTransform.

HRESULT tkOaTransform::GetTransform(IDispatch **result)
{
    return Guard([&] {
        const LcOaTransform *a = Read();
        LcLTransform3f *t = new (std::nothrow) LcLTransform3f();
        if (!t)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        a->Execute(t);
        tkLTransform3f *w = nullptr;
        if (tkLTransform3f::CreateInstance(&w) != S_OK) {
            delete t;
            return E_FAIL;
        }
        // Passing true gives t to the wrapper, so only the failure path above deletes it.
        w->Attach(t, GetLockRef().PermanentLockRef(), true);
        *result = static_cast<IDispatch *>(w);
        return S_OK;
    });
}

HRESULT tkOaTransform::get_IsReverses(VARIANT_BOOL *result)
{
    return Guard([&] {
        LcLTransform3f scratch;
        *result = Read()->Execute(&scratch) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

// tkOaMaterial.

tkOaMaterial::~tkOaMaterial()
{
    // Gives back the one count each slot holds. A vector that a script still holds lives on
    // through the script's own count from GetColour.
    for (IDispatch *&slot : m_colours) {
        if (slot)
            slot->Release();
        slot = nullptr;
    }
}

LcLVec3f *tkOaMaterial::ColourOf(LcOaExMaterial *material, Colour which)
{
    // The material's own colour: the vector objects edit it in place.
    switch (which) {
    case eAMBIENT:
        return const_cast<LcLVec3f *>(&material->GetAmbientColor());
    case eDIFFUSE:
        return const_cast<LcLVec3f *>(&material->GetDiffuseColor());
    case eSPECULAR:
        return const_cast<LcLVec3f *>(&material->GetSpecularColor());
    default:
        return const_cast<LcLVec3f *>(&material->GetEmissiveColor());
    }
}

// ResolveKind casts without testing the class; this adds the test, which the writing members need
// before they touch material data.
LcOaExMaterial *tkOaMaterial::MaterialOrRefuse() const
{
    LcOaAttribute *a = ResolveKind();
    if (!a->IsOfType(LcOaExMaterial::GetClassType()))
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    return static_cast<LcOaExMaterial *>(a);
}

HRESULT tkOaMaterial::GetColour(Colour which, IDispatch **result)
{
    // Every failure answers E_FAIL without error information.
    try {
        if (!result)
            return E_FAIL;
        *result = nullptr;
        const LcOcomLock *lock = GetLockRef().GetLock();
        if (!lock || !lock->IsValid())
            return E_FAIL;
        const LcOcomAttributeRef *ref = GetKernel();
        LcOaAttribute *attribute = ref ? ref->Resolve() : nullptr;
        if (!attribute || !attribute->IsOfType(LcOaExMaterial::GetClassType()))
            return E_FAIL;
        LcLVec3f *colour = ColourOf(static_cast<LcOaExMaterial *>(attribute), which);
        IDispatch *&slot = m_colours[which];
        const tkWrapperCore *core = slot ? tkWrapperCore::Of(slot) : nullptr;
        // The kept vector serves again only while it is usable and still points at this very
        // colour. If the reference now resolves to another material, the address differs and a new
        // vector replaces it.
        if (!core || !core->IsUsable() || core->GetKernelObject() != colour) {
            tkLVec3f *v = nullptr;
            if (tkLVec3f::CreateInstance(&v) != S_OK)
                return E_FAIL;
            v->Attach(colour, GetLockRef(), false);
            // A colour written through the vector is a change of the
            // material: its shapes take it at the next redraw.
            v->SetWriteHook([](void *material) { static_cast<LcOaExMaterial *>(material)->SetModified(); },
                            attribute);
            // Released only now, so a failed creation above leaves the slot as it was.
            if (slot)
                slot->Release();
            slot = static_cast<IDispatch *>(v);
        }
        // The slot keeps its own count and the caller gets this one.
        slot->AddRef();
        *result = slot;
        return S_OK;
    } catch (...) {
        LcAuSetErrorInfo(nullptr);
        return E_FAIL;
    }
}

HRESULT tkOaMaterial::PutColour(Colour which, IDispatch *value)
{
    return Guard([&] {
        // All checks come before the assignment, so a refused value leaves the colour unchanged.
        // The colour is copied to the same address, so live vectors handed out earlier show the
        // new value.
        LcOcomScopedLockRef write(GetLockRef());
        write.Check(LcOcomLock::eCHECK_WRITE);
        LcOaExMaterial *m = MaterialOrRefuse();
        const LcLVec3f *from = tkLVec3f::Unwrap(value, true);
        if (!from)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        *ColourOf(m, which) = *from;
        m->SetModified();
        return S_OK;
    });
}

HRESULT tkOaMaterial::get_Shininess(double *result)
{
    return Guard([&] {
        *result = Read()->GetShininess();
        return S_OK;
    });
}

HRESULT tkOaMaterial::put_Shininess(double value)
{
    // Write passes an untested cast, so the body ignores it and takes the tested pointer.
    return Write([&](LcOaExMaterial *) {
        LcOaExMaterial *m = MaterialOrRefuse();
        m->SetShininess(value);
        m->SetModified();
    });
}

HRESULT tkOaMaterial::get_transparency(double *result)
{
    return Guard([&] {
        *result = Read()->GetTransparency();
        return S_OK;
    });
}

HRESULT tkOaMaterial::put_transparency(double value)
{
    return Write([&](LcOaExMaterial *) {
        LcOaExMaterial *m = MaterialOrRefuse();
        m->SetTransparency(value);
        m->SetModified();
    });
}
