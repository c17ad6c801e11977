// The value protocol of the texture-space dictionary.
#include "texture/LcOwTextureSpaceProtocol.h"

#include "texture/LcOwTextureSpace.h"

// Lets the path dictionary handle its untyped values as heap LcOwTextureSpace objects: LoadObject
// and CopyObject make them, FreeObject deletes them, and records are written and read with the
// m_action set beforehand.
void LcOwTextureSpaceProtocol::FreeObject(void *value) const
{
    delete static_cast<LcOwTextureSpace *>(value);
}

void LcOwTextureSpaceProtocol::SaveObject(LcUWriteStream *stream, const void *value) const
{
    // The shader entity's record is not const; writing changes nothing.
    const_cast<LcOwTextureSpace *>(static_cast<const LcOwTextureSpace *>(value))
        ->WriteContents(stream, m_action);
}

void *LcOwTextureSpaceProtocol::LoadObject(LcUReadStream *stream) const
{
    auto *textureSpace = new LcOwTextureSpace;
    textureSpace->ReadContents(stream, m_action);
    return textureSpace;
}

int LcOwTextureSpaceProtocol::ShouldWriteObject(const LcUWriteStream *, const void *value) const
{
    // Texture spaces marked eENTITY_SCENE by PostWriteSceneOk answer 0 here, so they stay out of a
    // partial write.
    return static_cast<const LcOwTextureSpace *>(value)->GetType() == LcOwSerialize::eENTITY_USER;
}

void *LcOwTextureSpaceProtocol::CopyObject(const void *value) const
{
    return value ? new LcOwTextureSpace(*static_cast<const LcOwTextureSpace *>(value)) : nullptr;
}
