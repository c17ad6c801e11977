// The reading road of the module elements' fuzz target, shared with the
// test that reads the target's seeds.
//
// Input: byte 0 chooses the reader, byte 1 the element action (0 to 6),
// byte 2 the document version the body is read at (0 to 72); the rest is
// an object archive document whose body holds what that reader reads, over
// the tests' small model of three groups whose links the stream's path
// link map numbers:
//   0  the lights element's record (its value, or an undo record's deltas)
//   1  one light delta's record
//   2  the foreground element's record
//   3  the render-style element's record
//   4  the primitive-flags element's record
// The elements' components must be started (they start the kit, whose
// entities the records hold, and the primitive flags' value protocol).
#pragma once

#include "../tests/MaterialTestModel.h"
#include "element/LcOwForegroundElement.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "element/LcOwRenderStyleElement.h"
#include "stream/LcUReadStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

enum ModuleElementsFuzzMode
{
    eFUZZ_LIGHTS = 0,
    eFUZZ_LIGHTS_DELTA = 1,
    eFUZZ_FOREGROUND = 2,
    eFUZZ_RENDER_STYLE = 3,
    eFUZZ_PRIMITIVE_FLAGS = 4,
    eFUZZ_ELEMENT_MODES = 5
};

constexpr int kFuzzLatestVersion = 72, kFuzzActions = 7;

// The input's header for a document: reader, action and version.
inline std::string ModuleElementsFuzzInput(ModuleElementsFuzzMode mode, LcOpElementRWContext::Action action,
                                           int version, const std::string &document)
{
    return std::string{static_cast<char>(mode), static_cast<char>(action), static_cast<char>(version)} +
           document;
}

// Reads the input; 1 when the document opened and the read ended without a
// stream error (what the seeds test expects of its seeds). A lights element
// read whole must write again and read back as many lights: a reader that
// keeps a light it cannot write has lost track of it.
inline int ModuleElementsFuzzRead(const uint8_t *data, size_t size, const MaterialTestModel &model)
{
    if (size < 3)
        return 0;
    const int mode = data[0] % eFUZZ_ELEMENT_MODES;
    const auto action = static_cast<LcOpElementRWContext::Action>(data[1] % kFuzzActions);
    const int version = data[2] % (kFuzzLatestVersion + 1);
    const std::string document(reinterpret_cast<const char *>(data + 3), size - 3);
    LcOwLightsElement lights;
    const int error = model.Read(document, action, [&](LcOpElementReadContext *context) {
        context->GetStream()->SetCurrentReadVersion(version);
        switch (mode) {
        case eFUZZ_LIGHTS:
            lights.ReadContents(context, nullptr);
            break;
        case eFUZZ_LIGHTS_DELTA: {
            LcOwLightsDelta delta;
            delta.ReadContents(context);
            break;
        }
        case eFUZZ_FOREGROUND: {
            LcOwForegroundElement foreground;
            foreground.ReadContents(context, nullptr);
            break;
        }
        case eFUZZ_RENDER_STYLE: {
            LcOwRenderStyleElement style;
            style.ReadContents(context, nullptr);
            break;
        }
        default: {
            LcOwPrimitiveFlagsElement flags;
            flags.ReadContents(context, nullptr);
            break;
        }
        }
    });
    if (error != 0)
        return 0;
    if (mode == eFUZZ_LIGHTS && lights.GetNum() > 0) {
        const std::string again =
            model.Write(kFuzzLatestVersion, LcOpElementRWContext::eACTION_COPY,
                        [&](LcOpElementWriteContext *context) { lights.WriteContents(context, nullptr); });
        LcOwLightsElement back;
        if (again.empty() ||
            model.Read(again, LcOpElementRWContext::eACTION_COPY,
                       [&](LcOpElementReadContext *context) { back.ReadContents(context, nullptr); }) != 0 ||
            back.GetNum() != lights.GetNum())
            std::abort();
    }
    return 1;
}
