// The kernel's models and its root partition: finding models by index and
// by path, assembling the root from the models' partitions, bringing it up
// to date, the view a newly loaded model brings, and the lights of a scene
// that has none.
#include <string.h>

#include <memory>
#include <vector>

#include "document/LcOpScratchPageFile.h"
#include "error/LcUError.h"
#include "find/LcOpFindSelectionLocator.h"
#include "kernel/LcOpKernel.h"
#include "kernel/LcOpKernelPlugins.h"
#include "light/LcOaDistantLight.h"
#include "model/LcOpModel.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "plugin/LcOpPlugin.h"
#include "progress/LcOpProgress.h"
#include "scene/LcOpScene.h"
#include "scene/LcOpSceneCreator.h"
#include "scene/LcOpTarnwickScene.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpSelectionElement.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

// The direction of the first default light; the second shines the other way.
constexpr double kDefaultLightDirection[3] = {0.371, 0.743, -0.557};
// The colour of the second default light and the default ambient colour,
// single-precision values as the lights have always stored them.
constexpr float kSecondLightColor = 0.7f;
constexpr float kDefaultAmbient = 0.3f;

int IsZero(const LcLVec3f &v)
{
    return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
}

} // namespace

int LcOpKernel::GetFileCount() const
{
    return m_scene_set.GetSceneRefs().GetSize();
}

LcOpModel *LcOpKernel::GetModel(int i) const
{
    if (i < 0 || i >= GetFileCount())
        return nullptr;
    // The kernel's scene set holds models; a bare reference (as a document's
    // list of models reads them) answers none. Asked for every path a box
    // selection takes, so no dynamic cast.
    LcOpSceneRef *ref = m_scene_set.EditSceneRefs().Edit(i);
    return ref ? ref->AsModel() : nullptr;
}

LcOpTarnwickScene *LcOpKernel::GetQelScene(int i) const
{
    LcOpModel *model = GetModel(i);
    if (!model || !model->IsNative())
        return nullptr;
    return dynamic_cast<LcOpTarnwickScene *>(model->GetScene());
}

int LcOpKernel::GetSceneStats(int i, LcUWideStringBuffer *out) const
{
    LcOpModel *model = GetModel(i);
    if (!model || !model->GetScene() || !out)
        return 0;
    return model->GetScene()->SceneStats(out);
}

void LcOpKernel::CalcPreciseFragmentTransformOverrideFlags()
{
    for (int i = 0; i < GetFileCount(); ++i)
        if (LcOpModel *model = GetModel(i))
            if (model->GetPartition())
                model->GetPartition()->CalcPreciseFragmentTransformOverrideFlags();
}

void LcOpKernel::AddCachedPassword(const unsigned short *password)
{
    if (!password || !*password)
        return;
    for (const std::unique_ptr<LcUWideString> &held : m_cached_passwords)
        if (LcUWideString::Equal(held->GetString(), password))
            return;
    m_cached_passwords.push_back(std::make_unique<LcUWideString>(password));
}

const unsigned short *LcOpKernel::GetCachedPassword(int i) const
{
    if (i < 0 || i >= GetNumCachedPasswords())
        return nullptr;
    return m_cached_passwords[(size_t)i]->GetString();
}

void LcOpKernel::WipeCachedPasswords()
{
    for (const std::unique_ptr<LcUWideString> &held : m_cached_passwords)
        if (const unsigned short *text = held->GetString())
            // The string owns its buffer; explicit_bzero is not optimised away.
            explicit_bzero(const_cast<unsigned short *>(text),
                           sizeof(unsigned short) * (size_t)held->GetLength());
    m_cached_passwords.clear();
}

const LcOaPathLink *LcOpKernel::FileToPath(int i) const
{
    LcOpModel *model = GetModel(i);
    LcOaPartition *partition = model ? model->GetPartition() : nullptr;
    if (!partition)
        return nullptr;
    if (partition == m_root)
        return m_root->GetRootLink();
    if (m_root && m_root->GetRootLink())
        if (LcOaPathLink *link = m_root->GetRootLink()->FindChild(partition))
            return link;
    return partition->GetFirstInstance();
}

int LcOpKernel::PathToFile(const LcOaPathLink *link) const
{
    if (!link)
        return -1;
    int count = GetFileCount();
    if (count == 1) {
        LcOpModel *model = GetModel(0);
        return model && link->GetHead() == model->GetPartition() ? 0 : -1;
    }
    if (!link->GetParent())
        return -1;
    // The root's child on the path: the link just below the head.
    const LcOaPathLink *below = link;
    while (below->GetParent() && below->GetParent()->GetParent())
        below = below->GetParent();
    for (int i = 0; i < count; ++i) {
        LcOpModel *model = GetModel(i);
        if (model && model->GetPartition() && model->GetPartition() == below->GetNode())
            return i;
    }
    return -1;
}

LcOaPartition *LcOpKernel::PathToUnitPartition(const LcOaPathLink *link) const
{
    if (!link || !m_root || link->GetHead() != m_root)
        return nullptr;
    if (GetFileCount() <= 1 || link->GetLength() < 3)
        return m_root;
    const LcOaPathLink *below = link;
    while (below->GetParent() && below->GetParent()->GetParent())
        below = below->GetParent();
    LcOaNode *node = below->GetNode();
    return node && node->IsPartition() ? static_cast<LcOaPartition *>(node) : nullptr;
}

void LcOpKernel::AppendModel(LcOpModel *model)
{
    if (model)
        m_scene_set.EditSceneRefs().Append(model);
}

void LcOpKernel::AddSceneInitialView(LcOpModel *model)
{
    LcOpScene *scene = model ? model->GetScene() : nullptr;
    if (!scene)
        return;
    int viewIndex = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
    if (viewIndex < 0)
        return;
    LcOpElementList &elements = m_scene_set.EditElements();
    const LcOpPlugin *plugin = dynamic_cast<const LcOpPlugin *>(scene->GetCreator());
    if (!elements.GetElement(viewIndex) && plugin && (plugin->GetCapBits() & LcOpPlugin::eCAP_INITIAL_VIEW)) {
        LcNvViewPoint viewpoint;
        scene->InitializeViewPoint(&viewpoint);
        auto *made = static_cast<LcOpCurrentViewElement *>(elements.RequireElement(viewIndex));
        *made->Edit() = LcOpAnonView();
        *made->Edit()->EditViewPoint() = viewpoint;
    }
    auto *current = static_cast<LcOpCurrentViewElement *>(elements.RequireElement(viewIndex));
    if (!current)
        return;
    if (!current->GetViewPoint().HasPart(LcNvViewPoint::eCAMERA))
        scene->DefaultInitializeViewPoint(current->Edit()->EditViewPoint());

    LcOaPartition *partition = scene->GetPartition();
    if (!partition)
        return;
    const LcNvViewPoint &viewpoint = current->GetViewPoint();
    if (IsZero(partition->GetUpVector())) {
        if (viewpoint.HasPart(LcNvViewPoint::eWORLD_UP_VECTOR))
            partition->SetUpVector(viewpoint.GetWorldUpVector());
        else
            partition->SetUpVector(LcLVec3f(0.0, 1.0, 0.0));
    }
    const LcLVec3f &up = partition->GetUpVector();
    LcLUnitVec3f modelUp;
    modelUp.SetUnitValue(up[0], up[1], up[2]);
    model->SetUpVector(modelUp);
    if (IsZero(m_scene_set.GetUpVector()))
        m_scene_set.SetUpVector(modelUp);

    partition->MakeNorthVectorOrthogonalToUp();
    const LcLVec3f &north = partition->GetNorthVector();
    LcLUnitVec3f modelNorth;
    modelNorth.SetUnitValue(north[0], north[1], north[2]);
    model->SetNorthVector(modelNorth);
    if (IsZero(m_scene_set.GetNorthVector()))
        m_scene_set.SetNorthVector(modelNorth);
}

void LcOpKernel::AddModelPartition(int first, int last, LcOaPartition *root, LcOpSceneSet *set, int compact)
{
    if (!root || !set)
        return;
    LcLVec3f ambient = root->GetGlobalAmbient();
    LcOpSceneRefList &refs = set->EditSceneRefs();
    if (first < 0)
        first = 0;
    if (last > refs.GetSize())
        last = refs.GetSize();
    for (int i = first; i < last; ++i) {
        LcOpModel *model = dynamic_cast<LcOpModel *>(refs.Edit(i));
        LcOaPartition *partition = model ? model->GetPartition() : nullptr;
        if (!partition)
            continue;
        model->ApplyToPartition(partition);
        partition->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, compact);
        root->AddChild(partition);
        const LcLVec3f &own = partition->GetGlobalAmbient();
        for (int c = 0; c < 3; ++c)
            if (own[c] > ambient[c])
                ambient[c] = own[c];
        // Lights the root holds already, equal in every field, are not
        // added twice.
        for (int l = 0; l < partition->GetNumLights(); ++l) {
            LcOaLight *light = partition->GetLight(l);
            int held = 0;
            for (int r = root->GetNumLights(); r-- > 0 && !held;)
                held = root->GetLight(r)->Equals(light);
            if (!held)
                root->AddLight(light);
        }
    }
    root->SetGlobalAmbient(ambient);
}

void LcOpKernel::AddModelPartition(int first, int last)
{
    AddModelPartition(first, last, m_root, &m_scene_set, 1);
}

void LcOpKernel::UpdateRootPartition(int style, int key, LcOpProgress *progress)
{
    if (progress) {
        LcOpKernelPlugins *plugins = LcOpKernelPlugins::Get();
        progress->BeginSubOp(1.0, plugins ? plugins->LookupResourceString(kResourceModule, key) : nullptr);
    }
    if (m_root) {
        // Viewers skip a partition under its update lock; the update itself
        // must run.
        int locked = m_root->IsUpdateLock();
        if (locked)
            m_root->SetUpdateLock(0);
        m_root->Update(style);
        if (locked)
            m_root->SetUpdateLock(1);
    }
    // Paths into the contents as they were before the update point nowhere.
    if (LcOpElement *e = RequireElementNamed(LcOpSelectionElement::kClassName))
        static_cast<LcOpSelectionElement *>(e)->Set(LcOpSelection(), LcOpFindSelectionLocator());
    m_highlighted.SelectNone();
    // The loaded geometry is no longer paged out through the models'
    // scratch files, and nothing more is handed to them (a later hand-over
    // would start a job again); what was written there still pages back in.
    for (int i = 0; i < GetFileCount(); ++i) {
        LcOpModel *model = GetModel(i);
        LcOpScene *scene = model ? model->GetScene() : nullptr;
        if (auto *scratch =
                scene ? dynamic_cast<LcOpScratchPageFile *>(scene->GetScratchGeomPageFile()) : nullptr) {
            scratch->FinishAppend();
            scratch->RemovePageOut();
        }
    }
    if (progress)
        progress->EndSubOp(1);
    if (m_root && m_root->GetTravRoot())
        LcUError::Log("Update Root Partition: %d tris\n", (int)m_root->GetNumTris());
    else
        LcUError::Log("Update Root Partition: No partition\n");
    LcUPage::LogMemStats();
}

void LcOpKernel::AddDefaultSceneLights()
{
    if (!m_root)
        return;
    LcLUnitVec3f direction(kDefaultLightDirection[0], kDefaultLightDirection[1], kDefaultLightDirection[2]);
    auto *key = new LcOaDistantLight;
    key->SetColor(LcLVec3f(1.0, 1.0, 1.0));
    key->SetDirection(direction);
    auto *fill = new LcOaDistantLight;
    double grey = (double)kSecondLightColor;
    fill->SetColor(LcLVec3f(grey, grey, grey));
    fill->SetDirection(LcLUnitVec3f(-direction[0], -direction[1], -direction[2]));
    m_root->AddLight(key);
    m_root->AddLight(fill);
    double ambient = (double)kDefaultAmbient;
    m_root->SetGlobalAmbient(LcLVec3f(ambient, ambient, ambient));
}
