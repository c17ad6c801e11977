#include "fragment/tkOaFragment.h"

#include "convert/LcOcomFinite.h"
#include <cstring>

#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "convert/LcOcomValueConvert.h"
#include "fragment/tkSimpleVertex.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "lock/LcOcomLockSet.h"
#include "paged/ZuglGeomRef.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaTempPath.h"
#include "scene/tkOaPath.h"
#include "transform/LcLTransform3f.h"
#include "values/tkLBox3f.h"
#include "values/tkLTransform3f.h"
#include "values/tkLVec3f.h"
#include "variant/LcAuSafeArray.h"

namespace
{

// A standalone copy of `value` wrapped by a new T under `permanent`.
template <class T>
IDispatch *Standalone(const typename T::KernelType &value, const LcOcomLockRef &permanent)
{
    auto *copy = new (std::nothrow) typename T::KernelType(value);
    T *w = nullptr;
    if (!copy || !permanent.GetLock() || T::CreateInstance(&w) != S_OK) {
        delete copy;
        return nullptr;
    }
    w->Attach(copy, permanent, true);
    return static_cast<IDispatch *>(w);
}

// Hands the primitives of a fragment's geometry to a script's callback, one
// vertex object per corner. The vertex objects refer to the generator's
// vertices in place and are let go of as soon as the callback returns, so a
// callback that keeps one gets 513 from it rather than a vanished vertex.
class LcOcomSimplePrimitives : public ZuglSimplePrimitives
{
public:
    LcOcomSimplePrimitives(IDispatch *cb, const LcOcomLockRef &lock, unsigned bits) : m_lock(lock)
    {
        SetVertexProps(bits);
        IUnknown *direct = nullptr;
        if (cb->QueryInterface(IID_ItkSimplePrimitivesCB, reinterpret_cast<void **>(&direct)) == S_OK &&
            direct)
            m_direct = static_cast<ItkSimplePrimitivesCB *>(direct);
        else {
            // A callback known by its names only is called late-bound.
            m_late = cb;
            m_late->AddRef();
            static const char16_t *const names[4] = {u"Triangle", u"Line", u"Point", u"SnapPoint"};
            for (int i = 0; i < 4; ++i) {
                const OLECHAR *name = reinterpret_cast<const OLECHAR *>(names[i]);
                if (cb->GetIDsOfNames(&name, 1, &m_ids[i]) != S_OK)
                    m_ids[i] = DISPID_UNKNOWN;
            }
        }
    }
    ~LcOcomSimplePrimitives() override
    {
        // The spares refer to vertices of the finished generation.
        for (tkSimpleVertex *w : m_spare)
            if (w) {
                w->Forget();
                w->Release();
            }
        if (m_direct)
            m_direct->Release();
        if (m_late)
            m_late->Release();
    }
    LcOcomSimplePrimitives(const LcOcomSimplePrimitives &) = delete;
    LcOcomSimplePrimitives &operator=(const LcOcomSimplePrimitives &) = delete;

    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override
    {
        const ZuglSimpleVertex *v[3] = {&a, &b, &c};
        Call(0, v, 3);
    }
    void Line(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b) override
    {
        const ZuglSimpleVertex *v[2] = {&a, &b};
        Call(1, v, 2);
    }
    void Point(const ZuglSimpleVertex &a) override
    {
        const ZuglSimpleVertex *v[1] = {&a};
        Call(2, v, 1);
    }
    void SnapPoint(const ZuglSimpleVertex &a) override
    {
        const ZuglSimpleVertex *v[1] = {&a};
        Call(3, v, 1);
    }

private:
    void Call(int kind, const ZuglSimpleVertex *const *vertices, int count)
    {
        tkSimpleVertex *w[3] = {nullptr, nullptr, nullptr};
        // Wrapped last first; a primitive whose vertex cannot be wrapped is
        // not passed on, so the callback only ever sees vertex objects.
        bool complete = true;
        for (int i = count - 1; i >= 0; --i) {
            w[i] = Wrap(i, vertices[i]);
            if (!w[i])
                complete = false;
        }
        if (complete) {
            // The callback's result is not looked at: generation goes on.
            if (m_direct)
                CallDirect(kind, w);
            else
                CallLate(kind, w, count);
        }
        for (int i = 0; i < count; ++i)
            if (w[i])
                Done(i, w[i]);
    }
    // A vertex object for `vertex`: the one of the previous primitive's
    // corner `i` when nothing else kept it (nobody can tell it apart from
    // a new one), else a new one.
    tkSimpleVertex *Wrap(int i, const ZuglSimpleVertex *vertex)
    {
        tkSimpleVertex *w = m_spare[i];
        m_spare[i] = nullptr;
        if (!w)
            return tkSimpleVertex::Make(vertex, m_lock);
        w->Attach(const_cast<ZuglSimpleVertex *>(vertex), m_lock, false);
        return w;
    }
    // The call returned: a vertex object only the generation holds is kept
    // for the next primitive; one the callback kept lets go of the vertex.
    void Done(int i, tkSimpleVertex *w)
    {
        w->AddRef();
        if (w->Release() == 1 && !m_spare[i]) {
            m_spare[i] = w;
            return;
        }
        w->Forget();
        w->Release();
    }
    void CallDirect(int kind, tkSimpleVertex *const *w)
    {
        switch (kind) {
        case 0:
            m_direct->Triangle(w[0], w[1], w[2]);
            break;
        case 1:
            m_direct->Line(w[0], w[1]);
            break;
        case 2:
            m_direct->Point(w[0]);
            break;
        default:
            m_direct->SnapPoint(w[0]);
            break;
        }
    }
    void CallLate(int kind, tkSimpleVertex *const *w, int count)
    {
        if (m_ids[kind] == DISPID_UNKNOWN)
            return;
        // Arguments travel last first.
        VARIANT args[3];
        for (int i = 0; i < count; ++i) {
            VariantInit(&args[i]);
            args[i].vt = VT_DISPATCH;
            args[i].pdispVal = w[count - 1 - i];
        }
        DISPPARAMS params{args, nullptr, static_cast<unsigned>(count), 0};
        LcAuVariant ignored;
        m_late->Invoke(m_ids[kind], DISPATCH_METHOD, &params, &ignored, nullptr, nullptr);
    }

    LcOcomLockRef m_lock;
    tkSimpleVertex *m_spare[3] = {nullptr, nullptr, nullptr};
    ItkSimplePrimitivesCB *m_direct = nullptr;
    IDispatch *m_late = nullptr;
    DISPID m_ids[4] = {DISPID_UNKNOWN, DISPID_UNKNOWN, DISPID_UNKNOWN, DISPID_UNKNOWN};
};

} // namespace

tkOaFragment *tkOaFragment::Make(LcOaFragment *fragment, const LcOcomLockRef &lock)
{
    tkOaFragment *w = nullptr;
    if (!fragment || CreateInstance(&w) != S_OK)
        return nullptr;
    w->Attach(fragment, lock, false);
    return w;
}

HRESULT tkOaFragment::get_path(IDispatch **result)
{
    return Guard([&] {
        const LcOaFragment *fragment = ReadKernel();
        *result = nullptr;
        const LcOaFragPath *link = fragment->GetFragPath();
        const LcOcomLockRef &readOnly = GetLockRef().ReadOnlyLockRef();
        if (!link || !readOnly.GetLock())
            return E_FAIL;
        tkOaPath *w = tkOaPath::MakeOwned(readOnly);
        if (!w)
            return E_FAIL;
        link->MakePath(w->GetKernel());
        *result = static_cast<IDispatch *>(w);
        return S_OK;
    });
}

HRESULT tkOaFragment::get_Geometry(IDispatch **result)
{
    return Guard([&]() -> HRESULT {
        ReadKernel();
        *result = nullptr;
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    });
}

HRESULT tkOaFragment::get_Appearance(VARIANT *result)
{
    return Guard([&] {
        const LcOaFragment *fragment = ReadKernel();
        VariantInit(result);
        const ZuglAppearance *appearance = fragment->Appearance();
        const ZuglMaterial *material = appearance ? appearance->GetMaterial() : nullptr;
        // Without a material of its own the fragment is drawn with the
        // drawing layer's default one.
        ZuglMaterial *fallback = nullptr;
        if (!material) {
            fallback = new ZuglMaterial;
            if (!fallback)
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
            fallback->Ref();
            material = fallback;
        }
        float values[14] = {};
        const ZuglVec3f *colours[4] = {&material->GetAmbient(), &material->GetDiffuse(),
                                       &material->GetSpecular(), &material->GetEmissive()};
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 3; ++k)
                values[c * 3 + k] = (*colours[c])[k];
        values[12] = material->GetShininess();
        values[13] = material->GetTransparency();
        if (fallback)
            fallback->Unref();
        SAFEARRAY *array = SafeArrayCreateVector(VT_R4, GetArrayBase(), 14);
        void *data = nullptr;
        if (!array || SafeArrayAccessData(array, &data) != S_OK || !data) {
            if (array)
                SafeArrayDestroy(array);
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        std::memcpy(data, values, sizeof values);
        SafeArrayUnaccessData(array);
        result->vt = VT_ARRAY | VT_R4;
        result->parray = array;
        return S_OK;
    });
}

HRESULT tkOaFragment::GetLocalToWorldMatrix(IDispatch **result)
{
    return Guard([&] {
        const LcOaFragment *fragment = ReadKernel();
        LcLTransform3f transform;
        fragment->GetLocalToWorldMatrix(&transform);
        *result = Standalone<tkLTransform3f>(transform, GetLockRef().PermanentLockRef());
        return *result ? S_OK : E_FAIL;
    });
}

HRESULT tkOaFragment::GetWorldBox(IDispatch **result)
{
    return Guard([&] {
        *result = Standalone<tkLBox3f>(ReadKernel()->CalcShapeBox(), GetLockRef().PermanentLockRef());
        return *result ? S_OK : E_FAIL;
    });
}

HRESULT tkOaFragment::GetLocalBox(IDispatch **result)
{
    return Guard([&] {
        *result = Standalone<tkLBox3f>(ReadKernel()->GetLocalBox(), GetLockRef().PermanentLockRef());
        return *result ? S_OK : E_FAIL;
    });
}

HRESULT tkOaFragment::get_IsTransformReverses(VARIANT_BOOL *result)
{
    return Guard([&] {
        *result = ReadKernel()->IsTransformReverses() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkOaFragment::SetLocalToWorldMatrix(IDispatch *matrix, VARIANT_BOOL reverses, VARIANT_BOOL dynamic)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOaFragment *fragment = WriteKernel(write);
        const LcLTransform3f *transform = tkLTransform3f::Unwrap(matrix, true);
        if (!transform)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        LcOcomCheckFinite(*transform);
        fragment->SetLocalToWorldMatrix(*transform, reverses == VARIANT_TRUE ? 1 : 0,
                                        dynamic == VARIANT_TRUE ? 1 : 0);
        return S_OK;
    });
}

HRESULT tkOaFragment::GenerateSimplePrimitives(std::int32_t bits, IDispatch *cb)
{
    return Guard([&] {
        const LcOaFragment *fragment = ReadKernel();
        if (!cb)
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        LcOpState *state = GetLockRef().GetState();
        if (state && !LcOcomLockSet::Of(state))
            InstallLockSet(state);
        const LcOcomLockRef &readOnly = GetLockRef().ReadOnlyLockRef();
        // Paged in when needed; a geometry that is still missing has nothing
        // to generate.
        auto *geometry = const_cast<ZuglGeometry *>(fragment->Geometry());
        if (!geometry)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        // The callback may do anything, a new document included: the
        // geometry is held until the generation ends.
        geometry->Ref();
        {
            LcOcomSimplePrimitives sink(cb, readOnly.GetLock() ? readOnly : GetLockRef(),
                                        static_cast<unsigned>(bits));
            geometry->GenerateSimplePrimitives(&sink);
        }
        geometry->Unref();
        return S_OK;
    });
}

HRESULT tkOaFragment::get_UserOffset(IDispatch **result)
{
    return Guard([&] {
        const LcOaFragment *fragment = ReadKernel();
        *result = nullptr;
        const ZuglGeomRef *ref = fragment->GetGeomRef();
        const LcOcomLockRef &readOnly = GetLockRef().ReadOnlyLockRef();
        tkLVec3f *w = nullptr;
        if (!ref || !readOnly.GetLock() || tkLVec3f::CreateInstance(&w) != S_OK)
            return E_FAIL;
        // In place: the read-only lock refuses writes through it (503).
        w->Attach(const_cast<LcLVec3f *>(&ref->GetUserOffset()), readOnly, false);
        *result = static_cast<IDispatch *>(w);
        return S_OK;
    });
}

HRESULT tkOaFragment::get_VertexProps(std::int32_t *result)
{
    return Guard([&] {
        const LcOaFragment *fragment = ReadKernel();
        const ZuglGeometry *geometry = fragment->Geometry();
        if (!geometry)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        *result = static_cast<std::int32_t>(geometry->GetVertexProps() & (eNORMAL | eCOLOR | eTEX_COORD));
        return S_OK;
    });
}
