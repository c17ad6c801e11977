// The reading road of the texture-space fuzz target, shared with the test
// that reads the target's seeds and their truncations.
//
// Input: byte 0 chooses the reader, byte 1 the element action (0 to 6) it
// reads with, the rest is an object archive document (of any version)
// whose body holds what that reader reads, against a small model of three
// boxes and their group whose links the stream's path link map numbers:
//   0  the texture-space dictionary's record
//   1  a path map in tree form, then the dictionary's older form
//   2  one texture space's record
// The kit must be started (records of projections hold kit entities).
#pragma once

#include "../tests/texture/TextureTestScene.h"
#include "pathset/LcOaPathMap.h"
#include "texture/LcOwTextureSpace.h"
#include "texture/LcOwTextureSpaceDict.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum TextureSpaceFuzzMode
{
    eFUZZ_DICTIONARY = 0,
    eFUZZ_OLDER_FORM = 1,
    eFUZZ_TEXTURE_SPACE = 2,
    eFUZZ_MODES = 3
};

// The fuzz model: boxes a, b and c in one group.
struct TextureSpaceFuzzModel
{
    TextureSpaceFuzzModel()
    {
        using namespace texturetest;
        a = scene.Add(BoxCorners(LcLPos3f(0, 0, 0), LcLVec3f(1, 1, 1), Identity()));
        b = scene.Add(BoxCorners(LcLPos3f(5, 0, 0), LcLVec3f(2, 1, 0.5), Identity()));
        c = scene.Add(BoxCorners(LcLPos3f(0, 5, 0), LcLVec3f(1, 2, 3), Identity()));
        updated = scene.Update() == 1;
    }
    texturetest::Scene scene;
    LcOaExGeometry *a, *b, *c;
    bool updated = false;
};

// Reads the input; 1 when the document opened and the read ended without a
// stream error (what the seeds test expects of its seeds).
inline int TextureSpaceFuzzRead(const uint8_t *data, size_t size, TextureSpaceFuzzModel *model)
{
    if (size < 2)
        return 0;
    const int mode = data[0] % eFUZZ_MODES;
    const auto action = static_cast<LcOpElementRWContext::Action>(data[1] % 7);
    const std::string document(reinterpret_cast<const char *>(data + 2), size - 2);
    LcOaPartition *partition = model->scene.m_partition;
    const int error = texturetest::ReadDocument(document, partition, [&](LcUReadStream *in) {
        switch (mode) {
        case eFUZZ_DICTIONARY: {
            LcOwTextureSpaceDict dict;
            dict.ReadContents(in, action);
            break;
        }
        case eFUZZ_OLDER_FORM: {
            LcOaPathMap map;
            map.ReadContentsImplicit(partition, in, 0);
            LcOwTextureSpaceDict dict;
            if (!in->IsError())
                dict.ReadTK3(in, nullptr, &map);
            break;
        }
        default: {
            LcOwTextureSpace textureSpace;
            textureSpace.ReadContents(in, action);
            break;
        }
        }
    });
    return error == 0 ? 1 : 0;
}
