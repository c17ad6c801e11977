// tkOwMaterial: one material of the materials module for scripts: a private
// copy of a module material with its kit entity, its name and its five
// shader slots (colour, transparency, 2D texture space, displacement,
// reflectance). Renaming it or putting shaders into it changes only the
// copy; the review changes when a script hands the object to the element's
// user-material collection.
//
// Two reads of a slot give the same shader object while the material's
// shader of that class stays the same. Only a new shader (one the object
// owns, from the element's factory) of the slot's own kind can be put; the
// material takes its entity over. Before the material and its entity go
// (the object's last release, tkInvalidate, re-attaching), every wrapper of
// its shader entities is detached, so shader and argument objects over them
// answer 513 rather than reach a destroyed entity.
#pragma once

#include "ItkOwMaterial.h"
#include "dispatch/LcAuUnknown.h"
#include "wrapper/tkWrapper.h"

class LcOwMaterial;
struct _LtEntity;

class tkOwMaterial : public tkWrapper<tkOwMaterial, ItkOwMaterial, LcOwMaterial>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOwMaterial";
    static constexpr const char *kKernelType = "LcOwMaterial";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkOwMaterialTable; }

    tkOwMaterial() : tkWrapper(Table()) {}
    ~tkOwMaterial() override;

    // Detaches the wrappers of the material's shader entities, then frees
    // the material with its entity.
    static void DeleteOwned(LcOwMaterial *material);
    // A new object owning `material` under `lock`, its interface to
    // `result`; E_FAIL (the material freed) when it cannot be made.
    static HRESULT Make(LcOwMaterial *material, const LcOcomLockRef &lock, IDispatch **result);

    HRESULT get_name(BSTR *result) override;
    HRESULT put_name(BSTR value) override;
    HRESULT get_ColorShader(IDispatch **result) override;
    HRESULT put_ColorShader(IDispatch *value) override;
    HRESULT get_TransparencyShader(IDispatch **result) override;
    HRESULT put_TransparencyShader(IDispatch *value) override;
    HRESULT get_TextureSpaceShader(IDispatch **result) override;
    HRESULT put_TextureSpaceShader(IDispatch *value) override;
    HRESULT get_DisplacementShader(IDispatch **result) override;
    HRESULT put_DisplacementShader(IDispatch *value) override;
    HRESULT get_ReflectanceShader(IDispatch **result) override;
    HRESULT put_ReflectanceShader(IDispatch *value) override;

private:
    enum Slot
    {
        eCOLOR,
        eTRANSPARENCY,
        eTEXTURE_SPACE,
        eDISPLACEMENT,
        eREFLECTANCE,
        eSLOTS
    };
    template <class Kind>
    HRESULT GetSlot(Slot slot, unsigned shaderClass, IDispatch **result);
    template <class Kind>
    HRESULT PutSlot(unsigned shaderClass, IDispatch *value);

    LcAuPtr<IDispatch> m_slots[eSLOTS];
};
