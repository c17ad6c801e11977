// LcOaVistrelMaterialAttribute: a node's rendering material for the shader
// based renderer; passive, and itself the stored class.
#pragma once

#include "attribute/LcOaPassiveAttribute.h"
#include "vistrel/LcOaVistrelMaterial.h"

class LcOaName;

class LcOaVistrelMaterialAttribute : public LcOaPassiveAttribute
{
public:
    // Names the attribute's class by name, taking a reference on it.
    void SetClassUserName(LcOaName *name) { SetClassNameEx(name); }
    LcOaVistrelMaterialAttribute() = default;
    ~LcOaVistrelMaterialAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;

    const LcOaVistrelMaterial &GetMaterial() const { return m_material; }
    LcOaVistrelMaterial &GetMaterial() { return m_material; }
    void SetMaterial(const LcOaVistrelMaterial &material) { m_material = material; }

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

private:
    LcOaVistrelMaterial m_material;
};
