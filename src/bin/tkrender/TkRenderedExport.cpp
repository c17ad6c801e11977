#include "TkRenderedExport.h"

#include "TkRenderMethods.h"
#include "TkSupersample.h"

#include "chunk/LcUChunkFileReplace.h"

#include "export/LcOpExportPlugin.h"
#include "export/LcOmImageExportSettings.h"
#include "export/ReZodImageExportPlugin.h"
#include "export/ZurenderExportFormats.h"
#include "kernel/LcOpKernel.h"
#include "library/LcUSysDynamicLib.h"
#include "name/LcOaNameDict.h"
#include "partition/LcOaPartition.h"
#include "plugin/LcOmGUIPlugin.h"
#include "plugin/ZurenderPluginComponents.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOaPropertyVector.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"
#include "viewer/LcOaViewer.h"

#include "dr_drivr.h"
#include "lidriver.h"
#include "ligeom.h"
#include "liqtvr.h"
#include "lisesman.h"
#include "liitface.h"
#include "lishader.h"
#include "lishpost.h"
#include "liview.h"
#include "sh_light.h"
#include "si_light.h"
#include "si_slist.h"
#include "sn_api.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Session-view variables: the render method, the picture's size.
constexpr LtNat32 kViewRenderMethod = 0xB08014, kViewWidth = 0xB08015, kViewHeight = 0xB08016;
// The scan line's render method and its anti-aliased form, which renders
// the Full pass.
constexpr LtNat32 kScanLineMethod = 0x170001, kScanLineFullMethod = 0x170002;
// The render-style entity of the session view's standard method slot; the
// render-style interface class.
constexpr LtNat32 kViewStandardStyle = 0xB08035, kRenderStyleInterface = 0x8C0001;
// The session view's radiosity-control entity and the radiosity control's
// interface class.
constexpr LtNat32 kViewRadiosityControl = 0xB08414, kRadiosityControlInterface = 0x8C0004;
// The radiosity module's quality level (0 to 9): its refinement criteria,
// shadows and target together.
constexpr LtNat32 kRadiosityQuality = 0x60014;
// The session's current view and scene.
constexpr LtNat32 kSessionCurrentView = ZurenderSession::kCurrentViewVariable,
                  kSessionScene = ZurenderSession::kSceneVariable;

std::string Lower(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsWatcher(LcOpPlugin *plugin)
{
    return LcOmGUIPlugin::IsType(plugin, LcOmGUIPlugin::eGUI_WATCHER);
}

// The session view and the kit view configuration it was made from, let
// go in the kit's order.
struct SessionView
{
    _LtView *config = nullptr;
    LtEntity entity = nullptr;
    LtEntity scene = nullptr;
    ~SessionView()
    {
        if (scene)
            LiEntityDestroy(scene);
        if (entity)
            LiEntityDestroy(entity);
        if (config)
            LiViewDestroy(config);
    }
};

// Gives the view's standard slot the "photorealistic" style of the ray-trace
// method (no anti-aliasing, transparency and reflections) asking for
// threads workers: the style runs the ray-trace core's pass only when it
// has more than one, and the scan line's otherwise, whichever method id
// made it. The slot owns the style entity.
bool SetCoreStyle(LtEntity view, unsigned threads)
{
    LtShader style = LiInterfaceCreate(kRenderStyleInterface, "photorealistic");
    if (!style)
        return false;
    LtData off{}, on{};
    off.type = on.type = LtTypeBoolean;
    on.value.n32 = 1;
    const LtData workers = RlDataNat32(threads, LtTypeNat32);
    LtStatus status = LiShaderSetArg(style, "anti aliasing", &off) |
                      LiShaderSetArg(style, "transparency", &on) | LiShaderSetArg(style, "reflections", &on) |
                      LiShaderSetArg(style, "number of threads", &workers);
    // The entity keeps a copy of the shader.
    LtEntity entity = (status & 2) ? nullptr : LiEntityCreateRenderStyle("tkrender", style);
    LiShaderDestroy(style);
    if (!entity)
        return false;
    LtData value = RlDataPointer(entity);
    value.type = LtTypeGenericPtr;
    if (LiEntitySetVariable(view, kViewStandardStyle, &value) & 2) {
        LiEntityDestroy(entity);
        return false;
    }
    return true;
}

// Gives the view's standard slot the sketch render style of that name, in
// its preview or full quality as the picture asks (supersampled: full).
// The slot owns the style entity.
bool SetSketchStyle(LtEntity view, const char *name, bool full)
{
    LtShader style = LiInterfaceCreate(kRenderStyleInterface, name);
    if (!style)
        return false;
    const LtData antiAlias = RlDataNat32(full ? 1 : 0, LtTypeBoolean);
    const LtStatus status = LiShaderSetArg(style, "anti aliasing", &antiAlias);
    // The entity keeps a copy of the shader.
    LtEntity entity = (status & 2) ? nullptr : LiEntityCreateRenderStyle("tkrender", style);
    LiShaderDestroy(style);
    if (!entity)
        return false;
    LtData value = RlDataPointer(entity);
    value.type = LtTypeGenericPtr;
    if (LiEntitySetVariable(view, kViewStandardStyle, &value) & 2) {
        LiEntityDestroy(entity);
        return false;
    }
    return true;
}

// Gives the view a radiosity control of the kit's defaults (enabled,
// point hybrid rendering, phases ending at 6, 18 and 20 %): its update
// then solves the session's scene and draws the solution. The view's
// table owns the entity.
bool SetRadiosityControl(LtEntity view)
{
    LtShader control = LiInterfaceCreate(kRadiosityControlInterface, "radiosity control");
    if (!control)
        return false;
    // The entity takes the shader over.
    LtEntity entity = LiEntityCreateRadiosityControl("tkrender", control);
    if (!entity)
        return false;
    LtData value = RlDataPointer(entity);
    value.type = LtTypeGenericPtr;
    if (LiEntitySetVariable(view, kViewRadiosityControl, &value) & 2) {
        LiEntityDestroy(entity);
        return false;
    }
    return true;
}

// The post-process list of the view's render style, made the kit's list
// while the object lives: the method named on the command line takes the
// style's place in the view, and the picture still carries the style's
// tone mapping, filters and archives. The kit's list before comes back.
class StylePostprocess
{
public:
    // false when the style's list cannot be copied or the kit refuses it.
    bool Take(LtEntity view)
    {
        LtData style{}, list{};
        if (LiEntityGetVariable(view, kViewStandardStyle, &style) != 0 || !style.value.ptr ||
            LiEntityGetVariable(static_cast<LtEntity>(style.value.ptr),
                                ZurenderSession::kRenderStylePostprocessVariable, &list) != 0 ||
            !list.value.ptr)
            return true;
        m_list = LiShaderReferenceCopy(static_cast<LtShaderReference *>(list.value.ptr), 1);
        if (!m_list)
            return false;
        m_kept = LiPostprocessListGet();
        if (LiPostprocessListSet(m_list) != 0) {
            LiShaderReferenceDestroy(m_list, 1);
            m_list = nullptr;
            return false;
        }
        return true;
    }
    ~StylePostprocess()
    {
        if (!m_list)
            return;
        LiPostprocessListSet(m_kept);
        LiShaderReferenceDestroy(m_list, 1);
    }

private:
    LtShaderReference *m_list = nullptr, *m_kept = nullptr;
};

// Hands the session the radiosity solution saved in path, when there is
// one; its view's update restores it. A missing file is no solution yet.
bool ReadSolution(LtEntity session, const std::string &path, bool *read, std::string *error)
{
    *read = false;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (errno == ENOENT)
            return true;
        *error = path + ": the radiosity solution cannot be opened: " + std::strerror(errno);
        return false;
    }
    const LtStatus status = LiSessionRadiositySolutionRead(session, file);
    std::fclose(file);
    if (status & 2) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%X", unsigned(status));
        *error = path + ": the radiosity solution could not be read (kit status " + text + ")";
        return false;
    }
    *read = true;
    return true;
}

// Writes the session's radiosity solution to path: into a new file beside
// it, synced and renamed over it, so that a failed write leaves the old one.
bool WriteSolution(LtEntity session, const std::string &path, std::string *error)
{
    LcUChunkFileReplace replace;
    if (!replace.Open(path.c_str())) {
        *error = path + ": the radiosity solution cannot be written: " + std::strerror(replace.GetError());
        return false;
    }
    const LtStatus status = LiSessionRadiositySolutionWrite(session, replace.GetStream());
    if (status & 2) {
        replace.Abandon();
        char text[32];
        std::snprintf(text, sizeof text, "0x%X", unsigned(status));
        *error = path + ": the kit did not save the radiosity solution (kit status " + text + ")";
        return false;
    }
    if (!replace.Commit()) {
        *error = path + ": the radiosity solution could not be synced and renamed into place";
        return false;
    }
    return true;
}

// Texture generation (kit module 102): its base file name and image
// driver controls, and its generate and restore passes.
constexpr LtNat32 kTexGenModule = 102, kTexGenDriver = 0x660006, kTexGenBaseName = 0x660009;
constexpr LtNat32 kTexGenGenerate = 0x660001, kTexGenRestore = 0x660003;
// The scene's lights and light groups.
constexpr LtNat32 kSceneLights = 0x800002, kSceneLightGroups = 0x80000A;

std::string KitStatus(LtStatus status)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%X", unsigned(status));
    return text;
}

// The primitives of a kit ring, in ring order.
std::vector<void *> Listed(LtReference *list)
{
    std::vector<void *> out;
    auto *ring = reinterpret_cast<RlGenericReference *>(list);
    if (!ring)
        return out;
    for (RlGenericReference *n = ring->next; n; n = n->next) {
        out.push_back(n->data);
        if (n == ring)
            break;
    }
    return out;
}

// The review's flat geometry baked into texture files (TIFF, text001.tif
// and on) in a folder for one render: texture generation replaces the
// session's flat primitives, and those inside its groups and procedural
// primitives, by copies drawn from the textures, rendered face-on under
// the scene's lights. The object puts the session's primitives back when
// it goes.
class TextureBake
{
public:
    bool Generate(ZurenderSession *session, LtEntity scene, _LtView *camera, const std::string &folder,
                  std::string *error)
    {
        struct stat st;
        const bool found = stat(folder.c_str(), &st) == 0;
        if (!found || !S_ISDIR(st.st_mode)) {
            *error = folder + ": the texture folder " +
                     (found ? std::string("is not a folder")
                            : std::string("cannot be used: ") + std::strerror(errno));
            return false;
        }
        _LtDriver *tif = LiDriverFindFromName("lidrvtif");
        if (LiModuleIsInitialised(kTexGenModule, 0) != 0 || !tif) {
            *error = "the kit has no texture generation or no TIFF driver for the textures";
            return false;
        }
        LtReference *list = session->GetPrimitives();
        if (!list)
            return true;
        const std::string base = folder + (folder.back() == '/' ? "text" : "/text");
        const LtData name = RlDataText(base.c_str()), driver = RlDataPointer(tif);
        if ((LiControlSet(kTexGenBaseName, &name) | LiControlSet(kTexGenDriver, &driver)) & 2) {
            *error = "the texture generation module refused its file name or driver";
            return false;
        }
        m_before = Listed(list);
        // The kit renders the textures under the scene's lights, from the
        // session view's camera moved in front of each face; what was the
        // kit's comes back after.
        LtShaderReference *lights = LiLightListGet();
        LtLightGroupReference *groups = LiLightGroupListGet();
        LtReference *primitives = LiPrimitiveListGet();
        _LtView *shown = LiViewGet();
        _LtView *work = LiViewCopy(camera);
        LtData sceneLights{}, sceneGroups{};
        if (scene) {
            LiEntityUpdate(scene, 0);
            LiEntityGetVariable(scene, kSceneLights, &sceneLights);
            LiEntityGetVariable(scene, kSceneLightGroups, &sceneGroups);
        }
        auto *bakeLights = static_cast<LtShaderReference *>(sceneLights.value.ptr);
        auto *bakeGroups = static_cast<LtLightGroupReference *>(sceneGroups.value.ptr);
        LtStatus status = work ? LiViewSet(work) : 2;
        if (!(status & 2)) {
            LiLightListSet(bakeLights);
            LiLightGroupListSet(bakeGroups);
            LiPrimitiveListSet(list);
            status = LiExecute(kTexGenGenerate);
            m_list = LiPrimitiveListGet();
            m_baked = true;
        }
        LiPrimitiveListSet(primitives);
        LiLightListSet(lights);
        LiLightGroupListSet(groups);
        LiViewSet(shown);
        if (work)
            LiViewDestroy(work);
        if (bakeLights)
            LiShaderReferenceDestroy(bakeLights, 0);
        if (bakeGroups)
            LiLightGroupReferenceDestroy(bakeGroups, 0);
        if (status & 2) {
            *error = folder + ": the flat geometry could not be baked into textures there (kit status " +
                     KitStatus(status) + ")";
            return false;
        }
        return true;
    }

    // Puts the session's primitives back; false when the list is not the
    // one from before the bake.
    bool Restore(std::string *error)
    {
        if (!m_baked)
            return true;
        m_baked = false;
        LtReference *kept = LiPrimitiveListGet();
        LiPrimitiveListSet(m_list);
        const LtStatus status = LiExecute(kTexGenRestore);
        const std::vector<void *> after = Listed(LiPrimitiveListGet());
        LiPrimitiveListSet(kept);
        if ((status & 2) || after != m_before) {
            *error = "the review's geometry was not put back after the baked render (kit status " +
                     KitStatus(status) + ")";
            return false;
        }
        return true;
    }

    ~TextureBake()
    {
        std::string ignored;
        Restore(&ignored);
    }

private:
    bool m_baked = false;
    LtReference *m_list = nullptr;
    std::vector<void *> m_before;
};

} // namespace

bool TkRenderedExport::StartModule(std::string *error)
{
    LcUWideStringBuffer folder;
    LcUSysDynamicLib::GetPluginDirW(&folder);
    // The embedded viewer's mode: the module hands over its watcher alone.
    LcOpDB::SetActiveXMode();
    LcOpDB::LoadPlugins(folder.GetString(), 1);
    if (!LcOpDB::GetPluginByName("zurender_runtime")) {
        *error = "the materials module (libzurender.so) is not in the plug-in folder or did not load";
        return false;
    }
    return true;
}

void TkRenderedExport::StartWatching(LcOpKernel *kernel)
{
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        if (IsWatcher(plugin)) {
            plugin->Ref();
            static_cast<LcOmWatcherPlugin *>(plugin)->StartWatcher(kernel);
        }
    }
}

void TkRenderedExport::StopWatching(LcOpKernel *kernel)
{
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        if (IsWatcher(plugin)) {
            static_cast<LcOmWatcherPlugin *>(plugin)->StopWatcher(kernel);
            plugin->Unref();
        }
    }
}

bool TkRenderedExport::CheckFormat(const std::string &output, bool installed, std::string *driver,
                                   std::string *error)
{
    const size_t slash = output.rfind('/');
    const size_t dot = output.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        *error = "has no extension that names a picture format (.jpg, .tif, .bmp, .tga, ...)";
        return false;
    }
    const std::string extension = Lower(output.substr(dot));
    // ".mov" is the panoramic movie, which the kit's movie module makes.
    if (extension == ZurenderExportFormats::Get(ZurenderExportFormats::ePANORAMIC_MOVIE)->extension) {
        if (installed && LiModuleIsInitialised(RL_QTVR_MODULE, 1) != 0) {
            *error = "No driver found: the kit cannot make QuickTime VR movies";
            return false;
        }
        driver->clear();
        return true;
    }
    for (int i = 0; i < ZurenderExportFormats::eCOUNT; ++i) {
        const ZurenderExportFormat *row = ZurenderExportFormats::Get(i);
        if (!row->extension[0] || extension != row->extension || !row->driver[0])
            continue;
        if (installed && !LiDriverFindFromName(row->driver)) {
            *error = "No driver found: the kit cannot write " + extension + " pictures yet";
            return false;
        }
        *driver = row->driver;
        return true;
    }
    *error = "No driver found: no picture format has the extension " + extension;
    return false;
}

TkRenderedExport::Result TkRenderedExport::Run(LcOpKernel *kernel, const LcOaViewer *viewer,
                                               const TkRenderMethod &method, int width, int height,
                                               const std::string &output, TkSupersample *supersample,
                                               int radiosityQuality, const std::string &radiositySolution,
                                               const std::string &bakeFolder, std::string *error)
{
    std::string driver;
    if (!CheckFormat(output, true, &driver, error))
        return eFAILED;
    const LcOaPartition *root = kernel->GetPartition();
    if (!root || !root->GetTravRoot()) {
        *error = "the review holds no model";
        return eFAILED;
    }
    if (!ZurenderPluginComponentsStarted()) {
        *error = "the materials module did not start";
        return eFAILED;
    }

    ZurenderStateFacade facade;
    facade.m_state = kernel;
    ZurenderSession session(kernel, &facade);
    if (!session.GetLtSession()) {
        *error = "the kit made no session";
        return eFAILED;
    }
    session.Activate();
    if (!session.BuildGeometry(root->GetTravRoot())) {
        *error = "the model could not be handed to the kit";
        return eFAILED;
    }
    // The session's geometry goes before the session itself.
    struct Geometry
    {
        ZurenderSession *session;
        ~Geometry() { session->DestroyGeometry(); }
    } geometry{&session};

    SessionView view;
    view.config = LiViewCreate();
    if (!view.config || (LcOwUtil::ConvertView(viewer, view.config, 1) & 2)) {
        *error = "the viewer's camera could not be given to the kit";
        return eFAILED;
    }
    // The picture's size, over the viewer's window size the camera came
    // with.
    LiViewSetResolution(view.config, LtNat32(width), LtNat32(height), 1.0);
    view.entity = LiEntityCreateSessionView("tkrender", session.GetLtSession(),
                                            LiDriverFindFromName("lidrvimg"), nullptr, view.config);
    if (!view.entity) {
        *error = "the kit made no session view";
        return eFAILED;
    }
    // The session's scene, which holds the lights, background and
    // foreground, and its current view.
    view.scene = LiEntityCreateScene("tkrender");
    LtData scene = RlDataPointer(view.scene), current = RlDataPointer(view.entity);
    scene.type = current.type = LtTypeGenericPtr;
    if ((LiEntitySetVariable(session.GetLtSession(), kSessionScene, &scene) |
         LiEntitySetVariable(session.GetLtSession(), kSessionCurrentView, &current)) &
        2) {
        *error = "the kit session took no scene or view";
        return eFAILED;
    }
    // The review's lights (the eye light when it has none), render style,
    // background, foreground and exposure.
    if ((session.SetLightsFromState() | session.SetEffectsFromState() | session.SetAutoExposureFromState()) &
        2) {
        *error = "the kit session did not take the review's lights and effects";
        return eFAILED;
    }
    StylePostprocess post;
    if (!post.Take(view.entity)) {
        *error = "the kit refused the render style's post-process list";
        return eFAILED;
    }
    // Filters shade only in the scan line's Full pass, which its
    // anti-aliased method runs: a supersampled scan line renders by that.
    const bool full =
        supersample && supersample->GetKind() != TkSupersample::eNONE && method.id == kScanLineMethod;
    const LtData m = RlDataNat32(full ? kScanLineFullMethod : method.id, LtTypeEnum);
    const LtData w = RlDataNat32(LtNat32(width)), h = RlDataNat32(LtNat32(height));
    if ((LiEntitySetVariable(view.entity, kViewRenderMethod, &m) |
         LiEntitySetVariable(view.entity, kViewWidth, &w) |
         LiEntitySetVariable(view.entity, kViewHeight, &h)) &
        2) {
        *error = std::string("the kit refused the render method ") + method.name;
        return eFAILED;
    }

    if (method.threads > 0 && !SetCoreStyle(view.entity, method.threads)) {
        *error = std::string("the kit refused the render style of ") + method.name;
        return eFAILED;
    }
    if (method.radiosity && !SetRadiosityControl(view.entity)) {
        *error = "the kit refused the radiosity control (is its radiosity module installed?)";
        return eFAILED;
    }
    if (method.radiosity && radiosityQuality >= 0) {
        const LtData level = RlDataNat32(LtNat32(radiosityQuality));
        if (LiControlSet(kRadiosityQuality, &level) != 0) {
            *error = "the kit's radiosity module refused the quality level";
            return eFAILED;
        }
    }
    bool solutionRead = false;
    if (method.radiosity && !radiositySolution.empty() &&
        !ReadSolution(session.GetLtSession(), radiositySolution, &solutionRead, error))
        return eFAILED;
    if (method.sketchStyle && !SetSketchStyle(view.entity, method.sketchStyle, full)) {
        *error = std::string("the kit refused the render style of ") + method.name;
        return eFAILED;
    }

    // The supersampling filter stays the classes' default for this render
    // only.
    if (supersample && !supersample->Apply(error))
        return eFAILED;
    struct Filter
    {
        TkSupersample *supersample;
        ~Filter()
        {
            if (supersample)
                supersample->Remove();
        }
    } filter{supersample};

    // Declared after the session's geometry and view, so that the review's
    // primitives are put back before those go.
    TextureBake bake;
    if (!bakeFolder.empty() && !bake.Generate(&session, view.scene, view.config, bakeFolder, error))
        return eFAILED;

    auto plugin = std::make_unique<ReZodImageExportPlugin>();
    plugin->SetSessionView(view.entity);
    std::string told;
    plugin->SetNotifier([&told](int, const std::string &text) { told = text; });
    LcOaPropertyVector options;
    options.AddInt32(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kWidthOption, nullptr), width);
    options.AddInt32(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kHeightOption, nullptr), height);
    LcUWideString format, name;
    format.SetFromUTF8String(driver.c_str());
    name.SetFromUTF8String(output.c_str());
    options.AddWideString(LcOaNameDict::Find(nullptr, LcOmImageExportSettings::kFormatOption, nullptr),
                          format.GetString());
    int status = 0;
    if (driver.empty()) {
        // A movie has no driver to name in the options: the export is
        // given its format, file and size as its dialog step would.
        plugin->SetFormatIndex(ZurenderExportFormats::ePANORAMIC_MOVIE);
        plugin->SetFileName(output);
        plugin->EditSettings().SetWidth(width);
        plugin->EditSettings().SetHeight(height);
        status = plugin->Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, kernel, nullptr, &name);
    } else {
        status = plugin->Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, kernel, nullptr, &name, &options);
    }
    if (status != 0) {
        *error = plugin->GetLastError().empty() ? (told.empty() ? "the export failed" : told)
                                                : plugin->GetLastError();
        // The solution's restore runs in the render: a file that is no
        // solution of this review fails it.
        if (solutionRead)
            *error += " (after reading the radiosity solution " + radiositySolution +
                      ", which may not be one of this review)";
        return eFAILED;
    }
    if (method.radiosity && !radiositySolution.empty() &&
        !WriteSolution(session.GetLtSession(), radiositySolution, error))
        return eFAILED;
    if (!bake.Restore(error))
        return eFAILED;
    return eWRITTEN;
}
