// The light panels' road of the light-records fuzz target, shared with the
// test that runs the target's seeds and hand-made records.
//
// Input: byte 0 chooses what the records go through (0 the light page one
// by one, then each ticked off and on; 1 a light studio dropped on the
// page; 2 the edit-light dialog, live, Apply and Cancel on the first
// light). Bytes 1 and 2 are the studio's light count (little-endian, at
// most 10,000). Then records of 1 + 7 × 8 bytes: the shader (point, spot,
// distant, sky, sun by the byte's value modulo 5), the position, the
// target and the intensity as raw doubles (so NaN, infinities and 1e300
// come as they are), the target put on the position when the shader
// byte's bit 7 is set. A studio repeats the records up to its count.
//
// After the road no light of the review may hold a number that is not
// finite; the road answers -1 when one does, else the number of review
// lights.
#pragma once

#include "element/LcOwLightsElement.h"
#include "kernel/LcOpKernel.h"
#include "Utils/LfEntityHelpers.h"
#include "lisesman.h"
#include "lishader.h"
#include "panels/ZurenderEditLightDialog.h"
#include "panels/ZurenderLightManager.h"
#include "sn_api.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lightfuzz
{
constexpr size_t kRecordSize = 1 + 7 * 8;
constexpr unsigned kMaxStudioLights = 10000;

inline double Raw(const uint8_t *p)
{
    double d;
    std::memcpy(&d, p, sizeof d);
    return d;
}

// A kit light of the record.
inline _LtEntity *LightOf(const uint8_t *r, unsigned serial)
{
    static const char *const kShaders[5] = {"point", "spot", "distant", "sky", "sun"};
    LtShader shader = LiShaderCreate(0x50008, kShaders[(r[0] & 0x7F) % 5]);
    if (!shader)
        return nullptr;
    LtData location{}, target{};
    location.type = target.type = LtTypePoint;
    for (int k = 0; k < 3; ++k) {
        location.value.v[k] = Raw(r + 1 + 8 * k);
        target.value.v[k] = (r[0] & 0x80) ? location.value.v[k] : Raw(r + 25 + 8 * k);
    }
    const LtData intensity = RlDataReal(Raw(r + 49), LtTypeFloat);
    LiShaderSetArg(shader, "location", &location);
    LiShaderSetArg(shader, "to", &target);
    LiShaderSetArg(shader, "intensity", &intensity);
    const std::string name = "Light " + std::to_string(serial);
    return LiEntityCreateLight(name.c_str(), shader);
}

// 1 when every light of the review holds finite numbers only.
inline int ReviewIsFinite(LcOpState *state)
{
    const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(state));
    for (int i = 0; lights && i < lights->GetNum(); ++i)
        if (!ZurenderLightManager::IsFiniteLight(lights->Get(i)))
            return 0;
    return 1;
}

// The page (its manager, whose list shows directory) and the dialog over
// state.
inline int Run(const uint8_t *data, size_t size, LcOpState *state, ZurenderLightManager *manager,
               ZurenderEditLightDialog *dialog)
{
    if (size < 3)
        return 0;
    const int mode = data[0] % 3;
    const unsigned count = std::min<unsigned>(data[1] | (data[2] << 8), kMaxStudioLights);
    std::vector<const uint8_t *> records;
    for (size_t at = 3; at + kRecordSize <= size; at += kRecordSize)
        records.push_back(data + at);
    if (mode == 0) {
        unsigned serial = 0;
        for (const uint8_t *r : records) {
            _LtEntity *light = LightOf(r, serial++);
            if (!light)
                continue;
            manager->OnListEntityAdded(light);
            LiEntityDestroy(light);
        }
        for (_LtEntity *entry : LfEntityChildren(manager->GetList().GetDirectory()))
            for (int twice = 0; twice < 2; ++twice) {
                int changed = 0;
                manager->ToggleLight(entry, &changed);
            }
    } else if (mode == 1) {
        _LtEntity *studio = LiEntityCreateLightStudio("Fuzz Studio");
        if (!studio)
            return 0;
        for (unsigned i = 0; !records.empty() && i < count; ++i)
            if (_LtEntity *light = LightOf(records[i % records.size()], i))
                LiEntitySetEntity(studio, light, nullptr, 0x20008);
        manager->OnAddEntity(manager->GetList().GetDirectory(), studio);
        LiEntityDestroy(studio);
    } else if (!records.empty()) {
        // The first record is the review's light; each record is then a
        // live version of it (as the editor hands its entity on), the last
        // applied, and a Cancel restores what the dialog was targeted on.
        if (_LtEntity *first = LightOf(records.front(), 0)) {
            manager->OnListEntityAdded(first);
            dialog->SetKind(1);
            dialog->SetEntity(first, "Light 0");
            dialog->show();
            LiEntityDestroy(first);
        }
        for (const uint8_t *r : records) {
            if (_LtEntity *typed = LightOf(r, 0)) {
                dialog->ApplyEntity(typed, 0, 0);
                LiEntityDestroy(typed);
            }
        }
        dialog->OnApply();
        dialog->reject();
    }
    if (!ReviewIsFinite(state))
        return -1;
    const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(state));
    return lights ? lights->GetNum() : 0;
}
} // namespace lightfuzz
