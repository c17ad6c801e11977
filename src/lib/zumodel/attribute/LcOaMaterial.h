// LcOaMaterial: the attribute that gives a node its surface colours. It is
// procedural: a subclass describes itself in Execute() by calling the
// colour setters, and the attribute runs that description into a new
// drawing-layer material whenever one is needed.
#pragma once

#include <vector>

#include "attribute/LcOaRenderAttribute.h"

class LcLVec3f;
class LcOaMaterialImpl;
class ZuglMaterial;
class ZuglAppearance;

class LcOaMaterial : public LcOaRenderAttribute
{
public:
    ~LcOaMaterial() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    unsigned GetModifyFlag() const override { return eMODIFY_MATERIAL; }
    static unsigned GetClassModifyFlag() { return eMODIFY_MATERIAL; }
    // An explicit material holding the built values, once per dictionary.
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    // The record becomes the path's material, unless a node above
    // overrides materials for its subtree.
    void ApplyInstanceData(const LcOaGraphAttribData *data, LcOaGraphAccumAttribData *accum) const override;

    // The fourteen values of the built material.
    void GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps which) const override;

    // Runs the description into a new material (count 0).
    ZuglMaterial *BuildMaterial() const;

    // An appearance (count 0) whose material is the last material of the
    // list; null for an empty list.
    static ZuglAppearance *MakeAppearance(const std::vector<LcOaAttribute *> &attributes);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    LcOaMaterial();

    // The description: calls the setters below.
    virtual void Execute() const = 0;

    void AmbientColor(const LcLVec3f &c) const;
    void AmbientColor(double r, double g, double b) const;
    void DiffuseColor(const LcLVec3f &c) const;
    void DiffuseColor(double r, double g, double b) const;
    void SpecularColor(const LcLVec3f &c) const;
    void SpecularColor(double r, double g, double b) const;
    void EmissiveColor(const LcLVec3f &c) const;
    void EmissiveColor(double r, double g, double b) const;
    // Clamped by the drawing-layer material.
    void Shininess(double s) const;
    // Up to 0.1 counts as opaque.
    void Transparency(double t) const;
    void SetImpl(LcOaMaterialImpl *impl) const { m_impl = impl; }

private:
    // Set only while the description runs.
    mutable LcOaMaterialImpl *m_impl = nullptr;
};
