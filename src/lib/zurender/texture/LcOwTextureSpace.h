#pragma once
// LcOwTextureSpace: how a material's textures are laid onto one geometry
// node: a mapping kind and, for the projections that need one (plane,
// cylinder, sphere, and fold when given), a kit texture-space shader held as
// a shader entity of class 0x50005. The shader's entity type is the texture
// space's: 0 made in this review, 1 brought by the published model.
//
// The record is the mapping, then the shader entity's record only for the
// mappings that use a shader; box, fold and explicit carry nothing more.

#include "element/LcOpElementRWContext.h"
#include "material/LcOwShaderEntity.h"
#include "serial/LcOwSerialize.h"
#include "vistrel/LcOaVistrelTextureSpace.h"

class LcUReadStream;
class LcUWriteStream;
struct _LtEntity;
struct _LtShader;

class LcOwTextureSpace
{
public:
    using Mapping = LcOaVistrelTextureSpace::Mapping;
    // The kit's shader class of texture spaces.
    static constexpr unsigned kShaderClass = 0x50005;

    // Mapping 0 (box) and no shader.
    LcOwTextureSpace() = default;
    LcOwTextureSpace(const LcOwTextureSpace &other) = default;
    LcOwTextureSpace &operator=(const LcOwTextureSpace &other) = default;
    ~LcOwTextureSpace() = default;

    static void *operator new(size_t size);
    static void operator delete(void *block, size_t size);

    // The mapping and a copy of shader.
    void SetValue(Mapping mapping, const LcOwShaderEntity &shader);
    // The mapping, and the shader keeps a copy of entity (null clears it).
    void SetValue(Mapping mapping, _LtEntity *entity);
    // The mapping and the shader description of the model's texture space;
    // a kit entity already held and the type stay.
    void SetValue(const LcOaVistrelTextureSpace &textureSpace);

    Mapping GetMapping() const { return m_mapping; }
    const LcOwShaderEntity &GetShader() const { return m_shader; }
    LcOwShaderEntity &EditShader() { return m_shader; }
    LcOwSerialize::EntityType GetType() const { return m_shader.GetType(); }
    void SetType(LcOwSerialize::EntityType type) { m_shader.SetType(type); }
    // The shader's kit entity, built from a description when needed; null
    // when the shader is empty.
    _LtEntity *GetEntity() { return m_shader.GetEntity(kShaderClass); }
    // The kit shader of the entity (which keeps it); null without one.
    _LtShader *GetTextureSpace();
    // The kit shader of any texture-space entity; null for null.
    static _LtShader *GetTextureSpace(_LtEntity *entity);

    // Whether a record of this mapping carries a shader: plane, cylinder
    // and sphere.
    static int RecordsShader(int mapping) { return LcOaVistrelTextureSpace::UsesShader(mapping); }

    // A mapping outside 0 to 5, or a projection whose shader cannot be read
    // back, fails the stream with error 16. Not
    // const, as the shader entity's own record is not.
    void WriteContents(LcUWriteStream *stream, LcOpElementRWContext::Action action);
    void ReadContents(LcUReadStream *stream, LcOpElementRWContext::Action action);

private:
    Mapping m_mapping = LcOaVistrelTextureSpace::eMAPPING_0;
    LcOwShaderEntity m_shader;
};
