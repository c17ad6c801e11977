// tkOwShaderArgumentsColl: the arguments of one kit shader for scripts, in
// the shader's own order, found by one-based position or by exact name.
// Filled once when a shader object hands it out; scripts cannot change the
// list (its editing members answer 506), only the values through the
// argument objects.
#pragma once

#include "ItkOwShaderArgumentsColl.h"
#include "collection/tkCollImpl.h"
#include "vistrel/tkOwShaderArgumentRef.h"

class tkOwShaderArgumentsColl : public tkCollImpl<tkOwShaderArgumentsColl, ItkOwShaderArgumentsColl>
{
public:
    static const LcAuMemberTable &Table() { return kItkOwShaderArgumentsCollTable; }

    tkOwShaderArgumentsColl() = default;

    // A new collection over the arguments of `shader` (held by every
    // argument object) under `lock`, its interface to `result`; the fill's
    // result (E_FAIL when an item could not be made).
    static HRESULT Make(IUnknown *holder, tkOwShaderCore *shader, const LcOcomLockRef &lock,
                        IDispatch **result);

protected:
    HRESULT FillItems() override;
    HRESULT KeyToIndex(const VARIANT &key, std::int32_t *index) override;
    HRESULT ReplaceItem(std::int32_t, IUnknown *) override
    {
        throw LcOcomErr(LcOcomErr::eNOT_IMPLEMENTED, 0);
    }

private:
    LcAuPtr<IUnknown> m_holder;
    tkOwShaderCore *m_shader = nullptr;
};
