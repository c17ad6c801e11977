/*
 * Adds the review layer on top of the kernel tool: page-out of geometry and properties, watchers
 * for review data, the tools, the avatars and access to plug-ins by name. The constructor
 * registers the page-outs and watchers and may load avatars; the tools come later through
 * CreateTools and go in DestroyTools, which the destructor calls as well. OnIdle starts paging
 * when memory is short, with a progress object that ends it on user input. The plug-in functions
 * look their plug-in up at each call and keep no pointer to it.
 */
#include "kernelex/LcOpKernelEx.h"

#include <cctype>
#include <string>

#include "avatar/LcOaAvatar.h"
#include "avatar/LcOaAvatarSet.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "export/LcOpExportPlugin.h"
#include "file/LcUSysDirHandle.h"
#include "file/LcUSysFile.h"
#include "file/LcUSysFileHandle.h"
#include "fileurl/LcUFileURL.h"
#include "findcache/LcOpFindCache.h"
#include "fragment/LcOaFragment.h"
#include "name/LcOaName.h"
#include "node/LcOcShape.h"
#include "node/LcOcTraversable.h"
#include "node/LcOcVisitor.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "paging/LcUPageOutProgress.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "plugin/LcOpScenePlugin.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOaProperty.h"
#include "property/LcOaPropertyVector.h"
#include "property/LcOpPropertyPlugin.h"
#include "render/LcOcRenderTraversal.h"
#include "resource/LcUResource.h"
#include "resource/LcUResourceSectionHandle.h"
#include "scene/LcOpScene.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "string/LcUWideStringBuffer.h"
#include "tool/LcOpHyperlinkTool.h"
#include "tool/LcOpKernelPageOut.h"
#include "tool/LcOpMeasureTool.h"
#include "tool/LcOpOverlayTool.h"
#include "tool/LcOpRedlineTool.h"
#include "tool/LcOpSelectTool.h"
#include "tool/LcOpTooltipTool.h"
#include "tree/LcOpSelectionTreeInterfaceWatcher.h"
#include "value/LcOaData.h"
#include "viewer/LcOaViewer.h"
#include "viewer/LcOpKernelViewer.h"

namespace
{

// Decides which call of Initialise and Terminate does the work, and is named as the source of the
// messages posted here.
LcUComponent s_component;

// Any bit of these in a load status is a failure.
constexpr int kLoadFailureBits = 0xffc0;

// Turns each byte into one UTF-16 unit of the same value; null gives an empty string. The cast to
// unsigned char stops sign extension where char is signed: byte 0xE9 becomes 0x00E9, not 0xFFE9.
std::u16string Widen(const char *text)
{
    std::u16string out;
    for (; text && *text; ++text)
        out.push_back((unsigned char)*text);
    return out;
}

// The pointer leads into the string's own buffer, so it holds only while that string lives
// unchanged.
const unsigned short *Wide(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

// Keeps ASCII and puts '?' for each other unit, so a surrogate pair gives two. Different names can
// therefore come out the same; use the result for messages, keys and suffix tests, not to open a
// file.
std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text < 0x80 ? (char)*text : '?');
    return out;
}

// Compares the last four characters without regard to case: "Man.TKD" gives ".TKD", then ".tkd",
// and passes, while "tkd" is too short. The length test comes first because the substr start would
// otherwise wrap below zero.
bool EndsWithTkd(const unsigned short *name)
{
    std::string narrow = Narrow(name);
    if (narrow.size() < 4)
        return false;
    std::string tail = narrow.substr(narrow.size() - 4);
    for (char &c : tail)
        c = (char)std::tolower((unsigned char)c);
    return tail == ".tkd";
}

} // namespace

// Geometry page-out: shapes not drawn in the last two frames (level 2) or
// every shape (level 4) give their geometry back, until the progress says
// enough.
class LcOpKernelEx::GeomPageOut : public LcOpKernelPageOut
{
public:
    explicit GeomPageOut(LcOpKernelEx *kernel) : LcOpKernelPageOut(kernel), m_kernel(kernel) {}

    // The answer is 1 after the pass over every shape, or when there is no hierarchy to walk; the
    // pass over older shapes and any other level answer 0.
    int PageOut(LcUPage::Context, LcUPage::Action, int, int level, LcUPageOutProgress *progress) override
    {
        const LcOaPartition *root = m_kernel->GetPartition();
        LcOcTraversable *hierarchy = root ? root->GetTravRoot() : nullptr;
        if (!hierarchy)
            return 1;
        if (level == kGeomRecentLevel) {
            // The frame counter means something only while frames are drawn.
            unsigned frame = m_kernel->GetRenderingViewer() || m_kernel->GetMainViewer()
                                 ? LcOcRenderTraversal::GetFrameId()
                                 : 0;
            // Skip subtracts 2 from this unsigned number. At frame 1 the result would wrap to the
            // largest value, no shape would count as recent, and shapes just drawn would lose
            // their geometry.
            if (frame >= 2) {
                Visitor visitor(progress, 1, frame);
                visitor.Apply(hierarchy);
            }
            return 0;
        }
        if (level == kGeomAllLevel) {
            // With recentOnly 0 the frame is not looked at, so the 0 passed for it has no effect.
            Visitor visitor(progress, 0, 0);
            visitor.Apply(hierarchy);
            return 1;
        }
        return 0;
    }

private:
    class Visitor : public LcOcVisitor
    {
    public:
        Visitor(LcUPageOutProgress *progress, int recentOnly, unsigned frame)
            : m_progress(progress), m_recent_only(recentOnly), m_frame(frame)
        {}
        // Once m_stopped is set, each node still to come is pruned, which lets the traversal run
        // out without further work.
        Action BeginVisit(LcOcTraversable *node) override { return Skip(node) ? ePRUNE : eCONTINUE; }
        void VisitShape(LcOcShape *shape) override
        {
            if (Skip(shape))
                return;
            // Shapes that are not fragments, and fragments without a geometry reference, have
            // nothing to page out and are passed over.
            auto *fragment = dynamic_cast<LcOaFragment *>(shape);
            ZuglGeomRef *ref = fragment ? fragment->GetGeomRef() : nullptr;
            if (!ref)
                return;
            // The outcome of each page-out goes to the progress, which decides whether to go on.
            // Without a progress the walk covers the whole hierarchy.
            int result = ref->PageOut();
            if (m_progress && !m_progress->IsStopped() && m_progress->ShouldStop(result))
                m_stopped = 1;
        }

    private:
        int Skip(const LcOcBaseTraversable *node) const
        {
            // In frame 10 the limit is 8: nodes marked 9 or 10 are skipped, and those marked 8 or
            // lower are handled.
            return m_stopped || (m_recent_only && node->GetFrameId() > m_frame - 2);
        }

        LcUPageOutProgress *m_progress;
        int m_recent_only;
        unsigned m_frame;
        int m_stopped = 0;
    };

    LcOpKernelEx *m_kernel;
};

// Property page-out: the paged properties of each model's partition.
class LcOpKernelEx::PropsPageOut : public LcOpKernelPageOut
{
public:
    explicit PropsPageOut(LcOpKernelEx *kernel) : LcOpKernelPageOut(kernel), m_kernel(kernel) {}

    // The action picks the one level at which properties are paged; at other levels the answer is
    // 0 and nothing is touched. Files are taken in index order, and the first partition whose
    // PageOutProps returns 0 ends the walk with 0. The answer 1 means that the walk reached the
    // last file.
    int PageOut(LcUPage::Context, LcUPage::Action action, int, int level,
                LcUPageOutProgress *progress) override
    {
        int wanted = action == kPropsUrgentAction ? kPropsUrgentLevel : kPropsLevel;
        if (level != wanted)
            return 0;
        for (int i = 0; i < m_kernel->GetFileCount(); ++i) {
            const LcOaPathLink *link = m_kernel->FileToPath(i);
            // A file without a path link, or whose node is not a partition, is passed over and
            // does not count as a failure.
            auto *partition = link ? dynamic_cast<LcOaPartition *>(link->GetNode()) : nullptr;
            if (partition && !partition->PageOutProps(progress))
                return 0;
        }
        return 1;
    }

private:
    LcOpKernelEx *m_kernel;
};

// Idle paging's stop test: enough once memory need no longer be conserved,
// or as soon as the viewer has user input waiting.
class LcOpKernelEx::IdleProgress : public LcUPageOutProgress
{
public:
    explicit IdleProgress(LcOaViewer *viewer) : m_viewer(viewer) {}

    int IsUserEventSeen() const { return m_user_event; }

protected:
    // Memory is asked about first, so m_user_event is set only when input arrives while memory
    // still has to be conserved. OnIdle relies on this to tell the two reasons for stopping apart.
    int IShouldStop(int) override
    {
        if (!LcUPage::ShouldConserveMemory())
            return 1;
        if (m_viewer && m_viewer->IsUserEventPending()) {
            m_user_event = 1;
            return 1;
        }
        return 0;
    }

private:
    LcOaViewer *m_viewer;
    int m_user_event = 0;
};

// Returns 1 only for the call that starts the classes; a call that is not the first returns 0 and
// starts nothing.
int LcOpKernelEx::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpKernelEx", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpViewWatcher::Initialise();
    LcOpSelectionTreeInterfaceWatcher::Initialise();
    LcOpKernelTool::Initialise();
    LcOpSelectTool::Initialise();
    LcOpHyperlinkTool::Initialise();
    LcOpPropertyPlugin::Initialise();
    LcOaAvatar::Initialise();
    return 1;
}

int LcOpKernelEx::Terminate()
{
    // The classes below stay up until the component reports that this call is the one to end them.
    if (!s_component.Terminate())
        return 0;
    LcOaAvatar::Terminate();
    LcOpPropertyPlugin::Terminate();
    LcOpHyperlinkTool::Terminate();
    LcOpSelectTool::Terminate();
    LcOpKernelTool::Terminate();
    LcOpViewWatcher::Terminate();
    LcOpSelectionTreeInterfaceWatcher::Terminate();
    return 1;
}

int LcOpKernelEx::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpKernelEx::GetComponent()
{
    return &s_component;
}

// Gives null for a null state and for a state of another type, so callers must test the result.
LcOpKernelEx *LcOpKernelEx::FromState(LcOpState *state)
{
    return dynamic_cast<LcOpKernelEx *>(state);
}

const LcOpKernelEx *LcOpKernelEx::FromState(const LcOpState *state)
{
    return dynamic_cast<const LcOpKernelEx *>(state);
}

// The avatar set is made in the initialiser list because LoadAvatars adds to it. Loading comes
// last, since it passes this kernel to the plug-in's CreateScene and the page-outs and watchers
// should be in place by then. No tools exist yet when the constructor returns.
LcOpKernelEx::LcOpKernelEx(LcOpKernelViewer *viewer, int loadAvatars)
    : LcOpKernelTool(viewer), m_avatars(std::make_unique<LcOaAvatarSet>())
{
    m_geom_page_out = new GeomPageOut(this);
    AddPageOut(m_geom_page_out);
    AddPageOut(new PropsPageOut(this));
    m_view_watcher = std::make_unique<LcOpViewWatcher>(this);
    m_tree_watcher = std::make_unique<LcOpSelectionTreeInterfaceWatcher>(this);
    // The watchers that keep review data in step with the model, in the
    // order they are told.
    AddStateWatcher(LcOpHyperlinksOverrideElement::CreateStateWatcherInternal(this));
    AddStateWatcher(LcOpPropertyOverrideElement::CreateStateWatcherInternal(this));
    AddStateWatcher(LcOpSelectionSetsElement::CreateStateWatcherInternal(this));
    LcOpPropertyPlugin::AddInternalStateWatchers(this);
    AddStateWatcher(LcOpFindCache::CreateStateWatcherInternal(this));
    if (loadAvatars)
        LoadAvatars();
}

LcOpKernelEx::~LcOpKernelEx()
{
    // Tools left behind would stay in the handler lists of a kernel that is
    // gone.
    DestroyTools();
    // The resets are written out so that these objects go before the base class is destroyed, in
    // an order that does not depend on how the members are declared.
    m_view_watcher.reset();
    m_tree_watcher.reset();
    m_avatars.reset();
}

void LcOpKernelEx::CreateTools()
{
    // One tool left is enough to make the call do nothing, so a repeated call cannot overwrite a
    // pointer and lose its tool. To build the set again, call DestroyTools first.
    if (m_select_tool || m_measure_tool || m_hyperlink_tool || m_redline_tool || m_tooltip_tool ||
        m_overlay_tool)
        return;
    m_hyperlink_tool = CreateHyperlinkTool();
    m_redline_tool = CreateRedlineTool();
    m_select_tool = CreateSelectTool();
    m_measure_tool = CreateMeasureTool();
    m_tooltip_tool = CreateTooltipTool();
    m_overlay_tool = CreateOverlayTool();
}

// Each pointer is nulled after its delete, so a second call, such as the destructor's after an
// explicit one, deletes nothing twice. The view watcher goes here too, between the redline tool
// and the tooltip tool.
void LcOpKernelEx::DestroyTools()
{
    delete m_select_tool;
    m_select_tool = nullptr;
    delete m_measure_tool;
    m_measure_tool = nullptr;
    delete m_hyperlink_tool;
    m_hyperlink_tool = nullptr;
    delete m_redline_tool;
    m_redline_tool = nullptr;
    m_view_watcher.reset();
    delete m_tooltip_tool;
    m_tooltip_tool = nullptr;
    delete m_overlay_tool;
    m_overlay_tool = nullptr;
}

LcOpSelectTool *LcOpKernelEx::CreateSelectTool()
{
    return new LcOpSelectTool(this);
}

// Offers no override: it returns 0 and leaves the buffer as it was.
int LcOpKernelEx::GetSmartTagsOverride(const LcOaFragment *, LcUWideStringBuffer *)
{
    return 0;
}

// Returns 1 while the base class or the file URLs still have work, and paging waits until both are
// done. After paging, 1 means that user input cut it short; running to the end or regaining enough
// memory gives 0.
int LcOpKernelEx::OnIdle(int flags)
{
    int busy = LcOpKernelTool::OnIdle(flags);
    // The file URLs get their turn even when the base class is busy, because the results are
    // combined and not short-circuited.
    if (LcUFileURL *files = GetFileURL())
        busy |= files->OnIdle();
    if (busy)
        return 1;
    if (!LcUPage::ShouldConserveMemory())
        return 0;
    // Paging stops as soon as the user acts, which only a viewer can tell.
    LcOaViewer *viewer = GetMainViewer();
    if (!viewer)
        return 0;
    IdleProgress progress(viewer);
    LcUPage::PageOut(kIdleContext, kIdleAction, &progress);
    return progress.IsUserEventSeen();
}

// ---------------------------------------------------------------------------
// Avatars

void LcOpKernelEx::LoadAvatars()
{
    // The "none" entry is added before the resource section is opened, so it is there even when no
    // avatars are found.
    auto *none = new LcOaAvatar;
    none->SetName("none");
    // Static, so that the text behind the pointer from Wide outlives this call.
    static const std::u16string kNone = u"None";
    none->SetUserName(LcUResource::FindString("LcOpKernelEx_avatar_none", Wide(kNone)));
    m_avatars->AddOwn(none);

    LcUResourceSectionHandle *section = LcUResource::OpenSection("Avatars", 63);
    // A handle can come back and still be invalid; it has to be closed all the same, while a null
    // one must not be passed on.
    if (!section || !section->IsValid()) {
        LcUError::Post(LcUError::eWARNING, &s_component, "Can't find any avatars under \"Avatars\"");
        if (section)
            LcUResource::CloseSection(section);
        return;
    }
    for (; section->IsValid(); section->Next()) {
        LcUWideStringBuffer path, name;
        section->GetFullNameW(&path);
        section->GetNameW(&name);
        LcOaAvatar *avatar = LoadAvatar(path.GetString());
        // A directory that gives no avatar is left out, and the loop goes on with the next one.
        if (!avatar)
            continue;
        // The lower-case name serves as the avatar's name and as the end of its string key. An
        // entry "Worker" becomes "worker" with the key "LcOpKernelEx_avatar_worker", while
        // "Worker" as written goes to FindString beside the key.
        std::string internal = Narrow(name.GetString());
        for (char &c : internal)
            c = (char)std::tolower((unsigned char)c);
        avatar->SetName(internal.c_str());
        std::string key = "LcOpKernelEx_avatar_" + internal;
        avatar->SetUserName(LcUResource::FindString(key.c_str(), name.GetString()));
        m_avatars->AddOwn(avatar);
    }
    LcUResource::CloseSection(section);
}

// Builds one avatar from the .tkd files directly in the directory; subdirectories are not entered.
// The caller owns the result. Null means that the directory could not be opened or that Init
// refused what was loaded.
LcOaAvatar *LcOpKernelEx::LoadAvatar(const unsigned short *directory)
{
    LcUSysDirHandle *dir = LcUSysFile::OpenDirW(directory);
    if (!dir) {
        LcUError::Post(LcUError::eWARNING, &s_component, "Can't open avatar dir %s",
                       Narrow(directory).c_str());
        return nullptr;
    }
    auto *avatar = new LcOaAvatar;
    LcOpScenePlugin *plugin = LcOpDB::GetTarnwickPlugin();
    for (; dir->IsValid(); dir->Next()) {
        LcUSysFileHandle *file = dir->OpenFile();
        if (!file)
            continue;
        LcUWideStringBuffer full;
        file->GetFullNameW(&full);
        // Both the name and the directory test have to be taken before CloseFile, as the handle is
        // not used after it.
        int isDirectory = file->IsDirectory();
        LcUSysFile::CloseFile(file);
        if (isDirectory || !EndsWithTkd(full.GetString()) || !plugin)
            continue;
        LcOpScene *scene = plugin->CreateScene(this);
        if (!scene)
            continue;
        LcUWideString fileName(full.GetString());
        int result = plugin->Load(scene, fileName, nullptr);
        std::string narrow = Narrow(full.GetString());
        // The mask covers bits 6 to 15: a status of 0x0040 is a failure, while 0x0003 still counts
        // as loaded. A failed file costs only its own model, and the other files are still tried.
        if (result & kLoadFailureBits) {
            LcUError::Post(LcUError::eWARNING, &s_component, "Load of avatar model \"%s\" failed, code %X\n",
                           narrow.c_str(), (unsigned)result);
        } else {
            LcUError::Post(LcUError::eINFO, &s_component, "Loaded avatar model \"%s\"\n", narrow.c_str());
            // The scene is deleted at the end of this turn, so AddModel has to take what it needs
            // from the partition here.
            avatar->AddModel(scene->GetPartition());
        }
        delete scene;
    }
    LcUSysFile::CloseDir(dir);
    // Also reached when no file was loaded, so Init has the last word on whether an empty avatar
    // is accepted.
    if (!avatar->Init()) {
        LcUError::Post(LcUError::eWARNING, &s_component, "Can't initialise avatar loaded from dir %s",
                       Narrow(directory).c_str());
        delete avatar;
        return nullptr;
    }
    return avatar;
}

// ---------------------------------------------------------------------------
// Export plug-ins and plug-in options

LcOpPluginEnum::ExportStatus LcOpKernelEx::ExecuteExportPlugin(const char *pluginName,
                                                               const LcUWideString &fileName,
                                                               const LcOaPropertyVector *options)
{
    LcOpPlugin *plugin = pluginName ? LcOpDB::GetPluginByName(pluginName) : nullptr;
    // The IsA test is what makes the static_cast below valid, as the lookup by name can find a
    // plug-in of any kind.
    if (!LcOpExportPlugin::IsA(plugin))
        return eEXPORT_UNIMPLEMENTED;
    return static_cast<LcOpExportPlugin *>(plugin)->Export(2, this, nullptr, &fileName, options);
}

int LcOpKernelEx::GetExportPluginOptions(const char *pluginName, LcOaPropertyVector *options)
{
    LcOpPlugin *plugin = pluginName ? LcOpDB::GetPluginByName(pluginName) : nullptr;
    // Here -1 says that the name led to no export plug-in; otherwise the plug-in's own result is
    // passed through.
    if (!LcOpExportPlugin::IsA(plugin))
        return -1;
    return static_cast<LcOpExportPlugin *>(plugin)->GetCurrentOptions(options);
}

// Works for any kind of plug-in, not only exporters. Returns 0 without changing anything when the
// plug-in or the options are missing.
int LcOpKernelEx::SetPluginGlobalOptions(const char *pluginName, const LcOaPropertyVector *options)
{
    LcOpPlugin *plugin = pluginName ? LcOpDB::GetPluginByName(pluginName) : nullptr;
    if (!plugin || !options)
        return 0;
    plugin->SetParameters(*options);
    return 1;
}

int LcOpKernelEx::GetPluginGlobalOptions(const char *pluginName, LcOaPropertyVector *options)
{
    LcOpPlugin *plugin = pluginName ? LcOpDB::GetPluginByName(pluginName) : nullptr;
    if (!plugin || !options)
        return 0;
    plugin->GetParameters(options, nullptr);
    return 1;
}

int LcOpKernelEx::SetPluginGlobalOption(const char *pluginName, const char *option, const LcOaData *value)
{
    LcOpPlugin *plugin = pluginName ? LcOpDB::GetPluginByName(pluginName) : nullptr;
    if (!plugin || !option || !value)
        return 0;
    LcOaProperty property(new LcOaName(option, nullptr), *value);
    plugin->SetParameter(property);
    // Says only that the option was handed over; whether the plug-in knows it is not checked.
    return 1;
}

// Searches the plug-in's parameters by index and copies out the first whose name matches. If none
// does, value is emptied and 0 returned; if an argument or the plug-in is missing, 0 is returned
// and value is left alone.
int LcOpKernelEx::GetPluginGlobalOption(const char *pluginName, const char *option, LcOaData *value)
{
    LcOpPlugin *plugin = pluginName ? LcOpDB::GetPluginByName(pluginName) : nullptr;
    if (!plugin || !option || !value)
        return 0;
    std::u16string wanted = Widen(option);
    for (int i = 0; i < plugin->GetNumParameters(); ++i) {
        // A fresh holder for each turn keeps the values of parameters that do not match out of the
        // caller's value.
        LcOaData candidate;
        const unsigned short *name = plugin->GetParameter(i, &candidate);
        // The match is exact, case included: "Scale" does not find "scale". A parameter without a
        // name is passed over.
        if (name && std::u16string(reinterpret_cast<const char16_t *>(name)) == wanted) {
            *value = candidate;
            return 1;
        }
    }
    *value = LcOaData();
    return 0;
}
