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

#include "BenchKitFolder.h"
#include "BenchRatioReporter.h"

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

// The module's own start of the kit, as the element's component runs it.
class LcOwVistrelElementKitAccess
{
public:
    static unsigned Initialise(const unsigned short *dir) { return LcOwVistrelElement::InitialiseKIVO(dir); }
    static void Terminate() { LcOwVistrelElement::TerminateKIVO(); }
};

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

// Stands for the host: answers the kit's questions (a missing texture of
// the preview's scene among them) so that none waits for a user.
struct AnsweringHost : LcCallBackHandler
{
    int SessionNotifyHandler(_LtEntity *, unsigned kind, unsigned, void *, LtData *, char *) override
    {
        return kind == 10 ? 7 : 0;
    }
};

bool InstallWindowDriver()
{
    if (LiDriverFindFromName("lidrvwin"))
        return true;
    constexpr LtNat32 kEmbedded = 1;
    const LtData mode = RlDataNat32(kEmbedded, LtTypeBitfield);
    LiControlSet(kLiControlDriverMode, &mode);
    return LiInstallModule(LiEntryDriverWin) == 0 && LiSystemStart() == 0 && LiDriverFindFromName("lidrvwin");
}
} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    char name[] = "BenchMaterialEditDialog";
    char *qtArgv[] = {name, nullptr};
    QApplication qt(qtArgc, qtArgv);
    std::string base, data;
    if (!MakeBenchKitFolder(&base, &data))
        return 1;
    int result = 1;
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(data.c_str());
    if (LcOwVistrelElementKitAccess::Initialise(wide.GetString()) != 0)
        return 1;
    LcOpKernel::Initialise();
    LcOwVistrelElement::Initialise();
    LcOwUtil::Initialise();
    const bool driver = InstallWindowDriver();
    const bool layer = driver && !(ZurenderWidgetLayerStart(nullptr) & 2);
    const bool types = layer && ZurenderWidgetsInitialise() == 0;
    if (!types)
        std::fprintf(stderr, "not started: driver %d widget layer %d widget types %d\n", driver, layer,
                     types);
    AnsweringHost host;
    if (types) {
        LfApp()->SetCallBackHandler(&host);
        {
            LcOpKernel kernel;
            g_kernel = &kernel;
            _LtEntity *material = RedMaterial("Bench");
            LcOwVistrelElement::DeltaAddMaterial(&kernel, material);
            LiEntityDestroy(material);
            BenchRatioReporter::Layout layout;
            layout.m_unit = "ms";
            layout.m_ours_width = 30;
            layout.m_peer_width = 30;
            result = BenchRatioReporter::RunAndPrint(
                argc, argv,
                {{"BM_DialogLiveSliderMoves", "BM_KitWrites"}, {"BM_OpenDialog", "BM_OpenQDialog"}}, layout);
            ZurenderPreviewManager::StopRenderer();
            g_kernel = nullptr;
        }
        LfApp()->SetCallBackHandler(nullptr);
        while (ZurenderWidgetsInitCount() > 0)
            ZurenderWidgetsTerminate();
        ZurenderWidgetLayerStop();
    }
    LcOwUtil::Terminate();
    LcOwVistrelElement::Terminate();
    LcOpKernel::Terminate();
    LcOwVistrelElementKitAccess::Terminate();
    LcOpDB::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    std::system(("rm -rf '" + base + "'").c_str());
    return result;
}
