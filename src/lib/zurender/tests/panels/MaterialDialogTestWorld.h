// The material edit dialog's and the material page's tests: work run in a
// child over a real review (the rule tests' model in a real kernel with
// the module's element) with one Qt application on the offscreen platform,
// the module's widget layer and widget types started, a registry root of
// the test's own, and helpers that set and read a material's colour.
#pragma once

// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "lishader.h"

#include "../rules/RuleTestWorld.h"

#include "PanelsTestRun.h"

#include "dictionary/LcOwMaterialDict.h"
#include "material/LcOwMaterial.h"
#include "Api/LcPrompter.h"
#include "Api/LfShaderArg.h"
#include "Utils/LfEntityHelpers.h"
#include "panels/ZurenderPreviewManager.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcOwVistrelResourceFile.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace matdlgtest
{
using ruletest::RuleWorld;

constexpr unsigned kColourShaderClass = 0x50001, kMaterialVariable = 0x300001;
const LcUSysRegistry::Mode kRegistryMode = LcUSysRegistry::Mode(11);

// Answers the editors' questions without a box: No to "apply the
// changes?" (the tests change the materials beside the editors, which then
// see changes they did not apply), OK to messages; it counts them.
struct AnsweringPrompter : LcPrompter
{
    int Message(QWidget *, const char *) override
    {
        ++messages;
        return 1;
    }
    bool Question(QWidget *, const char *, const char *) override
    {
        ++questions;
        return false;
    }
    int RunModal(QDialog *) override { return 0; }
    int messages = 0, questions = 0;
};

// Keeps every widget from painting. The child is forked from a test
// process that may have used Qt's thread pool for images already; the
// child has the pool without its threads, and painting a large area hands
// work to them and waits for ever. Only the picture tests, each run alone
// in its own process by ctest, look at pixels and paint.
struct NoPainting : QObject
{
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Paint; }
};

// Runs body with the world described above; with painting the widgets
// paint.
inline std::string RunDialogWorld(const std::function<std::string(RuleWorld &)> &body, bool painting = false)
{
    return RuleWorld::Run([&] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "matdlg";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        static NoPainting noPainting;
        if (!painting)
            qApp->installEventFilter(&noPainting);
        const std::string root = "Software\\ZurenderMaterialDialogTest" + std::to_string(getpid());
        LcUSysRegistry::SetRoot(root.c_str(),
                                ("SOFTWARE\\ZurenderMaterialDialogTest" + std::to_string(getpid())).c_str());
        if (!InstallWindowDriver())
            return std::string("no window driver");
        if (ZurenderWidgetLayerStart(nullptr) & 2)
            return std::string("the widget layer did not start");
        PanelsTestHost host;
        PanelsHost() = &host;
        LfApp()->SetCallBackHandler(&host);
        if (ZurenderWidgetsInitialise() != 0)
            return std::string("the module's widget types were not registered");
        AnsweringPrompter prompter;
        LcPrompter *before = LcPrompter::Set(&prompter);
        std::string text;
        {
            RuleWorld world;
            text = body(world);
        }
        LcPrompter::Set(before);
        ZurenderPreviewManager::StopRenderer();
        LfApp()->SetCallBackHandler(nullptr);
        PanelsHost() = nullptr;
        while (ZurenderWidgetsInitCount() > 0)
            ZurenderWidgetsTerminate();
        ZurenderWidgetLayerStop();
        return text;
    });
}

// The colour slot of a material entity: its child shader entity of the
// colour class, as the editors find it.
inline _LtEntity *ColourSlot(_LtEntity *entity)
{
    constexpr LtNat32 kShaderEntityType = 4, kShaderClassVariable = 0x400003;
    for (_LtEntity *child : LfEntityChildren(entity)) {
        LtData cls{};
        if (LiEntityGetType(child, nullptr) == kShaderEntityType &&
            !(LiEntityGetVariable(child, kShaderClassVariable, &cls) & 2) &&
            cls.value.n32 == kColourShaderClass)
            return child;
    }
    return nullptr;
}

inline _LtShader *ColourShader(_LtEntity *entity)
{
    constexpr LtNat32 kShaderVariable = 65;
    LtData value{};
    _LtEntity *slot = ColourSlot(entity);
    if (!slot || (LiEntityGetVariable(slot, kShaderVariable, &value) & 2))
        return nullptr;
    return static_cast<_LtShader *>(value.value.ptr);
}

// The material entity's red, "none" without a colour.
inline std::string Red(_LtEntity *entity)
{
    double c[3] = {0, 0, 0};
    if (!LcOwVistrelElement::GetColour(ColourShader(entity), &c))
        return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%g", c[0]);
    return text;
}

// Sets the entity's colour to (red, 0, 0), as an editor does: through
// its colour slot (argument 21 of the plain colour shader).
inline void SetRed(_LtEntity *entity, double red)
{
    constexpr unsigned kPlainColourArgument = 21;
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = red;
    LfShaderArgSet(ColourSlot(entity), kPlainColourArgument, d);
}

// The document's material of that name.
inline _LtEntity *DocumentMaterial(RuleWorld &world, const char *name)
{
    const LcOwVistrelElement *e = LcOwVistrelElement::Get(static_cast<const LcOpState *>(&world.kernel));
    LcOwMaterial *m = e ? e->GetMaterialDict().FindMaterialHandle(name) : nullptr;
    return m && m->RequireEntity() ? m->GetEntity() : nullptr;
}

inline std::string DocumentRed(RuleWorld &world, const char *name)
{
    _LtEntity *entity = DocumentMaterial(world, name);
    return entity ? Red(entity) : "absent";
}

inline std::string NextUndo(RuleWorld &world)
{
    LcUWideStringBuffer name;
    if (!world.kernel.GetNextUndo(&name) || !name.GetString())
        return "none";
    return Utf8(name.GetString());
}

inline std::string ModuleText(int id)
{
    const LcUWideStringBuffer text =
        LcOwVistrelResourceFile::GetString(static_cast<LcOwVistrelResourceFile::StringId>(id));
    return text.GetString() ? Utf8(text.GetString()) : "";
}
} // namespace matdlgtest
