/*
 * Keeps a mapping and its shader together and streams them, writing the shader only for mappings
 * that use one, so the reader must decide from the mapping whether shader data follows.
 */
#include "vistrel/LcOaVistrelTextureSpace.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"

void LcOaVistrelTextureSpace::SetValue(Mapping mapping)
{
    m_mapping = mapping;
    m_shader.Clear();
}

void LcOaVistrelTextureSpace::SetValue(Mapping mapping, const LcOaShader &shader)
{
    m_mapping = mapping;
    m_shader = shader;
}

void LcOaVistrelTextureSpace::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteEnum((unsigned)m_mapping);
    if (UsesShader(m_mapping))
        m_shader.WriteContents(stream);
}

void LcOaVistrelTextureSpace::ReadContents(LcUReadStream *stream)
{
    unsigned mapping = stream->ReadEnum();
    if (stream->IsError())
        return;
    // Nothing has been assigned yet, so a rejected value leaves the old mapping in place too.
    if (mapping > eMAPPING_5) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    m_mapping = (Mapping)mapping;
    if (UsesShader((int)mapping))
        m_shader.ReadContents(stream);
    else
        m_shader.Clear();
}
