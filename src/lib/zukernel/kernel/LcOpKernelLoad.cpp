// Document loading: opening a published document, a file set or a model
// file replaces the review. The plug-in database names the plug-in that
// understands the file; the kernel empties itself and, under one forced
// write scope, loads one model through a scene plug-in, or every model a
// file set lists through a scene-set plug-in. The models' partitions become
// the root partition, the review elements that came with the documents
// become the kernel's, default props and lights fill in what the documents
// lack, undo is cleared and the load-file event tells the watchers.
//
// Every failure is reported once through the progress object (see
// LcOpFileStatus) before the load returns it.
#include <memory>
#include <new>

#include "attribute/LcOaExPublishAttribute.h"
#include "attribute/LcOaTransform.h"
#include "cache/LcOpAutoCache.h"
#include "cache/LcOpCacheData.h"
#include "cache/LcOpCacheXref.h"
#include "docplugin/LcOpQelPlugin.h"
#include "docplugin/LcOpQelSetPlugin.h"
#include "docplugin/LcOpTkcPlugin.h"
#include "element/LcOpElementList.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "fileurl/LcUFileURL.h"
#include "kernel/LcOpKernel.h"
#include "kernel/LcOpKernelFileData.h"
#include "kernel/LcOpKernelPlugins.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "model/LcOpModel.h"
#include "paging/LcUPageExhausted.h"
#include "partition/LcOaPartition.h"
#include "plugin/LcOpPluginCallGuard.h"
#include "document/LcOpScratchPageFile.h"
#include "plugin/LcOpScenePlugin.h"
#include "plugin/LcOpSceneSetPlugin.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpProgress.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "scene/LcOpScene.h"
#include "scene/LcOpTarnwickScene.h"
#include "scene/LcOpXrefResolver.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "transform/LcLTransform3f.h"

namespace
{

// Text keys of the progress texts, module "lcopkernel".
constexpr int kKeyReadCache = 16;
constexpr int kKeyWriteCache = 17;
constexpr int kKeyLoadModel = 18;
constexpr int kKeyCompleteModel = 19;
constexpr int kKeyUpdateRoot = 21;

// Shares of the enclosing progress: emptying the kernel, reading a file
// set's header, its models, assembling the root, completing a model, and
// resolving a reference to a local file.
constexpr double kClearShare = 0.01;
constexpr double kSetHeaderShare = 0.01;
constexpr double kSetModelsShare = 0.8;
constexpr double kSetRootShare = 0.5;
constexpr double kCompleteShare = 0.75;
constexpr double kResolveShare = 0.1;
// A model's load takes all of what remains for the native plug-in, a
// quarter when a cache could be written afterwards, half otherwise.
constexpr double kNativeLoadShare = 1.0;
constexpr double kCachingLoadShare = 0.25;
constexpr double kLoadShare = 0.5;

// Capability bits of a plug-in whose models are never cached.
constexpr unsigned kNoCacheCaps = 0x80 | 0x100 | LcOpPlugin::eCAP_DONT_CACHE;
// The load status bits a successful load answers.
constexpr int kReturnedWarnings = LcOpFileStatus::kWarningMask;

constexpr LcUWideLiteral kTkdSuffix(u".tkd");
const unsigned short kEmpty[1] = {0};

// The progress object's working file name for the span of one step.
class WorkingName
{
public:
    WorkingName(LcOpProgress *progress, const unsigned short *name) : m_progress(progress)
    {
        if (!m_progress)
            return;
        m_kept = m_progress->GetWorkingFilename();
        m_progress->SetWorkingFilename(name);
    }
    ~WorkingName()
    {
        if (m_progress)
            m_progress->SetWorkingFilename(m_kept.GetString());
    }
    WorkingName(const WorkingName &) = delete;
    WorkingName &operator=(const WorkingName &) = delete;

private:
    LcOpProgress *m_progress;
    LcUWideString m_kept;
};

// A name's text the way messages show it.
void DisplayName(const unsigned short *name, LcUWideStringBuffer *out)
{
    if (!name || !LcUFileURL::CalculateURLDisplayName(name, out) || out->IsEmpty())
        out->SetString(name ? name : kEmpty);
}

// The kernel's text of key with the display name put in.
void KeyText(int key, const unsigned short *displayName, LcUWideStringBuffer *out)
{
    LcOpKernelPlugins *plugins = LcOpKernelPlugins::Get();
    const unsigned short *text =
        plugins ? plugins->LookupResourceString(LcOpKernel::kResourceModule, key) : nullptr;
    LcOpFileStatus::FillPlaceholder(text ? text : kEmpty, displayName, out);
}

int IsZero(const LcLVec3f &v)
{
    return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
}

LcLUnitVec3f Unit(const LcLVec3f &v)
{
    LcLUnitVec3f unit;
    unit.SetUnitValue(v[0], v[1], v[2]);
    return unit;
}

} // namespace

LcOpFilePlugin *LcOpKernel::FindPluginForFile(const unsigned short *name, unsigned purpose)
{
    return LcOpDB::FindPluginForFile(name, purpose);
}

void LcOpKernel::UsedPlugin(LcOpScenePropsPlugin *) {}

void LcOpKernel::MakeProgressFilename(const unsigned short *name, LcUWideStringBuffer *out) const
{
    if (name)
        out->SetString(name);
    else if (m_current_file_name.GetString())
        out->SetString(m_current_file_name.GetString());
    else
        out->SetString(kEmpty);
}

int LcOpKernel::LoadFile(const unsigned short *name, LcOpProgress *progress)
{
    if (!CheckFileCanOpen(name, progress))
        return progress && progress->WasCanceled() ? LcOpFileStatus::eCANCELLED
                                                   : LcOpFileStatus::eCANNOT_OPEN;
    LcOpFilePlugin *plugin = FindPluginForFile(name, LcOpPlugin::eCAP_LOAD);
    if (!plugin || !plugin->IsScenePropsPlugin()) {
        ReportFileError(LcOpFileStatus::eNO_LOADER, LcOpFileStatus::kKeyNoPlugin, name, progress);
        return LcOpFileStatus::eNO_LOADER;
    }
    LcUStringBuffer multi;
    LcUWideString::ExtractMultiString(name, &multi);
    LcUError::Log("LcOpKernel::LoadFile %s\n", multi.GetString() ? multi.GetString() : "");
    LcOpKernelFileData data{name, name, name, progress};
    return LoadCommon(static_cast<LcOpScenePropsPlugin *>(plugin), &data, 1);
}

template <class Plugin>
int LcOpKernel::LoadNative(Plugin *plugin, LcUChunkFile *file, LcOpProgress *progress,
                           const unsigned short *name)
{
    if (!file && !name)
        return LcOpFileStatus::eCANNOT_OPEN;
    if (!plugin) {
        ReportFileError(LcOpFileStatus::eNO_LOADER, LcOpFileStatus::kKeyNoPlugin, name, progress);
        return LcOpFileStatus::eNO_LOADER;
    }
    if (!file) {
        LcOpKernelFileData data{name, name, name, progress};
        return LoadCommon(plugin, &data, 1);
    }
    LcUWideStringBuffer display;
    MakeProgressFilename(name, &display);
    LcOpKernelFileData data{nullptr, nullptr, display.GetString(), progress};
    plugin->SetForcedFile(file);
    int status = LoadCommon(plugin, &data, 1);
    plugin->SetForcedFile(nullptr);
    return status;
}

int LcOpKernel::LoadTKD(LcUChunkFile *file, LcOpProgress *progress, const unsigned short *name)
{
    return LoadNative(dynamic_cast<LcOpQelPlugin *>(LcOpDB::GetTarnwickPlugin()), file, progress, name);
}

int LcOpKernel::LoadTKF(LcUChunkFile *file, LcOpProgress *progress, const unsigned short *name)
{
    return LoadNative(dynamic_cast<LcOpQelSetPlugin *>(LcOpDB::GetTarnwickSetPlugin()), file, progress, name);
}

int LcOpKernel::LoadCommon(LcOpScenePropsPlugin *plugin, LcOpKernelFileData *data, int fastMerge)
{
    // The event names the file in hand while it loads; the name it had is
    // put back on every way out.
    struct EventName
    {
        LcUWideString *m_name;
        LcUWideString m_kept;
        ~EventName() { *m_name = m_kept; }
    } eventName{&m_load_file_event.m_file_name, m_load_file_event.m_file_name};
    if (data->m_file_name)
        m_load_file_event.m_file_name = data->m_file_name;

    // A file set of exactly the models loaded already only brings its
    // review data: the models stay as they are instead of being read again.
    // Any other load starts from an empty review.
    LcOpProgress *progress = data->m_progress;
    if (fastMerge) {
        FastMergeStatus merged = TryFastMergeTkf(plugin, data, LcOpElementList::eOVERLAY_OVERLAY, progress);
        if (merged == eFAST_MERGE_FAILED)
            return GetLoadStatus();
        if (merged == eFAST_MERGE_DONE) {
            // The review is now the file set's, and takes its name.
            if (data->m_current_name)
                m_current_file_name = data->m_current_name;
            return FinishLoad(plugin);
        }
    }
    // A review kept on failure is emptied only once the document is in
    // hand: a model whole, a file set's list (its models, loaded after, are
    // each reported and skipped when they fail, as always).
    const int keep = m_keep_review_on_failed_load;
    std::unique_ptr<LcOpModel> aside;
    BegunSceneSet begun;
    if (keep) {
        ClearLoadStatus();
        if (LcOpScenePlugin::IsA(plugin)) {
            aside = std::make_unique<LcOpModel>();
            if (!LoadScene(static_cast<LcOpScenePlugin *>(plugin), data, aside.get()))
                return GetLoadStatus();
        } else if (LcOpSceneSetPlugin::IsA(plugin)) {
            if (!BeginSceneSet(static_cast<LcOpSceneSetPlugin *>(plugin), data, &begun))
                return GetLoadStatus();
        }
    }
    if (progress)
        progress->BeginSubOp(kClearShare, nullptr);
    if (keep)
        EmptyReview();
    else
        DeleteKernelContents();
    if (progress)
        progress->EndSubOp(1);

    {
        LcOpKernelWriteScope scope(this, ePART_LOAD_ALL, 1);
        // The status of a document read beside the review stays.
        if (!keep)
            ClearLoadStatus();
        m_page_in_failures_reported = 0;
        int loaded = 0;
        if (LcOpScenePlugin::IsA(plugin)) {
            LcOpModel *model = aside ? aside.release() : new LcOpModel;
            if (keep || LoadScene(static_cast<LcOpScenePlugin *>(plugin), data, model)) {
                AppendModel(model);
                LcOpScene *scene = model->GetScene();
                m_scene_set.EditElements().Swap(scene->EditProps().EditElements());
                m_scene_set.SetLinearUnits(model->GetLinearUnits());
                m_scene_set.SetUpVector(model->GetUpVector());
                m_scene_set.SetNorthVector(model->GetNorthVector());
                // The scene's list now holds what the review held before:
                // it goes first, so that the scene's initial view is its
                // own and not the emptied review's default camera.
                scene->EditProps().EditElements().Clear();
                AddSceneInitialView(model);
                SetRootPartition(model->GetPartition());
                model->ApplyToPartition(model->GetPartition());
                UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, kKeyUpdateRoot, progress);
                loaded = 1;
            } else {
                delete model;
            }
        } else if (LcOpSceneSetPlugin::IsA(plugin)) {
            m_scene_set.EditElements().Clear();
            loaded = LoadSceneSet(static_cast<LcOpSceneSetPlugin *>(plugin), data, &m_scene_set, &m_root, 1,
                                  keep ? &begun : nullptr);
        }
        if (m_root && m_root->GetLinearUnits())
            ModelUnitsChanged(0, m_root->GetLinearUnits());
        AddDefaultSceneProps();
        if (!loaded && GetFileCount() == 0)
            return GetLoadStatus();
        if (progress && progress->WasCanceled())
            ReportUpdateCancel(progress);
        UsedPlugin(plugin);
        if (m_root && !m_root->GetNumLights() && IsZero(m_root->GetGlobalAmbient()))
            AddDefaultSceneLights();
        if (data->m_current_name)
            m_current_file_name = data->m_current_name;
    }
    return FinishLoad(plugin);
}

int LcOpKernel::FinishLoad(LcOpScenePropsPlugin *plugin)
{
    plugin->PostLoad(this);
    ClearModifiedFlags();
    ClearUndo();
    RaiseEvent(&m_load_file_event);
    return GetLoadStatus() & kReturnedWarnings;
}

int LcOpKernel::LoadAutoCache(LcOpScenePlugin *plugin, const unsigned short *name, LcOpModel *model,
                              LcOpProgress *progress, LcOpCacheData *data, int isCacheFile)
{
    if (!isCacheFile && !LcOpAutoCache::IsReadAutoCache())
        return LcOpAutoCache::kNoCache;
    LcUWideStringBuffer display, text;
    DisplayName(name, &display);
    KeyText(kKeyReadCache, display.GetString(), &text);
    if (progress)
        progress->BeginSubOp(1.0, text.GetString());
    LcOpTarnwickScene *scene = nullptr;
    int status;
    {
        WorkingName working(progress, name);
        status =
            LcOpAutoCache::ReadAutoCacheEx(name, progress, plugin, this, &scene, 0, plugin ? 1 : 0, data);
    }
    data->SetLoadStatus(status);
    const int read = (status & LcOpAutoCache::kFailureBits) == 0;
    if (progress)
        progress->EndSubOp(read);
    if (read) {
        model->SetFromCache(1);
        model->SetNative(1);
        model->SetScene(scene);
        model->EditValidData() = data->GetValidData();
    }
    return status;
}

void LcOpKernel::MakeAutoCache(LcOpModel *model, LcOpProgress *progress)
{
    LcUWideStringBuffer text;
    KeyText(kKeyWriteCache, model->GetName().GetString(), &text);
    if (progress)
        progress->BeginSubOp(1.0, text.GetString());
    {
        WorkingName working(progress, model->GetFilename().GetString());
        LcOpScene *scene = model->ReleaseScene();
        LcOpAutoCache::WriteAutoCache(model->GetFilename().GetString(), nullptr, progress, &scene);
        // Whatever the write answered, the model goes on with a native
        // scene: the one the cache was written from when it was converted.
        if (scene && !scene->IsTarnwickScene())
            if (LcOpScene *made = LcOpAutoCache::MakeTarnwickScene(scene)) {
                delete scene;
                scene = made;
            }
        model->SetScene(scene);
        model->SetNative(1);
        model->SetFromCache(1);
    }
    if (progress)
        progress->EndSubOp(1);
}

int LcOpKernel::LoadScene(LcOpScenePlugin *plugin, LcOpKernelFileData *data, LcOpModel *model)
{
    LcOpProgress *progress = data->m_progress;
    if (data->m_file_name && !CheckFileCanOpen(data->m_file_name, progress))
        return 0;
    LcUWideString file(data->m_display_name ? data->m_display_name : kEmpty);
    LcUWideString current(data->m_current_name);
    struct EventName
    {
        LcUWideString *m_name;
        LcUWideString m_kept;
        ~EventName() { *m_name = m_kept; }
    } eventName{&m_load_file_event.m_file_name, m_load_file_event.m_file_name};
    m_load_file_event.m_file_name = file;

    // Caches stand beside local model files only; a remote model is always
    // read through its plug-in.
    const int mayCache =
        (plugin->GetCapBits() & kNoCacheCaps) == 0 && LcOpAutoCache::IsLocalName(data->m_file_name);
    if (data->m_file_name && LcOpTkcPlugin::IsTkcPlugin(plugin)) {
        // The file is itself a cache: the model is the one it records.
        LcOpCacheData cache;
        int status = LoadAutoCache(nullptr, data->m_file_name, model, progress, &cache, 1);
        if (!CheckLoadStatus(status, file.GetString(), progress))
            return 0;
        const LcUWideString &recorded = cache.GetSourceFilename();
        if (!recorded.IsEmpty()) {
            file = recorded;
            current = recorded;
        } else {
            model->EditValidData().Clear();
        }
    } else if (mayCache) {
        // A missing, old or invalid cache is silent: the plug-in reads.
        LcOpCacheData cache;
        LoadAutoCache(plugin, data->m_file_name, model, progress, &cache, 0);
    }
    const int fromCache = model->IsFromCache();

    LcUWideStringBuffer display;
    DisplayName(file.GetString(), &display);
    LcOpScene *scene = model->GetScene();
    const int native = plugin->IsTarnwickPlugin();
    if (!fromCache) {
        scene = plugin->CreateScene(this);
        if (!scene) {
            ReportFileError(LcOpFileStatus::eNO_LOADER, LcOpFileStatus::kKeyNotLoaded, file.GetString(),
                            progress);
            return 0;
        }
        // The geometry the plug-in builds in memory is handed to a scratch
        // page file of the scene's own: written there under memory
        // pressure while loading, and once drawn from the buffers it was
        // uploaded to, so that its arrays can go and be read back as a
        // document's pages are. No file is made until the first write; the
        // file access is the page file's own, so that it lives as long as
        // the shapes holding the page file and its blocks are not kept.
        if (!scene->GetScratchGeomPageFile())
            scene->SetScratchGeomPageFile(new LcOpScratchPageFile);
        double share = native ? kNativeLoadShare : mayCache ? kCachingLoadShare : kLoadShare;
        int status;
        {
            LcUWideStringBuffer text;
            KeyText(kKeyLoadModel, display.GetString(), &text);
            if (progress)
                progress->BeginSubOp(share, text.GetString());
            WorkingName working(progress, file.GetString());
            // Outside plug-ins may change the locale or the fault handlers.
            LcOpPluginCallGuard guard;
            try {
                status = plugin->Load(
                    scene, LcUWideString(data->m_file_name ? data->m_file_name : file.GetString()), progress);
            } catch (const std::bad_alloc &) {
                // Memory ran out inside the reader; what it built so far
                // goes with the scene below, and the pager's out-of-memory
                // makes the report say so.
                LcUPageExhausted::Report();
                status = LcOpFileStatus::eOUT_OF_MEMORY;
            }
        }
        if (progress)
            progress->EndSubOp(1);
        // A read that failed because the user cancelled the wait for the
        // network is a cancelled load, not a damaged file.
        if (LcOpFileStatus::IsFailure(status) && progress && progress->WasCanceled())
            status = LcOpFileStatus::eCANCELLED;
        if (!CheckLoadStatus(status, file.GetString(), progress)) {
            delete scene;
            return 0;
        }
        model->SetScene(scene);
        scene->Describe(&model->EditValidData());
        model->EditValidData().UpdateResolvedData(nullptr);
        if (native)
            model->EditValidData().Clear();
    }

    model->SetName(display.IsEmpty() ? file.GetString() : display.GetString());
    model->SetFilename(file.GetString());
    model->SetPluginName(plugin->GetName());
    if (native || fromCache)
        model->SetNative(1);
    LcOaPartition *partition = scene->GetPartition();
    // A plug-in that answers success without a model has loaded nothing:
    // that is reported like a file without usable contents.
    if (!partition) {
        CheckLoadStatus(LcOpFileStatus::eNOTHING_USABLE, file.GetString(), progress);
        return 0;
    }
    model->SetPartition(partition);
    model->SetLinearUnits((LcOaUnit::Linear)partition->GetLinearUnits());
    model->SetUpVector(Unit(partition->GetUpVector()));
    model->SetNorthVector(Unit(partition->GetNorthVector()));

    if (!current.IsNull()) {
        auto *xref = new LcOpCacheXref(display.GetString(), current.GetString());
        xref->UpdateResolvedData();
        model->EditValidData().AddXref(xref);
    }

    // The document's password is kept so that it is not asked for again.
    if (LcOaExPublishAttribute::GetClassType())
        if (auto *publish = static_cast<LcOaExPublishAttribute *>(
                partition->FindAttribute(LcOaExPublishAttribute::GetClassType())))
            if ((publish->GetFlags() & LcOaPublishAttribute::ePASSWORD_PROTECTED) &&
                !publish->GetPassword().IsEmpty())
                AddCachedPassword(publish->GetPassword().GetString());

    LcLTransform3f placement;
    if (LcOaTransform::GetClassType())
        if (auto *transform =
                static_cast<LcOaTransform *>(partition->FindAttribute(LcOaTransform::GetClassType())))
            transform->Execute(&placement);
    model->EditMatrix() = placement.GetLinear();
    model->EditTranslation() = placement.GetTranslation();

    int cancelled = 0;
    {
        LcUWideStringBuffer text;
        KeyText(kKeyCompleteModel, display.GetString(), &text);
        if (progress)
            progress->BeginSubOp(kCompleteShare, text.GetString());
        scene->InitialUpdate(progress);
        // A model the user stopped completing is not cached.
        cancelled = progress && progress->WasCanceled();
        if (progress)
            progress->EndSubOp(1);
    }
    if (!partition->GetTravRoot()) {
        CheckLoadStatus(LcOpFileStatus::eNOTHING_USABLE, file.GetString(), progress);
        return 0;
    }
    if (mayCache && !cancelled && !fromCache && LcOpAutoCache::IsWriteAutoCache())
        MakeAutoCache(model, progress);
    // The review keeps native scenes only: one of another plug-in is
    // converted over the same partition.
    if (model->GetScene() && !model->GetScene()->IsTarnwickScene()) {
        LcOpScene *outside = model->GetScene();
        if (LcOpScene *made = LcOpAutoCache::MakeTarnwickScene(outside)) {
            model->ReleaseScene();
            delete outside;
            model->SetScene(made);
            model->SetNative(1);
        }
    }
    return 1;
}

int LcOpKernel::BeginSceneSet(LcOpSceneSetPlugin *plugin, LcOpKernelFileData *data, BegunSceneSet *begun)
{
    LcOpProgress *progress = data->m_progress;
    if (data->m_file_name && !CheckFileCanOpen(data->m_file_name, progress))
        return 0;
    const unsigned short *setName = data->m_display_name ? data->m_display_name : kEmpty;
    LcOpProgress *setProgress = (plugin->GetCapBits() & LcOpPlugin::eCAP_LOAD_PROGRESS) ? progress : nullptr;
    int status;
    if (progress)
        progress->BeginSubOp(kSetHeaderShare, nullptr);
    {
        WorkingName working(progress, setName);
        status = plugin->LoadBegin(LcUWideString(data->m_file_name ? data->m_file_name : setName),
                                   &begun->m_read, &begun->m_context, setProgress);
    }
    if (progress)
        progress->EndSubOp(1);
    return CheckLoadStatus(status, setName, progress);
}

int LcOpKernel::LoadSceneSet(LcOpSceneSetPlugin *plugin, LcOpKernelFileData *data, LcOpSceneSet *set,
                             LcOaPartition **root, int invalidate, BegunSceneSet *begun)
{
    LcOpProgress *progress = data->m_progress;
    const unsigned short *setName = data->m_display_name ? data->m_display_name : kEmpty;
    LcOpProgress *setProgress = (plugin->GetCapBits() & LcOpPlugin::eCAP_LOAD_PROGRESS) ? progress : nullptr;

    BegunSceneSet here;
    if (!begun) {
        begun = &here;
        if (!BeginSceneSet(plugin, data, begun))
            return 0;
    }
    LcOpSceneSet &read = begun->m_read;
    void *context = begun->m_context;
    int status;
    const int listed = read.GetSceneRefs().GetSize();
    if (listed == 0) {
        // Nothing to load: the load is abandoned, which still lets the open
        // file set go.
        plugin->LoadEnd(context, nullptr, nullptr, nullptr);
        return 1;
    }

    set->SetLinearUnits(read.GetLinearUnits());
    set->SetUpVector(read.GetUpVector());
    set->SetNorthVector(read.GetNorthVector());
    set->EditSavedFilename() = read.GetSavedFilename();
    LcUWideStringBuffer setDisplay;
    DisplayName(setName, &setDisplay);

    // The models' names are stored as they were when the set was saved:
    // they resolve from the name it was saved under to where it is now.
    const unsigned short *savedName =
        read.GetSavedFilename().IsEmpty() ? setName : read.GetSavedFilename().GetString();
    int result = 1;
    if (progress)
        progress->BeginSubOp(kSetModelsShare, nullptr);
    for (int i = 0; i < listed; ++i) {
        const LcOpSceneRef *ref = read.GetSceneRefs().Get(i);
        LcUWideString resolved = ref->GetFilename();
        // A set opened from a web address that names a model off its own
        // site (another site, a file address, a local path outside the
        // folder the set was saved in) has that model refused, and says so.
        if (LcOpXrefResolver::IsRemote(setName) && !resolved.IsEmpty()) {
            LcUWideString confined = resolved;
            if (LcOpXrefResolver::ConfineToOrigin(savedName, setName, &confined) !=
                LcOpXrefResolver::eXREF_RESOLVED) {
                ReportFileError(LcOpFileStatus::eCANNOT_OPEN, LcOpFileStatus::kKeyCannotOpen,
                                resolved.GetString(), progress);
                continue;
            }
        }
        // A reference that cannot be found is skipped without a report.
        if (plugin->ResolveXRefNoDownload(savedName, LcUWideString(setName), &resolved) !=
            LcOpPlugin::eXREF_RESOLVED)
            continue;
        if (progress && progress->WasCanceled())
            break;
        if (progress)
            progress->BeginSubOp(1.0 / (double)(listed - i), resolved.GetString());
        WorkingName working(progress, resolved.GetString());
        int usable = 1;
        // Published documents are read where they are, by range when
        // remote; other files are fetched to a local file first.
        if (!LcUSysFile::HasFileExtensionW(resolved.GetString(), kTkdSuffix)) {
            if (progress)
                progress->BeginSubOp(kResolveShare, nullptr);
            LcUWideStringBuffer local;
            usable = LcUFileURL::ResolveURLName(resolved.GetString(), &local, progress);
            if (progress)
                progress->EndSubOp(1);
            if (usable)
                resolved = local.GetString();
        }
        LcOpScenePlugin *modelPlugin = nullptr;
        if (usable) {
            LcOpPlugin *named = LcOpDB::GetPluginByName(ref->GetPluginName().GetString());
            if (LcOpScenePlugin::IsA(named) &&
                static_cast<LcOpScenePlugin *>(named)->UnderstandsFile(resolved))
                modelPlugin = static_cast<LcOpScenePlugin *>(named);
            else if (LcOpFilePlugin *found = FindPluginForFile(resolved.GetString(), LcOpPlugin::eCAP_LOAD))
                if (LcOpScenePlugin::IsA(found))
                    modelPlugin = static_cast<LcOpScenePlugin *>(found);
            if (!modelPlugin)
                ReportFileError(LcOpFileStatus::eNO_LOADER, LcOpFileStatus::kKeyNoPlugin, setName, progress);
        }
        if (modelPlugin) {
            auto *model = new LcOpModel;
            LcOpKernelFileData modelData{resolved.GetString(), resolved.GetString(), resolved.GetString(),
                                         progress};
            if (LoadScene(modelPlugin, &modelData, model)) {
                LcUWideStringBuffer modelDisplay;
                DisplayName(resolved.GetString(), &modelDisplay);
                model->SetName(modelDisplay.GetString());
                model->SetPluginName(modelPlugin->GetName());
                model->SetFlags(ref->GetFlags());
                model->EditMatrix() = ref->GetMatrix();
                model->EditTranslation() = ref->GetTranslation();
                model->SetLinearUnits(ref->GetLinearUnits());
                model->SetUpVector(ref->GetUpVector());
                model->SetNorthVector(ref->GetNorthVector());
                model->SetOverrides(ref->GetOverrideValues(), ref->GetOverrideMask());
                set->EditSceneRefs().Append(model);
                LcOpElementList &modelElements = model->GetScene()->EditProps().EditElements();
                set->EditElements().SwapOver(modelElements, LcOpElementList::eOVERLAY_APPEND,
                                             model->GetName().GetString());
                AddSceneInitialView(model);
                model->GetScene()->EditProps().EditElements().Clear();
            } else {
                delete model;
                result = 0;
            }
        }
        if (progress)
            progress->EndSubOp(1);
    }
    if (progress) {
        progress->EndSubOp(1);
        progress->BeginSubOp(kSetRootShare, nullptr);
    }

    const int count = set->GetSceneRefs().GetSize();
    LcOaPartition *assembled = nullptr;
    if (count == 1) {
        auto *model = dynamic_cast<LcOpModel *>(set->EditSceneRefs().Edit(0));
        assembled = model ? model->GetPartition() : nullptr;
        if (assembled) {
            model->ApplyToPartition(assembled);
            assembled->Ref();
        }
    } else if (count > 1) {
        assembled = new LcOaPartition(1);
        assembled->Ref();
        assembled->SetLinearUnits(set->GetLinearUnits());
        AddModelPartition(0, count, assembled, set, invalidate);
    }
    if (assembled) {
        assembled->SetUpVector(set->GetUpVector());
        assembled->SetNorthVector(set->GetNorthVector());
        if (root == &m_root) {
            SetRootPartition(assembled);
            UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, kKeyUpdateRoot, progress);
            SetRootPartition(nullptr);
        } else {
            assembled->Update(LcOaPartition::eUPDATE_IF_NEEDED);
        }
    }
    if (count > 1 && invalidate)
        for (int i = 0; i < count; ++i)
            if (auto *model = dynamic_cast<LcOpModel *>(set->EditSceneRefs().Edit(i)))
                if (model->GetPartition())
                    model->GetPartition()->Invalidate();
    if (progress)
        progress->EndSubOp(1);

    int merge = root == &m_root && count >= 2 && assembled &&
                LcUSysRegistry::GetBoolean("Merge Duplicate Geometry", "On Load TKF", 1, 11);
    if (merge && progress)
        progress->BeginSubOp(kSetRootShare, nullptr);
    status = plugin->LoadEnd(context, &read, assembled, setProgress);
    if (merge && progress)
        progress->EndSubOp(1);
    if (!CheckLoadStatus(status, setName, progress)) {
        if (assembled)
            assembled->Unref();
        set->Clear();
        return 0;
    }
    if (merge) {
        if (progress)
            progress->BeginSubOp(1.0, LcUResource::FindString("zupqel_merge_duplicates", kEmpty));
        assembled->MergeDuplicateGeometry(progress);
        if (progress)
            progress->EndSubOp(1);
    }
    set->EditElements().SwapOver(read.EditElements(), LcOpElementList::eOVERLAY_OVERLAY,
                                 setDisplay.GetString());
    if (root == &m_root) {
        SetRootPartition(assembled);
        if (assembled)
            assembled->Unref();
    } else {
        *root = assembled;
    }
    return result;
}
