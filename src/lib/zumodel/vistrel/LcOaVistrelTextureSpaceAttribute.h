// LcOaVistrelTextureSpaceAttribute: a node's texture space for the shader
// based renderer; passive, and itself the stored class. Its one property is
// the mapping.
#pragma once

#include "attribute/LcOaPassiveAttribute.h"
#include "vistrel/LcOaVistrelTextureSpace.h"

class LcOaName;

class LcOaVistrelTextureSpaceAttribute : public LcOaPassiveAttribute
{
public:
    // Names the attribute's class by name, taking a reference on it.
    void SetClassUserName(LcOaName *name) { SetClassNameEx(name); }
    LcOaVistrelTextureSpaceAttribute() = default;
    ~LcOaVistrelTextureSpaceAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    // Appends the mapping as a name property (the vector is not emptied).
    void GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps which) const override;

    const LcOaVistrelTextureSpace &GetTextureSpace() const { return m_texture_space; }
    LcOaVistrelTextureSpace &GetTextureSpace() { return m_texture_space; }
    void SetTextureSpace(const LcOaVistrelTextureSpace &space) { m_texture_space = space; }

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    static void *Create(LcUReadStream *stream, int classId);

private:
    LcOaVistrelTextureSpace m_texture_space;
};
