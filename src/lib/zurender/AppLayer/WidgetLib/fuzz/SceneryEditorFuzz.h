#pragma once
// The input of the scenery-editor fuzz target, as archives and documents
// hand sceneries to the editors: byte 0 the kind written into a new
// scenery (0 to 255; the kit refuses what it does not know), byte 1 which
// editors are built (bit 0 the scenery editor, 1 the kind options, 2 the
// simple editor, 3 the scene switches; none set: all), a 16-bit count of
// parts added (held to 10,000), the scale, rotation and placement vector
// as raw reals (NaN, negative and 1e300 included), the 32-bit scenery
// flags, then up to 64 actions of an operation byte and its payload:
//   0 a real typed into one of the simple editor's edits (byte: which),
//   1 a signed byte of pixels dragged on the simple editor's size thumb,
//   2 the same on its vector thumb,
//   3 a kind combo entry chosen (byte) in the editor and the options,
//   4 a real reported by a scale row (byte: which row),
//   5 a real reported by the rotate row,
//   6 the parts switch clicked,
//   7 a scene switch clicked (byte: which).
// Missing bytes read as 0. Whatever the kit keeps, building, driving and
// destroying the editors must neither crash nor hang. The kit, the
// framework and the library must be started.
#include "lisystem.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "SubWidgets/LcComboBox.h"
#include "SubWidgets/LcSceneryRotate.h"
#include "SubWidgets/LcSceneryScale.h"
#include "SubWidgets/LcThumbEdit.h"
#include "Widgets/LcSceneryEditor.h"
#include "Widgets/LcSceneryEditorOptions.h"
#include "Widgets/LcSceneryEditorSimple.h"
#include "Widgets/LcSceneryOptions.h"
#include "Widgets/LcSceneryParts.h"
#include "Widgets/LcSceneryRotation.h"
#include "Widgets/LcSceneryScaling.h"
#include "Widgets/LcWidgetSceneryEditor.h"
#include "Widgets/LcWidgetSceneryEditorOptions.h"
#include "Widgets/LcWidgetSceneryEditorSimple.h"
#include "Widgets/LcWidgetSceneryOptions.h"
#include "Widgets/LcWidgetSceneryParts.h"
#include "Widgets/LcWidgetSceneryRotation.h"
#include "Widgets/LcWidgetSceneryScaling.h"
#include "Widgets/LfSceneryValues.h"
#include "sn_api.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace wlsfuzz
{
struct Input
{
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    bool More() const { return at < size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    unsigned Word() { return static_cast<unsigned>(Byte()) | static_cast<unsigned>(Byte()) << 8; }
    LtNat32 Word32() { return Word() | static_cast<LtNat32>(Word()) << 16; }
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

inline constexpr unsigned kMostParts = 10000;

class QuietHost : public LcCallBackHandler
{
public:
    int SessionNotifyHandler(_LtEntity *, unsigned, unsigned, void *, LtData *, char *) override { return 0; }
};

// A marker primitive of the kit per part.
inline void AddParts(_LtEntity *scenery, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        auto *number = reinterpret_cast<LtPrimitiveCell *>(static_cast<uintptr_t>(2 + i % 7));
        _LtEntity *part = LiEntityCreatePrimitive(i % 5 ? "part" : nullptr, 1, number);
        if (!part)
            return;
        if (LiEntitySetEntity(scenery, part, nullptr, 0x30000) & 2) {
            LiEntityDestroy(part);
            return;
        }
    }
}

template <typename Widget, typename Window>
Window *Make(std::vector<std::unique_ptr<LcWidget>> &widgets, QWidget *parent, const char *name)
{
    widgets.push_back(std::make_unique<Widget>());
    if (widgets.back()->Create(parent, name, 0) & 2)
        return nullptr;
    return dynamic_cast<Window *>(widgets.back()->GetWindow());
}
} // namespace wlsfuzz

inline int WlFuzzSceneryEditors(const std::uint8_t *data, std::size_t size)
{
    using namespace wlsfuzz;
    using namespace LfScenery;
    Input in{data, size};
    const std::uint8_t kind = in.Byte();
    std::uint8_t which = in.Byte();
    if (!(which & 0xF))
        which = 0xF;
    const unsigned parts = in.Word() % (kMostParts + 1);
    _LtEntity *scenery = LiEntityCreateScenery("fuzz scenery", nullptr);
    _LtEntity *scene = LiEntityCreateScene("fuzz scene");
    if (!scenery || !scene) {
        if (scenery)
            LiEntityDestroy(scenery);
        if (scene)
            LiEntityDestroy(scene);
        return 0;
    }
    QuietHost host;
    LcCallBackHandler *previousHost = LfApp()->SetCallBackHandler(&host);
    WriteWord(scenery, kKind, kind, kEnumType);
    AddParts(scenery, parts);
    const LtNat32 codes[3] = {kScale, kRotation, kVector};
    for (LtNat32 code : codes) {
        const double v[3] = {in.Real(), in.Real(), in.Real()};
        Write3(scenery, code, v);
    }
    WriteWord(scenery, kFlags, in.Word32(), kBitfieldType);
    if (LiEntitySetEntity(scene, scenery, nullptr, 0x30000) & 2) {
        LiEntityDestroy(scenery);
        scenery = nullptr;
    }
    {
        LcCWnd parent;
        parent.resize(400, 600);
        std::vector<std::unique_ptr<LcWidget>> widgets;
        LcSceneryEditor *editor = nullptr;
        LcSceneryEditorOptions *options = nullptr;
        LcSceneryEditorSimple *simple = nullptr;
        LcSceneryOptions *switches = nullptr;
        if (which & 1)
            editor = Make<LcWidgetSceneryEditor, LcSceneryEditor>(widgets, &parent, "editor");
        if (which & 2)
            options = Make<LcWidgetSceneryEditorOptions, LcSceneryEditorOptions>(widgets, &parent, "options");
        if (which & 4)
            simple = Make<LcWidgetSceneryEditorSimple, LcSceneryEditorSimple>(widgets, &parent, "simple");
        if (which & 8)
            switches = Make<LcWidgetSceneryOptions, LcSceneryOptions>(widgets, &parent, "switches");
        for (const auto &w : widgets)
            w->SetActive(1, 0);
        for (const auto &w : widgets)
            w->SetEntity(scene, 1);
        if (editor && scenery)
            editor->LFM_SetEntity(scenery, 1);
        if (options && scenery)
            options->LFM_SetEntity(scenery, 1);
        auto *scaling =
            editor ? dynamic_cast<LcSceneryScaling *>(editor->ScalingWidget()->GetWindow()) : nullptr;
        auto *rotation =
            editor ? dynamic_cast<LcSceneryRotation *>(editor->RotationWidget()->GetWindow()) : nullptr;
        auto *partsWindow =
            editor ? dynamic_cast<LcSceneryParts *>(editor->PartsWidget()->GetWindow()) : nullptr;
        for (int actions = 0; in.More() && actions < 64; ++actions) {
            const std::uint8_t op = in.Byte() % 8;
            switch (op) {
            case 0: {
                const unsigned edits[3] = {LcSceneryEditorSimple::kSizeEdit,
                                           LcSceneryEditorSimple::kVectorEdit,
                                           LcSceneryEditorSimple::kAngleEdit};
                const unsigned edit = edits[in.Byte() % 3];
                const double v = in.Real();
                char text[64];
                std::snprintf(text, sizeof text, "%.17g", v);
                if (QLineEdit *e = simple ? simple->Edit(edit) : nullptr) {
                    e->setText(QString::fromLatin1(text));
                    simple->OnValueKillFocus();
                }
                break;
            }
            case 1:
            case 2: {
                const int dx = static_cast<std::int8_t>(in.Byte());
                if (!simple)
                    break;
                LcThumbEdit *thumb = op == 1 ? simple->SizeThumb() : simple->VectorThumb();
                LtThumbReport down{0, 0, RlDataReal(0.01, 4)}, up{dx, 0, LtData{}};
                simple->LFM_GenUserMsg(LcThumbEdit::kMouseReport,
                                       reinterpret_cast<void *>(uintptr_t{LcThumbEdit::kButtonDown}), thumb,
                                       &down);
                simple->LFM_GenUserMsg(LcThumbEdit::kMouseReport,
                                       reinterpret_cast<void *>(uintptr_t{LcThumbEdit::kButtonUp}), thumb,
                                       &up);
                break;
            }
            case 3: {
                const int entry = in.Byte() % 6 - 1;
                if (editor)
                    editor->OnKindChosen(entry);
                if (options) {
                    options->Combo()->setCurrentIndex(entry);
                    options->OnKindSelected();
                }
                break;
            }
            case 4: {
                const unsigned row = in.Byte() % 3;
                double v = in.Real();
                if (scaling)
                    scaling->LFM_GenUserMsg(LcSceneryScaling::kRowMessage, &v,
                                            scaling->Row(static_cast<int>(row)), nullptr);
                break;
            }
            case 5: {
                double v = in.Real();
                if (rotation)
                    rotation->LFM_GenUserMsg(LcSceneryRotation::kRowMessage, &v, rotation->Row(), nullptr);
                break;
            }
            case 6:
                if (partsWindow)
                    partsWindow->OnSwitchClicked();
                break;
            default: {
                const unsigned box = LcSceneryOptions::kBackground + in.Byte() % 4;
                if (switches)
                    switches->OnClick(box);
                break;
            }
            }
        }
        widgets.clear();
    }
    LfApp()->SetCallBackHandler(previousHost);
    LiEntityDestroy(scene);
    return 0;
}
