// The road of the export-options fuzz target, shared with the test that
// runs the target's seeds: an option vector as a script gives it, turned
// into the rendered image export's settings and run as a scripted export
// without a dock bar.
//
// Input: a list of options, each
//   byte 0   the value's kind: 0 integer, 1 wide string, 2 real, 3 boolean
//   byte 1   the name: 0 width, 1 height, 2 anti-alias level, 3 format,
//            anything else a name of the following length byte's bytes
//   value    integer: 4 bytes little-endian; wide string: a length byte and
//            that many UTF-16 units (2 bytes each); real: 8 bytes; boolean:
//            1 byte
// A cut option ends the list. The export must answer 3 (no such format) or
// 4 (no dock bar), keep a format of its table and give back exactly the
// four options it was set from.
#pragma once

#include "export/ReZodImageExportPlugin.h"
#include "export/ZurenderExportFormats.h"

#include "name/LcOaNameDict.h"
#include "property/LcOaPropertyVector.h"
#include "string/LcUWideString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// 0 when the input ran through and every rule held; else which rule broke.
inline int ExportOptionsFuzzRun(const uint8_t *data, size_t size)
{
    static const char *const kNames[] = {
        LcOmImageExportSettings::kWidthOption, LcOmImageExportSettings::kHeightOption,
        LcOmImageExportSettings::kAntiAliasOption, LcOmImageExportSettings::kFormatOption};
    LcOaPropertyVector options;
    size_t at = 0;
    auto take = [&](size_t n) -> const uint8_t * {
        if (size - at < n)
            return nullptr;
        const uint8_t *p = data + at;
        at += n;
        return p;
    };
    while (at < size) {
        const uint8_t *head = take(2);
        if (!head)
            break;
        std::string name;
        if (head[1] < 4) {
            name = kNames[head[1]];
        } else {
            const uint8_t *length = take(1);
            const uint8_t *text = length ? take(*length) : nullptr;
            if (!text)
                break;
            name.assign(reinterpret_cast<const char *>(text), *length);
            // Names are C texts.
            name = name.c_str();
            if (name.empty())
                continue;
        }
        // The value is read whole before its name is made: a name that no
        // option holds would be left behind.
        const uint8_t kind = head[0] % 4;
        const uint8_t *value = nullptr;
        std::vector<unsigned short> text;
        if (kind == 1) {
            const uint8_t *length = take(1);
            value = length ? take(size_t{*length} * 2) : nullptr;
            if (value) {
                text.assign(size_t{*length} + 1, 0);
                for (size_t i = 0; i < *length; ++i)
                    text[i] = static_cast<unsigned short>(value[2 * i] | value[2 * i + 1] << 8);
            }
        } else {
            value = take(kind == 0 ? 4 : kind == 2 ? 8 : 1);
        }
        if (!value)
            break;
        LcOaName *key = LcOaNameDict::Find(nullptr, name.c_str(), nullptr);
        if (!key)
            continue;
        switch (kind) {
        case 0:
            options.AddInt32(key, int(uint32_t(value[0]) | uint32_t(value[1]) << 8 |
                                      uint32_t(value[2]) << 16 | uint32_t(value[3]) << 24));
            break;
        case 1:
            options.AddWideString(key, text.data());
            break;
        case 2: {
            double real = 0;
            std::memcpy(&real, value, sizeof real);
            options.AddFloat(key, real);
            break;
        }
        default:
            options.AddBoolean(key, value[0]);
            break;
        }
    }
    ReZodImageExportPlugin plugin;
    plugin.SetNotifier([](int, const std::string &) {});
    LcUWideString file;
    file.SetFromUTF8String("/nonexistent/fuzz.jpg");
    const int status =
        plugin.Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, nullptr, nullptr, &file, &options);
    if (status != LcOpPluginEnum::eEXPORT_FAIL && status != LcOpPluginEnum::eEXPORT_UNIMPLEMENTED)
        return 1;
    if (!ZurenderExportFormats::Get(plugin.GetFormatIndex()))
        return 2;
    LcOaPropertyVector current;
    if (plugin.GetCurrentOptions(&current) != 4 || current.Size() != 4)
        return 3;
    return 0;
}
