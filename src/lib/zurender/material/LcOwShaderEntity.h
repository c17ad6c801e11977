#pragma once
// LcOwShaderEntity: one shader of the module (a texture space, a background,
// a material's slot) held as a kit shader entity, or, until it is first
// needed, as the scene model's description of the shader that a model file
// brought.
//
// After GetEntity or SetEntity only the kit entity is present; a fresh
// object read from an older record may hold only the description. The kit
// entity is owned.

#include "element/LcOwKitHold.h"
#include "element/LcOpElementRWContext.h"
#include "material/LcOwFileResolver.h"
#include "serial/LcOwSerialize.h"
#include "vistrel/LcOaShader.h"

class LcUReadStream;
class LcUWriteStream;
struct _LtEntity;

class LcOwShaderEntity
{
public:
    LcOwShaderEntity() = default;
    LcOwShaderEntity(const LcOwShaderEntity &other);
    LcOwShaderEntity &operator=(const LcOwShaderEntity &other);
    ~LcOwShaderEntity();

    static void *operator new(size_t size);
    static void operator delete(void *block, size_t size);

    // Destroys the kit entity and empties the description; the type stays.
    void Clear();
    // Keeps a copy of entity (null stays null) in place of what was held.
    void SetEntity(_LtEntity *entity);
    // The kit entity, built from the description for shaderClass when there
    // is only a description (the class's default shader when the kit cannot
    // make the described one); null with neither.
    _LtEntity *GetEntity(unsigned shaderClass);

    LcOwSerialize::EntityType GetType() const { return m_type; }
    void SetType(LcOwSerialize::EntityType type) { m_type = type; }
    const LcOaShader &GetShader() const { return m_description; }
    LcOaShader &EditShader() { return m_description; }
    int IsEntityRep() const { return m_entity != nullptr; }
    int IsEmpty() const { return !m_entity && !*m_description.GetName(); }

    // What kind of file the shader of that class names (a light's entity is
    // built to ask its shader).
    LcOwFileResolver::FileType GetFileType(unsigned shaderClass);
    // Re-points the shader's file name through the installed resolver.
    void ResolveFilenames(unsigned shaderClass);
    // Sets the "file name" argument of entity's shader to where the resolver
    // says the file now is, unless reference names the same file; 1 when the
    // entity changed.
    static int ResolveShaderFilenames(LcOwFileResolver::FileType type, _LtEntity *entity,
                                      _LtEntity *reference);

    // The record: the entity type (from version 67), then the kit entity or
    // the description. The hint is not used: each shader opens its own kit
    // stream.
    void WriteContents(LcUWriteStream *stream, LcOpElementRWContext::Action action, LcOwSerialize::Hint hint);
    void ReadContents(LcUReadStream *stream, LcOpElementRWContext::Action action, LcOwSerialize::Hint hint);

    // The record's leading entity type. Write: whether the record goes on
    // (0 after a stub). Read: the type the record carries.
    static int WriteEntityType(LcUWriteStream *stream, LcOpElementRWContext::Action action,
                               LcOwSerialize::EntityType type);
    static LcOwSerialize::EntityType ReadEntityType(LcUReadStream *stream,
                                                    LcOpElementRWContext::Action action);

private:
    LcOwSerialize::EntityType m_type = LcOwSerialize::eENTITY_USER;
    _LtEntity *m_entity = nullptr;
    // Keeps the kit running until the entity above has been destroyed.
    LcOwKitHold m_kit_hold;
    LcOaShader m_description;
};
