// LcOaVistrelTextureSpace: how textures are mapped onto a node; mappings 1
// to 3 carry a shader, the others none.
#pragma once

#include "vistrel/LcOaShader.h"

class LcOaVistrelTextureSpace
{
public:
    enum Mapping
    {
        eMAPPING_0 = 0,
        eMAPPING_1 = 1,
        eMAPPING_2 = 2,
        eMAPPING_3 = 3,
        eMAPPING_4 = 4,
        eMAPPING_5 = 5
    };

    Mapping GetMapping() const { return m_mapping; }
    void SetMapping(Mapping mapping) { m_mapping = mapping; }
    const LcOaShader &GetShader() const { return m_shader; }
    LcOaShader &EditShader() { return m_shader; }
    // Sets the mapping and clears the shader.
    void SetValue(Mapping mapping);
    void SetValue(Mapping mapping, const LcOaShader &shader);

    static int UsesShader(int mapping) { return mapping >= 1 && mapping <= 3; }

    // A mapping outside 0 to 5 read sets the parse error and keeps the
    // shader.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

private:
    Mapping m_mapping = eMAPPING_0;
    LcOaShader m_shader;
};
