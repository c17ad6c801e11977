// The material edit dialog beside its peers, each measured in the same run
// and the ratio printed: 200 live slider moves in the dialog with the
// preview on (each change written into the edited material through the
// kit, reported to the dialog and sent to its preview) beside the same 200
// writes through the kit's API alone; and opening the dialog on a material
// beside opening a QDialog with as many Qt controls.
// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "dr_drivr.h"
#include "lidrvwin.h"
#include "lisesman.h"
#include "lishader.h"
#include "sn_api.h"

#include "BenchRatioReporter.h"
#include "BenchWidgetLayer.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LfShaderArg.h"
#include "Utils/LfEntityHelpers.h"
#include "element/LcOwVistrelElement.h"
#include "kernel/LcOpKernel.h"
#include "panels/ZurenderMaterialEditDialog.h"
#include "panels/ZurenderPreviewManager.h"
#include "panels/ZurenderWidgetLayer.h"
#include "panels/ZurenderWidgets.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
constexpr int kMoves = 200;
// The plain colour shader's colour argument and the kit's entity types.
constexpr unsigned kPlainColourArgument = 21;
constexpr LtNat32 kShaderEntityType = 4, kShaderClassVariable = 0x400003, kColourClass = 0x50001;

LcOpKernel *g_kernel = nullptr;
int g_controls = 0;

_LtEntity *RedMaterial(const char *name)
{
    LcOaVistrelMaterial description;
    auto *colour = new LcOaShader;
    colour->SetName("plain");
    colour->AddColorArg("colour", 1, 0, 0);
    description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
    _LtMaterial *material = LcOwUtil::MakeMaterial(description);
    _LtEntity *entity = LiEntityCreateMaterial(name, material);
    if (material)
        LiMaterialDestroy(material);
    return entity;
}

_LtEntity *ColourSlot(_LtEntity *material)
{
    for (_LtEntity *child : LfEntityChildren(material)) {
        LtData cls{};
        if (LiEntityGetType(child, nullptr) == kShaderEntityType &&
            !(LiEntityGetVariable(child, kShaderClassVariable, &cls) & 2) && cls.value.n32 == kColourClass)
            return child;
    }
    return nullptr;
}

LtData Red(double red)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = red;
    return d;
}

void BM_DialogLiveSliderMoves(benchmark::State &state)
{
    ZurenderMaterialEditDialog dialog(g_kernel, nullptr, nullptr);
    dialog.show();
    _LtEntity *document = RedMaterial("Bench");
    dialog.EditMaterial(LcOwUtil::CopyEntity(document, const_cast<char *>("Bench")), "Bench");
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i) {
            _LtEntity *edited = dialog.GetEditedMaterial();
            LfShaderArgSet(ColourSlot(edited), kPlainColourArgument, Red(i / double(kMoves)));
            dialog.OnMaterialChanged(ZurenderMaterialEditDialog::kInteractive);
            dialog.GetPreviewManager()->OnUpdatePreview(ZurenderMaterialEditDialog::kInteractive);
        }
        ZurenderPreviewManager::StopRenderer();
    }
    dialog.HideAndForget();
    LiEntityDestroy(document);
}
BENCHMARK(BM_DialogLiveSliderMoves)->Unit(benchmark::kMillisecond);

void BM_KitWrites(benchmark::State &state)
{
    _LtEntity *material = RedMaterial("Bench");
    _LtEntity *slot = ColourSlot(material);
    for (auto _ : state)
        for (int i = 0; i < kMoves; ++i)
            benchmark::DoNotOptimize(LfShaderArgSet(slot, kPlainColourArgument, Red(i / double(kMoves))));
    LiEntityDestroy(material);
}
BENCHMARK(BM_KitWrites)->Unit(benchmark::kMillisecond);

void BM_OpenDialog(benchmark::State &state)
{
    _LtEntity *document = RedMaterial("Bench");
    for (auto _ : state) {
        ZurenderMaterialEditDialog dialog(g_kernel, nullptr, nullptr);
        dialog.show();
        dialog.EditMaterial(LcOwUtil::CopyEntity(document, const_cast<char *>("Bench")), "Bench");
        g_controls = int(dialog.findChildren<QWidget *>().size());
        dialog.HideAndForget();
    }
    LiEntityDestroy(document);
}
BENCHMARK(BM_OpenDialog)->Unit(benchmark::kMillisecond);

// A dialog of as many plain controls as the material dialog held.
void BM_OpenQDialog(benchmark::State &state)
{
    const int controls = std::max(g_controls, 1);
    for (auto _ : state) {
        QDialog dialog;
        for (int i = 0; i < controls; ++i) {
            QWidget *control = i % 3 == 0   ? static_cast<QWidget *>(new QPushButton("Button", &dialog))
                               : i % 3 == 1 ? static_cast<QWidget *>(new QLineEdit(&dialog))
                                            : static_cast<QWidget *>(new QCheckBox("Check", &dialog));
            control->setGeometry(4 + (i % 8) * 40, 4 + (i / 8) * 24, 38, 22);
        }
        dialog.show();
        dialog.hide();
    }
    state.counters["controls"] = controls;
}
BENCHMARK(BM_OpenQDialog)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchWithWidgetLayer("BenchMaterialEditDialog", [&](const std::string &) {
        LcOpKernel kernel;
        g_kernel = &kernel;
        _LtEntity *material = RedMaterial("Bench");
        LcOwVistrelElement::DeltaAddMaterial(&kernel, material);
        LiEntityDestroy(material);
        BenchRatioReporter::Layout layout;
        layout.m_unit = "ms";
        layout.m_ours_width = 30;
        layout.m_peer_width = 30;
        const int result = BenchRatioReporter::RunAndPrint(
            argc, argv, {{"BM_DialogLiveSliderMoves", "BM_KitWrites"}, {"BM_OpenDialog", "BM_OpenQDialog"}},
            layout);
        ZurenderPreviewManager::StopRenderer();
        g_kernel = nullptr;
        return result;
    });
}
