// The attribute wrappers whose values are objects of their own: a property
// set (tkOaPropertyAttribute, whose properties come as a collection), a
// transform (tkOaTransform, read as a copy) and a simple material
// (tkOaMaterial, whose colours come as live vectors).
#pragma once

#include "ItkOaMaterial.h"
#include "ItkOaPropertyAttribute.h"
#include "ItkOaTransform.h"
#include "attribute/tkOaValueAttributes.h"

class LcOaPropertyAttribute;
class LcOaTransform;
class LcOaExMaterial;
class LcLVec3f;

// An attribute is leaving its node: every live view into its values (the
// colour vectors of a material) is detached and answers 513 from now on.
void tkDetachAttributeViews(LcOaAttribute *attribute);

class tkOaPropertyAttribute
    : public tkOaAttributeKind<tkOaPropertyAttribute, ItkOaPropertyAttribute, LcOaPropertyAttribute, true>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaPropertyAttribute";
    static const LcAuMemberTable &Table() { return kItkOaPropertyAttributeTable; }
    static bool AnswersBase(REFIID iid)
    {
        return iid == IID_ItkOaNameAttribute || iid == IID_ItkOaAttribute || iid == IID_ItkOaSceneBase;
    }

    // A new collection over the attribute's properties under this wrapper's
    // lock; it holds a count on the attribute, so the properties it shows
    // live as long as it does.
    HRESULT Properties(IDispatch **result) override;
};

class tkOaTransform : public tkOaAttributeKind<tkOaTransform, ItkOaTransform, LcOaTransform, false>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaTransform";
    static const LcAuMemberTable &Table() { return kItkOaTransformTable; }

    // A new standalone transform value (owned, permanent lock) holding what
    // the attribute stands for now.
    HRESULT GetTransform(IDispatch **result) override;
    HRESULT get_IsReverses(VARIANT_BOOL *result) override;
};

// The colour getters hand out live vectors over the material's own colours,
// kept per colour so that two gets answer one object while the material
// stays where it is. Like every view of a kernel value, a colour vector
// shares this wrapper's lock, so a reset of the review state invalidates it
// together with the wrapper.
class tkOaMaterial : public tkOaAttributeKind<tkOaMaterial, ItkOaMaterial, LcOaExMaterial, true>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaMaterial";
    static const LcAuMemberTable &Table() { return kItkOaMaterialTable; }

    ~tkOaMaterial() override;

    HRESULT get_AmbientColor(IDispatch **result) override { return GetColour(eAMBIENT, result); }
    HRESULT put_AmbientColor(IDispatch *value) override { return PutColour(eAMBIENT, value); }
    HRESULT get_DiffuseColor(IDispatch **result) override { return GetColour(eDIFFUSE, result); }
    HRESULT put_DiffuseColor(IDispatch *value) override { return PutColour(eDIFFUSE, value); }
    HRESULT get_SpecularColor(IDispatch **result) override { return GetColour(eSPECULAR, result); }
    HRESULT put_SpecularColor(IDispatch *value) override { return PutColour(eSPECULAR, value); }
    HRESULT get_EmissiveColor(IDispatch **result) override { return GetColour(eEMISSIVE, result); }
    HRESULT put_EmissiveColor(IDispatch *value) override { return PutColour(eEMISSIVE, value); }
    HRESULT get_Shininess(double *result) override;
    HRESULT put_Shininess(double value) override;
    HRESULT get_transparency(double *result) override;
    HRESULT put_transparency(double value) override;

private:
    enum Colour
    {
        eAMBIENT,
        eDIFFUSE,
        eSPECULAR,
        eEMISSIVE,
        eCOLOURS
    };
    // The colour inside `material`.
    static LcLVec3f *ColourOf(LcOaExMaterial *material, Colour which);
    // The resolved attribute when it is a material, else 506.
    LcOaExMaterial *MaterialOrRefuse() const;

    HRESULT GetColour(Colour which, IDispatch **result);
    HRESULT PutColour(Colour which, IDispatch *value);

    IDispatch *m_colours[eCOLOURS] = {};
};
