// tkOwVistrelElement: the materials module's review element for scripts,
// the first item of the state's plug-ins when the module is loaded. It hands
// out the user materials and the material mappings, reads and sets the
// texture-space mapping of geometry and the background, and makes new,
// free-standing materials and shaders that a script fills in and hands
// back.
//
// The object holds the element it was made for (its tkID) but reaches the
// element through the state's lock at every call, since the element's edits
// may replace it. A state reset renews the writable lock it holds: it then
// answers 513, while the materials and shaders it made (permanent lock)
// stay usable.
#pragma once

#include "ItkOwVistrelElement.h"
#include "dispatch/LcAuUnknown.h"
#include "wrapper/tkWrapper.h"

class LcOaExGeometry;
class LcOaNode;
class LcOpState;
class LcOwVistrelElement;

class tkOwVistrelElement : public tkWrapper<tkOwVistrelElement, ItkOwVistrelElement, LcOwVistrelElement>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOwVistrelElement";
    static constexpr const char *kKernelType = "LcOwVistrelElement";
    static constexpr bool kCopyable = false;
    // The element belongs to the state.
    static constexpr bool kNeverOwns = true;
    static void DeleteOwned(LcOwVistrelElement *) {}
    static const LcAuMemberTable &Table() { return kItkOwVistrelElementTable; }

    tkOwVistrelElement() : tkWrapper(Table()) {}

    // The object over `state`'s element (made when the state has none) under
    // the writable lock of `lock`; null when the module is not loaded or the
    // element cannot be made.
    static LcAuPtr<IDispatch> Make(LcOpState *state, const LcOcomLockRef &lock);

    // The kit shader kinds of CreateShader.
    enum ShaderClass
    {
        eShaderClass_COLOR,
        eShaderClass_REFLECTANCE,
        eShaderClass_TRANSPARENCY,
        eShaderClass_DISPLACEMENT,
        eShaderClass_TEXTURE_SPACE_2D,
        eShaderClass_TEXTURE_SPACE_3D,
        eShaderClass_BACKGROUND
    };
    static constexpr int eTextureSpaceMapping_EXPLICIT = 5;

    HRESULT UserMaterials(IDispatch **result) override;
    HRESULT MaterialMappings(IDispatch **result) override;
    HRESULT get_TextureSpaceMapping(IDispatch *path, VARIANT shader, std::int32_t *result) override;
    HRESULT put_TextureSpaceMapping(IDispatch *path, VARIANT shader, std::int32_t mapping) override;
    HRESULT ResetTextureSpaceMappings() override;
    HRESULT put_ScalingFactor(double value) override;
    HRESULT get_ScalingFactor(double *result) override;
    // Nothing (a null object, or the argument left out) stands for no
    // background.
    HRESULT SetBackgroundShader(VARIANT shader) override;
    HRESULT GetBackgroundShader(IDispatch **result) override;
    HRESULT CreateShader(std::int32_t shader_class, BSTR type_name, VARIANT *result) override;
    HRESULT CreateMaterial(VARIANT *result) override;
    HRESULT SupportsTextureCoords(IDispatch *p_Ipath, VARIANT_BOOL *result) override;
    HRESULT FindUserMaterial(IDispatch *path, IDispatch **result) override;

private:
    // The state's element now; 513 when the object holds none, 500 when the
    // state has none and it cannot be made.
    LcOwVistrelElement *Current() const;
    // The geometry node at the tail of a script's path (505 otherwise).
    const LcOaNode *GeometryNode(IDispatch *path) const;
    // Raises 506 after a writable access check.
    HRESULT NotImplementedWrite();
};
