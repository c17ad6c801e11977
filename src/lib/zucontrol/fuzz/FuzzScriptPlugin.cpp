// A script's plug-in is outside input twice over: its text, and every value
// its functions hand back. Any text is run by a script parser (with an
// instruction and a memory limit); when it leaves a global table `plugin`
// that makes an adaptor, the adaptor is driven through every kernel
// operation of its kind on a review state of its own, with item paths and
// handles from the input. Every input ends without a crash, a leak or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "adaptor/LcOieKinds.h"
#include "adaptor/LcOieScriptObject.h"
#include "error/LcUError.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "lock/LcOcomLockSet.h"
#include "property/LcOaPropertyVector.h"
#include "script/tkScriptParser.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpState.h"
#include "tests/lock/LockTestState.h"
#include "tree/LcOpSelectionTreeInterface.h"
#include "variant/LcAuBstr.h"

// One input's processor time: work inside library calls, which the
// instruction limit cannot see, ends as quickly.
constexpr double kFuzzTimeLimitSeconds = 0.25;

namespace
{

// A program answers every post with its own handler; the plug-in failures
// the adaptors post are expected here.
int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

int Started()
{
    LcUError::Initialise();
    LcOpState::Initialise();
    LcOpPlugin::Initialise();
    LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
    return 1;
}

void Drive(LcOieAdaptor *adaptor, LcOpState *state, const std::string &text)
{
    LcOpPlugin *plugin = adaptor->GetKernelPlugin();
    adaptor->LoadParameterNames();
    plugin->Activate();
    plugin->AppInitialising();
    LcUWideStringBuffer wide;
    plugin->GetDisplayName(&wide);
    LcOaData value;
    for (int i = 0; i < plugin->GetNumParameters() && i < 8; ++i) {
        plugin->GetParameter(i, &value);
        plugin->SetParameter(i, value);
    }
    switch (adaptor->GetKind()) {
    case LcOieAdaptor::eKIND_EXPORT: {
        auto *e = static_cast<LcOpExportPlugin *>(plugin);
        e->GetUserString(&wide);
        e->CanExport(2, state);
        const LcUWideString name(reinterpret_cast<const unsigned short *>(u"/nonexistent/fuzz"));
        e->Export(2, state, nullptr, &name);
        break;
    }
    case LcOieAdaptor::eKIND_PROPERTY: {
        auto *p = static_cast<LcOpPropertyPlugin *>(plugin);
        int sheet = 1;
        p->HandlesAttribute(nullptr, nullptr, state);
        p->ClassUserName(nullptr, nullptr, state);
        p->ContentsText(nullptr, nullptr, state, sheet);
        LcOaPropertyVector props;
        p->ContentsProperties(&props, nullptr, nullptr, state, sheet);
        break;
    }
    case LcOieAdaptor::eKIND_SELECTION_TREE: {
        auto *s = static_cast<LcOpSelectionTreePlugin *>(plugin);
        s->GetUserString(&wide);
        std::unique_ptr<LcOpSelectionTreeInterface> tree(s->CreateInterface(state, 1));
        if (!tree)
            break;
        int roots = tree->GetNumRootChildren();
        LcUInt32Vector path;
        // Item paths from the input's bytes, whatever the tree claims.
        for (std::size_t i = 0; i < text.size() && i < 4; ++i)
            path.PushBack(static_cast<unsigned char>(text[i]) % (roots > 0 && roots < 256 ? roots : 4));
        void *handle = tree->CreateHandle(path);
        tree->GetNumChildren(path, handle);
        tree->GetName(path, handle, &wide);
        tree->GetTextColor(path, handle);
        tree->GetIcon(path, handle);
        tree->GetTextFormat(path, handle);
        LcOpSelection selection;
        tree->GetSelection(path, handle, &selection);
        tree->OnLButtonDown(path, handle, 1, 0, 1);
        tree->DestroyHandle(path, handle);
        break;
    }
    default:
        break;
    }
    plugin->Deactivate();
    plugin->AppTerminating();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const int started = Started();
    (void)started;
    std::string text(reinterpret_cast<const char *>(data), size);
    tkScriptParser *parser = nullptr;
    if (tkScriptParser::CreateInstance(&parser) != S_OK)
        return 0;
    parser->CreateEngine(nullptr);
    parser->SetLimits(200000, 16u << 20);
    parser->SetTimeLimit(kFuzzTimeLimitSeconds);
    parser->Run();
    BSTR script = nullptr;
    if (!LcAuUtf8ToBstr(text.data(), text.size(), &script)) {
        script = SysAllocStringLen(nullptr, unsigned(text.size()));
        for (std::size_t i = 0; i < text.size(); ++i)
            script[i] = static_cast<unsigned char>(text[i]);
    }
    parser->LoadScript(script);
    SysFreeString(script);
    IDispatch *object = nullptr;
    if (LcOieScriptObject::Create(parser, "plugin", &object) == S_OK) {
        if (LcOieAdaptor *adaptor = LcOieAdaptor::CreateFromAutomation(object)) {
            {
                LockTestState state;
                InstallLockSet(&state);
                Drive(adaptor, &state, text);
            }
            delete adaptor->GetKernelPlugin();
        }
        object->Release();
    }
    static_cast<IDispatch *>(parser)->Release();
    LcAuGetErrorInfo(nullptr);
    return 0;
}
