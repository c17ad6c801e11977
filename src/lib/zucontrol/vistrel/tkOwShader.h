// tkOwShader: the shape every kind of shader object of the materials module
// shares: one kit shader entity for scripts, its type name and its
// arguments. A kind derives as
//
//     class tkOwColorShader : public tkOwShader<tkOwColorShader, ItkOwColorShader> { … };
//
// and gives its object name and member table; the interface of a kind
// repeats the shared members in the same order, so the kind's interface
// serves as the shared one (ItkOwShader) too.
//
// An object made by the element's factory owns its new entity and destroys
// it when released; one read from a material slot, or handed to a material,
// points at the material's entity without owning it. The kind is fixed by
// the class: material slots and the background take only objects of their
// own kind's interface.
#pragma once

#include <cstring>

#include "ItkOwShader.h"
#include "vistrel/LcOwScriptModule.h"
#include "vistrel/tkOwShaderArgumentsColl.h"
#include "vistrel/tkOwShaderCore.h"
#include "wrapper/tkWrapper.h"

template <class Derived, class Interface>
class tkOwShader : public tkWrapper<Derived, Interface, _LtEntity>, public tkOwShaderCore
{
    using Base = tkWrapper<Derived, Interface, _LtEntity>;

public:
    static constexpr const char *kKernelType = "_LtEntity";
    static constexpr bool kCopyable = false;

    static void DeleteOwned(_LtEntity *entity)
    {
        if (const LcOwScriptCalls *calls = LcOwScriptModule::Calls())
            calls->EntityDestroy(entity);
    }
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkOwShader; }

    // A new object over `entity` under `lock`, its interface to `result`
    // (one reference); E_FAIL when it cannot be made. An owned entity is
    // destroyed then.
    static HRESULT Make(_LtEntity *entity, const LcOcomLockRef &lock, bool own, IDispatch **result)
    {
        *result = nullptr;
        Derived *made = nullptr;
        if (Base::CreateInstance(&made) != S_OK || !made) {
            if (own)
                DeleteOwned(entity);
            return E_OUTOFMEMORY;
        }
        made->Attach(entity, lock, own);
        *result = static_cast<Interface *>(made);
        return S_OK;
    }

    // tkOwShaderCore.
    _LtEntity *GetShaderEntity() const override { return Base::GetKernel(); }
    void HandOver(const LcOcomLockRef &lock) override { Base::AdoptUnder(lock); }

    HRESULT get_TypeName(BSTR *result) override
    {
        return Base::Guard([&] {
            _LtEntity *entity = Base::ReadKernel();
            std::uint32_t shaderClass = 0, count = 0;
            const char *typeName = nullptr;
            const char *const *names = nullptr;
            if (LcOwScriptModule::Require().ShaderDescribe(entity, &shaderClass, &typeName, &count, &names) !=
                    0 ||
                !typeName)
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
            BSTR text = nullptr;
            if (!LcAuUtf8ToBstr(typeName, std::strlen(typeName), &text))
                throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
            *result = text;
            return S_OK;
        });
    }
    HRESULT Arguments(IDispatch **result) override
    {
        if (!result)
            return E_POINTER;
        *result = nullptr;
        return Base::Guard([&]() -> HRESULT {
            Base::GetLockRef().Check(LcOcomLock::eCHECK_READ);
            if (!Base::GetKernel())
                return E_FAIL;
            return tkOwShaderArgumentsColl::Make(static_cast<Interface *>(this), this, Base::GetLockRef(),
                                                 result);
        });
    }

protected:
    explicit tkOwShader(const LcAuMemberTable &table) : Base(table) {}
};
