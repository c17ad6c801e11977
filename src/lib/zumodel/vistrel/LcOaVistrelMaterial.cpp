/*
 * Copies, compares and streams five owned shader slots. Assignment and reading both store through
 * SetShader, which deletes the former occupant, so ownership changes in one place.
 */
#include "vistrel/LcOaVistrelMaterial.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"

LcOaVistrelMaterial &LcOaVistrelMaterial::operator=(const LcOaVistrelMaterial &other)
{
    if (this == &other)
        return *this;
    // Each shader is cloned, so two materials never share one and each destructor deletes its own.
    for (int i = 0; i < eNUM_SHADER_CLASSES; ++i)
        SetShader((ShaderClass)i, other.m_shaders[i] ? new LcOaShader(*other.m_shaders[i]) : nullptr);
    return *this;
}

LcOaVistrelMaterial::~LcOaVistrelMaterial()
{
    for (LcOaShader *shader : m_shaders)
        delete shader;
}

void LcOaVistrelMaterial::SetShader(ShaderClass slot, LcOaShader *shader)
{
    // Without this test, setting the pointer already held would delete it and leave the slot
    // dangling.
    if (m_shaders[slot] == shader)
        return;
    delete m_shaders[slot];
    m_shaders[slot] = shader;
}

bool LcOaVistrelMaterial::operator==(const LcOaVistrelMaterial &other) const
{
    for (int i = 0; i < eNUM_SHADER_CLASSES; ++i) {
        const LcOaShader *a = m_shaders[i];
        const LcOaShader *b = other.m_shaders[i];
        if ((a == nullptr) != (b == nullptr) || (a && *a != *b))
            return false;
    }
    return true;
}

void LcOaVistrelMaterial::WriteContents(LcUWriteStream *stream) const
{
    for (const LcOaShader *shader : m_shaders) {
        // The flag marks an empty slot; the slot number is not written, so order alone identifies
        // the shader class.
        stream->WriteBoolean(shader != nullptr);
        if (shader)
            shader->WriteContents(stream);
    }
}

void LcOaVistrelMaterial::ReadContents(LcUReadStream *stream)
{
    for (int i = 0; i < eNUM_SHADER_CLASSES && !stream->IsError(); ++i) {
        // Emptied before the flag is read: on a stream error this slot stays empty and later ones
        // keep their shaders.
        SetShader((ShaderClass)i, nullptr);
        if (!stream->ReadBoolean() || stream->IsError())
            continue;
        LcOaShader *shader = new LcOaShader;
        shader->ReadContents(stream);
        SetShader((ShaderClass)i, shader);
    }
}
