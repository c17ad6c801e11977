// A texture space of the module and its record.
#include "texture/LcOwTextureSpace.h"

#include "lisesman.h"

#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"

#include <new>

namespace
{

// The kit variable of the shader of a texture-space entity.
constexpr LtNat32 kShaderVariable = 65;
// Shared by operator new and operator delete, so that a block is released with the alignment it
// was allocated with.
constexpr unsigned kAlignment = 8;
constexpr unsigned kLastMapping = LcOaVistrelTextureSpace::eMAPPING_5;

} // namespace

void *LcOwTextureSpace::operator new(size_t size)
{
    void *block = LcUMemory::Alloc((unsigned)size, kAlignment);
    // A throwing operator new may not return null, so a failed allocation becomes bad_alloc.
    if (!block)
        throw std::bad_alloc();
    return block;
}

void LcOwTextureSpace::operator delete(void *block, size_t size)
{
    LcUMemory::Dealloc(block, (unsigned)size, kAlignment);
}

void LcOwTextureSpace::SetValue(Mapping mapping, const LcOwShaderEntity &shader)
{
    m_mapping = mapping;
    m_shader = shader;
}

void LcOwTextureSpace::SetValue(Mapping mapping, _LtEntity *entity)
{
    m_mapping = mapping;
    m_shader.SetEntity(entity);
}

void LcOwTextureSpace::SetValue(const LcOaVistrelTextureSpace &textureSpace)
{
    m_mapping = textureSpace.GetMapping();
    m_shader.EditShader() = textureSpace.GetShader();
}

_LtShader *LcOwTextureSpace::GetTextureSpace()
{
    // Testing for emptiness first avoids asking for an entity when there is nothing to build one
    // from.
    return m_shader.IsEmpty() ? nullptr : GetTextureSpace(GetEntity());
}

_LtShader *LcOwTextureSpace::GetTextureSpace(_LtEntity *entity)
{
    LtData value{};
    // Bit 2 of the kit's status is taken as failure; other bits do not stop the read.
    if (!entity || (LiEntityGetVariable(entity, kShaderVariable, &value) & 2))
        return nullptr;
    return static_cast<_LtShader *>(value.value.ptr);
}

void LcOwTextureSpace::WriteContents(LcUWriteStream *stream, LcOpElementRWContext::Action action)
{
    stream->WriteEnum(m_mapping);
    // ReadContents decides by the same test, which keeps writer and reader in step. A shader held
    // with a fold mapping is therefore not recorded.
    if (RecordsShader(m_mapping))
        m_shader.WriteContents(stream, action, LcOwSerialize::eHINT_SINGLE);
}

void LcOwTextureSpace::ReadContents(LcUReadStream *stream, LcOpElementRWContext::Action action)
{
    const unsigned mapping = stream->ReadEnum();
    // Checked before the value is used, so a failed read leaves the mapping and shader as they
    // were.
    if (stream->IsError())
        return;
    // The value is unsigned, so one upper bound covers the range: 5 passes, 6 fails the stream
    // before any member changes.
    if (mapping > kLastMapping) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    m_mapping = static_cast<Mapping>(mapping);
    if (!RecordsShader(m_mapping)) {
        // Drops a shader left from before the read, since this record brings none.
        m_shader.Clear();
        return;
    }
    m_shader.ReadContents(stream, action, LcOwSerialize::eHINT_SINGLE);
    // A projection's shader that the kit could not read back (its bytes
    // cut or damaged) leaves the shader empty; only a stub may be.
    if (!stream->IsError() && m_shader.IsEmpty() && m_shader.GetType() != LcOwSerialize::eENTITY_STUB)
        stream->SetError(LcUStream::ePARSE_ERROR);
}
