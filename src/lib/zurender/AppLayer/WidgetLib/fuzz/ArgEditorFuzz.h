#pragma once
// The input of the argument-editor fuzz target, as documents and archives
// hand shaders to the editors: byte 0 the shader (or a material over it),
// byte 1 the editor (argument editor, material editor, texture-space
// editor) and its argument mode, byte 2 the level; then records of a
// selector byte (which argument of the shader's list), a kind byte and the
// kind's payload:
//   0 a real as raw bytes (NaN and infinite values included),
//   1 a list of enumerated values: a 16-bit count, then entry numbers
//     (numbers outside the index, counts up to 65,535),
//   2 a string: a 16-bit length doubled (to 131,070) of one repeated byte,
//   3 a chain of sub-shaders: a depth byte (to 50) of colour decals each
//     holding the next, the last holding the first (self-reference),
//   4 a vector as three raw reals,
//   5 a value of a type code from the input with raw payload bytes.
// Missing bytes read as 0. Whatever the kit keeps, building, refreshing
// and destroying the editors must neither crash nor hang. The kit, the
// framework and the library must be started. The kit's shading header
// comes before Qt's, whose keywords it uses as names: include this header
// first.
#include "lishader.h"
#include "lisystem.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LcPrompter.h"
#include "Api/LfShaderArg.h"
#include "CWidgets/LcCWnd.h"
#include "Widgets/LcShaderArgEditor.h"
#include "Widgets/LcShaderArgMaterialEditor.h"
#include "Widgets/LcTexSpShdrArgEditor.h"
#include "sn_api.h"

#include <QApplication>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wlefuzz
{
struct Input
{
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    bool More() const { return at < size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    unsigned Word() { return static_cast<unsigned>(Byte()) | static_cast<unsigned>(Byte()) << 8; }
    double Real()
    {
        std::uint8_t bytes[8] = {};
        for (std::uint8_t &b : bytes)
            b = Byte();
        double v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
};

// Granite, wood, the spot light, the wrapped image, the sun, the
// reflectance and colour decals, the st layout, the two planes, plastic.
inline constexpr unsigned kShaders[] = {3081, 25, 93, 1630, 989, 3287, 3301, 1209, 409, 41};
inline constexpr unsigned kColourDecal = 3301, kDecalBase = 3305;

class QuietHost : public LcCallBackHandler
{
public:
    int SessionNotifyHandler(_LtEntity *, unsigned, unsigned, void *, LtData *, char *) override { return 0; }
};
class QuietPrompter : public LcPrompter
{
public:
    int Message(QWidget *, const char *) override { return 0; }
    int RunModal(QDialog *) override { return 0; }
    bool ChooseFile(QWidget *, const std::string &, std::string &) override { return false; }
};

inline std::vector<uint16_t> Arguments(_LtEntity *shader)
{
    LtData list{};
    std::vector<uint16_t> out;
    if (!(LfShaderArgGet(shader, 0, 0x170027, list) & 2) && list.type == 38 && list.value.arr.elements) {
        const auto *n = static_cast<const uint16_t *>(list.value.arr.elements);
        out.assign(n, n + list.value.arr.count);
    }
    return out;
}

// Applies one record to the shader; made entities are kept in made.
inline void Record(Input &in, _LtEntity *shader, const std::vector<uint16_t> &arguments,
                   std::vector<_LtEntity *> &made)
{
    const unsigned short argument = arguments.empty() ? in.Byte() : arguments[in.Byte() % arguments.size()];
    const std::uint8_t kind = in.Byte() % 6;
    LtData value{};
    std::vector<uint16_t> entries;
    std::string text;
    switch (kind) {
    case 0:
        value.type = 3;
        value.value.d = in.Real();
        break;
    case 1: {
        const unsigned count = in.Word();
        entries.resize(count);
        for (uint16_t &e : entries)
            e = static_cast<uint16_t>(in.Word());
        value.type = 38;
        value.value.arr.count = count;
        value.value.arr.elements = entries.empty() ? nullptr : entries.data();
        break;
    }
    case 2:
        text.assign(static_cast<std::size_t>(in.Word()) * 2, static_cast<char>(in.Byte() | 1));
        value.type = 10;
        value.value.str = text.c_str();
        break;
    case 3: {
        const unsigned depth = in.Byte() % 51;
        _LtEntity *first = nullptr, *previous = nullptr;
        for (unsigned i = 0; i < depth; ++i) {
            _LtEntity *e = LiEntityCreateShader("nested", LiShaderCreateByIndex(0, kColourDecal));
            if (!e)
                break;
            made.push_back(e);
            if (previous) {
                LtData link{};
                link.type = 52;
                link.value.ptr = e;
                LfShaderArgSet(previous, kDecalBase, link);
            } else {
                first = e;
            }
            previous = e;
        }
        if (previous && first) {
            LtData loop{};
            loop.type = 52;
            loop.value.ptr = first;
            LfShaderArgSet(previous, kDecalBase, loop);
        }
        value.type = 52;
        value.value.ptr = first ? first : shader;
        break;
    }
    case 4:
        value.type = 8 + in.Byte() % 2;
        for (int i = 0; i < 3; ++i)
            value.value.v[i] = in.Real();
        break;
    default:
        value.type = in.Byte();
        for (int i = 0; i < 8; ++i)
            reinterpret_cast<std::uint8_t *>(&value.value)[i] = in.Byte();
        // Pointers and strings from the input are never handed over.
        if (value.type == 10 || value.type == 11 || value.type == 38 || value.type == 52 || value.type == 39)
            value.type = 1;
        break;
    }
    LfShaderArgSet(shader, argument, value);
}
} // namespace wlefuzz

// 0: the editors were built, refreshed and destroyed.
inline int WlFuzzArgEditors(const std::uint8_t *data, std::size_t size)
{
    using namespace wlefuzz;
    Input in{data, size};
    const unsigned index = kShaders[in.Byte() % (sizeof kShaders / sizeof kShaders[0])];
    const std::uint8_t editorByte = in.Byte();
    const unsigned level = in.Byte() % 5;
    _LtEntity *shader = LiEntityCreateShader("fuzz", LiShaderCreateByIndex(0, index));
    if (!shader)
        return 0;
    // The host and the prompter answer before any record is written: a
    // file name the kit cannot find asks the host for another.
    QuietHost host;
    LcCallBackHandler *previousHost = LfApp()->SetCallBackHandler(&host);
    QuietPrompter prompter;
    LcPrompter *previousPrompter = LcPrompter::Set(&prompter);
    std::vector<_LtEntity *> made;
    const std::vector<uint16_t> arguments = Arguments(shader);
    for (int records = 0; in.More() && records < 64; ++records)
        Record(in, shader, arguments, made);
    _LtEntity *material = nullptr;
    _LtEntity *space = nullptr;
    {
        LcCWnd parent;
        parent.resize(400, 600);
        const unsigned which = editorByte % 3;
        if (which == 0) {
            LcShaderArgEditor editor(&parent);
            editor.resize(400, 600);
            editor.LFM_ModifyControl(LcShaderArgEditor::kModeControl,
                                     reinterpret_cast<void *>(uintptr_t{editorByte / 3u % 3u}), 0);
            editor.LFM_ModifyControl(LcShaderArgEditor::kRawLevelControl,
                                     reinterpret_cast<void *>(uintptr_t{level}), 0);
            editor.LFM_SetEntity(shader, 1);
            editor.LFM_EntityChanged(shader, 0x20);
            editor.LFM_GenUserMsg(LcShaderArgEditor::kArgumentChanged, nullptr, nullptr, nullptr);
            editor.Rebuild();
        } else if (which == 1) {
            LtMaterial m = LiMaterialCreate();
            if (m) {
                LtData prepared{};
                if (!(LiEntityGetVariable(shader, 0x400001, &prepared) & 2) && prepared.value.ptr)
                    LiMaterialSetShader(m, static_cast<LtShader>(prepared.value.ptr));
                material = LiEntityCreateMaterial("fuzz", m);
                LiMaterialDestroy(m);
            }
            LcShaderArgMaterialEditor editor(&parent);
            editor.resize(400, 600);
            if (editorByte & 0x40)
                editor.LFM_ModifyStyle(0, LcShaderArgMaterialEditor::kBasicBit);
            editor.LFM_SetEntity(material, 1);
            editor.LFM_SetEntity(shader, 1);
            editor.LFM_EntityChanged(material, 0x20);
            editor.LFM_GenUserMsg(LcShaderArgEditor::kArgumentChanged, nullptr, nullptr, nullptr);
            editor.Rebuild();
        } else {
            space = LiEntityCreateTextureSpace("fuzz", LiShaderCreate(0x50005, "st layout"));
            LcTexSpShdrArgEditor editor(&parent);
            editor.resize(400, 600);
            editor.LFM_SetEntity(shader, 1);
            editor.LFM_SetEntity(space, 1);
            if (space) {
                const std::vector<uint16_t> own = Arguments(space);
                for (int records = 0; in.More() && records < 8; ++records)
                    Record(in, space, own, made);
                editor.LFM_EntityChanged(space, 0x20);
            }
            editor.Rebuild();
        }
    }
    LfApp()->SetCallBackHandler(previousHost);
    LcPrompter::Set(previousPrompter);
    if (material)
        LiEntityDestroy(material);
    if (space)
        LiEntityDestroy(space);
    LiEntityDestroy(shader);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        LiEntityDestroy(*it);
    QCoreApplication::sendPostedEvents();
    return 0;
}
