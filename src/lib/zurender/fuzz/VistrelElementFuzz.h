// The reading road of the Vistrel element's fuzz target, shared with the
// test that reads the target's seeds and their cuts and with the writer of
// those seeds.
//
// Input: byte 0 chooses the reader, byte 1 the element action (0 to 6) it
// reads with, byte 2 the version of a raw stream (0 to 72); the rest is the
// data:
//   0  an object archive document (of any version) whose body holds the
//      element's record, against a small model whose links the stream's
//      path-link map numbers: groups a, b, c and a box g
//   1  such a document whose body holds one delta record
//   2  the element's value in a raw stream of that version, whose keys no
//      path-link map names
// The kit must be started (materials, shaders and texture spaces hold kit
// entities).
#pragma once

#include "MaterialTestModel.h"
#include "element/LcOwVistrelDelta.h"
#include "element/LcOwVistrelElement.h"
#include "lisesman.h"
#include "material/LcOwMaterial.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "texture/TextureTestScene.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum VistrelFuzzMode
{
    eVISTREL_FUZZ_ELEMENT = 0,
    eVISTREL_FUZZ_DELTA = 1,
    eVISTREL_FUZZ_RAW = 2,
    eVISTREL_FUZZ_MODES = 3
};

constexpr int kVistrelFuzzLatestVersion = 72;

// The model: the material tests' groups a, b, c and a box g of side 2.
struct VistrelFuzzModel
{
    texturetest::SceneClasses classes;
    std::vector<LcLPos3f> corners =
        texturetest::BoxCorners(LcLPos3f(0, 0, 0), LcLVec3f(1, 1, 1), texturetest::Identity());
    LcOaExGeometry *g = new texturetest::MeshNode(&corners);
    MaterialTestModel model{0, g};
};

// The input of mode and action over a document or stream body.
inline std::string VistrelFuzzInput(VistrelFuzzMode mode, int action, int version, const std::string &body)
{
    return std::string{char(mode), char(action), char(version)} + body;
}

// Reads the input; 1 when the data opened and the read ended without a
// stream error (what the seeds test expects of its seeds).
inline int VistrelFuzzRead(const uint8_t *data, size_t size, VistrelFuzzModel *fuzz)
{
    if (size < 3)
        return 0;
    const int mode = data[0] % eVISTREL_FUZZ_MODES;
    const auto action = static_cast<LcOpElementRWContext::Action>(data[1] % 7);
    const int version = data[2] % (kVistrelFuzzLatestVersion + 1);
    std::string body(reinterpret_cast<const char *>(data + 3), size - 3);
    if (mode == eVISTREL_FUZZ_RAW) {
        LcUStreamBuffer buffer;
        buffer.SetBuffer(reinterpret_cast<unsigned char *>(body.data()), (int)body.size(),
                         LcUStreamBuffer::eHINT_COPY);
        LcUReadStream in(&buffer);
        if (!in.Begin(0, 0))
            return 0;
        in.SetCurrentReadVersion(version);
        int error;
        {
            LcOpElementReadContext context(&in, action, nullptr, fuzz->model.m_partition, nullptr);
            LcOwVistrelElement element;
            element.ReadContents(&context, nullptr);
            error = in.GetError();
        }
        in.End(0);
        return error == 0 ? 1 : 0;
    }
    const int error = fuzz->model.Read(body, action, [&](LcOpElementReadContext *context) {
        if (mode == eVISTREL_FUZZ_ELEMENT) {
            LcOwVistrelElement element;
            element.ReadContents(context, nullptr);
        } else {
            LcOwVistrelDelta delta;
            delta.ReadContents(context);
        }
    });
    return error == 0 ? 1 : 0;
}

// Reads what the kit loads or makes once, on first use: a described
// material made a kit entity as a file set's read resolves its file names,
// and a material entity of an undo record, whose thumbnail is made again.
inline void VistrelFuzzWarmUp(VistrelFuzzModel *fuzz)
{
    LcOwVistrelElement element;
    LcOaVistrelMaterial description;
    auto *colour = new LcOaShader;
    colour->SetName("plain");
    colour->AddColorArg("colour", 1, 0, 0);
    description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
    const std::u16string name = u"Brick";
    element.EditMaterialDict()
        .AddTKMaterial(reinterpret_cast<const unsigned short *>(name.c_str()), description)
        ->SetType(LcOwSerialize::eENTITY_USER);
    const auto fileSet = LcOpElementRWContext::eACTION_TKF, undo = LcOpElementRWContext::eACTION_DO;
    const std::string document =
        fuzz->model.Write(kVistrelFuzzLatestVersion, fileSet,
                          [&](LcOpElementWriteContext *c) { element.WriteContents(c, nullptr); });
    LcOwVistrelDelta delta;
    delta.SetKind(LcOwVistrelDelta::eADD_MATERIAL);
    delta.TakeEntity(element.GetMaterial(0)->GetEntity()
                         ? LiEntityCopy(element.GetMaterial(0)->GetEntity(), "Brick")
                         : nullptr);
    const std::string record = fuzz->model.Write(kVistrelFuzzLatestVersion, undo,
                                                 [&](LcOpElementWriteContext *c) { delta.WriteContents(c); });
    for (const std::string &input : {VistrelFuzzInput(eVISTREL_FUZZ_ELEMENT, fileSet, 0, document),
                                     VistrelFuzzInput(eVISTREL_FUZZ_DELTA, undo, 0, record)})
        VistrelFuzzRead(reinterpret_cast<const uint8_t *>(input.data()), input.size(), fuzz);
}
