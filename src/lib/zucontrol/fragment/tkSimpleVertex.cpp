/*
 * Answers four vertex properties as automation float arrays through one shared helper. Each getter
 * names a slice of a twelve-float layout: position 0-2, texture 3-4, normal 5-7, colour 8-11. The
 * helper copies that slice into a new array, so a script may keep the values after the record
 * itself is gone.
 */
#include "fragment/tkSimpleVertex.h"

#include "convert/LcOcomValueConvert.h"
#include "variant/LcAuSafeArray.h"

tkSimpleVertex *tkSimpleVertex::Make(const ZuglSimpleVertex *vertex, const LcOcomLockRef &lock)
{
    tkSimpleVertex *w = nullptr;
    if (!vertex || CreateInstance(&w) != S_OK)
        return nullptr;
    w->Attach(const_cast<ZuglSimpleVertex *>(vertex), lock, false);
    return w;
}

// The record's address is needed to find its other wrappers, so they are detached before this one
// is unbound. The flag then separates a released vertex, which fails, from a merely unbound one,
// which answers VT_NULL.
void tkSimpleVertex::Forget()
{
    if (ZuglSimpleVertex *vertex = GetKernel())
        DetachAll(vertex, nullptr);
    Bind(nullptr);
    m_released = true;
}

HRESULT tkSimpleVertex::get_coord(VARIANT *result)
{
    return Floats(0, 3, result);
}

HRESULT tkSimpleVertex::get_tex_coord(VARIANT *result)
{
    return Floats(3, 2, result);
}

HRESULT tkSimpleVertex::get_normal(VARIANT *result)
{
    return Floats(5, 3, result);
}

HRESULT tkSimpleVertex::get_color(VARIANT *result)
{
    return Floats(8, 4, result);
}

HRESULT tkSimpleVertex::Floats(int first, int count, VARIANT *result)
{
    return Guard([&] {
        GetLockRef().Check(LcOcomLock::eCHECK_READ);
        if (m_released)
            throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
        // The result is first touched here, after both checks, so a refused call leaves the
        // caller's variant as it was.
        VariantInit(result);
        const ZuglSimpleVertex *vertex = GetKernel();
        if (!vertex) {
            // Dropped by tkInvalidate: nothing to show.
            result->vt = VT_NULL;
            return S_OK;
        }
        const float all[12] = {vertex->m_coord[0],     vertex->m_coord[1],     vertex->m_coord[2],
                               vertex->m_tex_coord[0], vertex->m_tex_coord[1], vertex->m_normal[0],
                               vertex->m_normal[1],    vertex->m_normal[2],    vertex->m_color[0],
                               vertex->m_color[1],     vertex->m_color[2],     vertex->m_color[3]};
        SAFEARRAY *array = SafeArrayCreateVector(VT_R4, GetArrayBase(), static_cast<std::uint32_t>(count));
        if (!array)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        void *data = nullptr;
        if (SafeArrayAccessData(array, &data) != S_OK || !data) {
            SafeArrayDestroy(array);
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        // For the normal, first 5 and count 3 copy all[5] to all[7], 12 bytes. A slice must stay
        // within the twelve floats.
        std::memcpy(data, all + first, sizeof(float) * static_cast<std::size_t>(count));
        SafeArrayUnaccessData(array);
        result->vt = VT_ARRAY | VT_R4;
        result->parray = array;
        return S_OK;
    });
}
