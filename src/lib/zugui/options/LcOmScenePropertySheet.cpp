// The scene property sheet.

#include "options/LcOmScenePropertySheet.h"

#include "options/LcOmScenePropertyPage.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOpSceneSet.h"
#include "standard/LcOpBackgroundElement.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpHeadlightElement.h"
#include "standard/LcOpSpeedElement.h"
#include "vector/LcLVec3f.h"

namespace
{

// The elements the sheet backs up and puts back on Cancel.
constexpr LcOpPluginEnum::Part kBackedUp[] = {LcOpPluginEnum::ePART_BACKGROUND,
                                              LcOpPluginEnum::ePART_HEADLIGHT, LcOpPluginEnum::ePART_SPEED,
                                              LcOpPluginEnum::ePART_CULLING};

// to's element of part becomes a copy of from's; without one in from, to
// has none either.
void CopyProp(LcOpSceneProps *to, const LcOpSceneProps &from, LcOpPluginEnum::Part part)
{
    // Serves both directions: filling the backup in the constructor and writing it back on Cancel.
    // An element added while the sheet was open has no counterpart in the backup, so restoring
    // removes it.
    if (const LcOpElement *element = from.GetProp(part)) {
        if (LcOpElement *edit = to->EditProp(part))
            edit->CopyFrom(element);
    } else if (to->HasProp(part)) {
        to->RemovePropA(part);
    }
}

} // namespace

// The state hands out its scene set and partition as const; the casts are needed because the pages
// edit both in place. The backup is taken here, before a page can be added and change anything.
// With a null state all pointers stay null and Init answers 0.
LcOmScenePropertySheet::LcOmScenePropertySheet(LcOpState *state, QWidget *parent)
    : LcOmOptionsSheet("Scene Properties", parent), m_state(state),
      m_props(state ? const_cast<LcOpSceneSet *>(state->GetSceneSet()) : nullptr),
      m_partition(state ? const_cast<LcOaPartition *>(state->GetPartition()) : nullptr)
{
    setWindowTitle(QStringLiteral("Scene Properties"));
    if (m_props)
        for (LcOpPluginEnum::Part part : kBackedUp)
            CopyProp(&m_backup, *m_props, part);
    if (m_partition) {
        // The scene light belongs to the partition, not to the scene properties, so CopyProp
        // cannot cover it and it is saved apart.
        const LcLVec3f &light = m_partition->GetGlobalAmbient();
        for (int i = 0; i < 3; ++i)
            m_scene_light[i] = light[i];
    }
    m_default_props.AddDefaultSceneProps(LcOaUnit::eMETRES);
}

LcOmScenePropertySheet::~LcOmScenePropertySheet()
{
    // Unlocking calls into the pages, so they must still be alive here. Their sheet pointer is
    // cleared afterwards, so that a page living longer finds no sheet rather than a dangling one.
    UnlockAll();
    for (LcOmScenePropertyPage *page : m_scene_pages)
        page->SetScenePropertySheet(nullptr);
}

LcOmScenePropertyPage *LcOmScenePropertySheet::ScenePage(int index) const
{
    return index >= 0 && index < int(m_scene_pages.size()) ? m_scene_pages[size_t(index)] : nullptr;
}

void LcOmScenePropertySheet::AddScenePage(LcOmScenePropertyPage *page, const QString &title)
{
    if (!page)
        return;
    // The page reaches the scene data through the sheet, so this must come before SetValues and
    // SaveState. The page's parts are only collected below; Init locks them, so a page has to be
    // added before Init runs.
    page->SetScenePropertySheet(this);
    page->SetValues();
    page->SaveState();
    m_scene_pages.push_back(page);
    AddPage(page, title);
    m_parts |= page->GetParts();
}

int LcOmScenePropertySheet::Init()
{
    if (!m_state)
        return 0;
    // Bit i of a part mask belongs to slot i: parts of 0x5 take their locks in slots 0 and 2.
    for (int i = 0; i < kLockSlots; ++i) {
        if (!(m_parts & (1u << i)))
            continue;
        m_locks[i] = m_state->Lock(1u << i, LcOpPluginEnum::eACCESS_WRITE, this);
        if (!m_locks[i]) {
            UnlockAll();
            return 0;
        }
    }
    for (LcOmScenePropertyPage *page : m_scene_pages)
        if (!page->LockState()) {
            // This calls UnlockState on every page, also on those whose LockState failed or was
            // not reached, so a page's UnlockState has to cope with holding no lock.
            UnlockAll();
            return 0;
        }
    return 1;
}

void LcOmScenePropertySheet::Term()
{
    UnlockAll();
}

void LcOmScenePropertySheet::UnlockAll()
{
    for (LcOpLock *&lock : m_locks)
        if (lock) {
            // The slot is emptied before the state is called, so a call back into the sheet finds
            // no stale lock, and a second UnlockAll, as from Term and then the destructor,
            // releases nothing twice.
            LcOpLock *held = lock;
            lock = nullptr;
            if (m_state)
                m_state->Unlock(held);
        }
    for (LcOmScenePropertyPage *page : m_scene_pages)
        page->UnlockState();
}

void LcOmScenePropertySheet::UpdateAll(unsigned parts)
{
    // Only parts whose lock is held are announced. With locks in slots 0 and 2, parts of 0x6
    // update just 0x4.
    for (int i = 0; i < kLockSlots; ++i)
        if (m_locks[i] && (parts & (1u << i)) && m_state)
            m_state->Update(m_locks[i], LcOpPluginEnum::Part(1u << i));
    for (LcOmScenePropertyPage *page : m_scene_pages)
        page->UpdateState();
}

void LcOmScenePropertySheet::SetSheetModified(unsigned parts)
{
    m_modified_parts |= parts;
    m_apply_pending = 1;
    m_cancel_pending = 1;
}

void LcOmScenePropertySheet::OnApplySheet()
{
    if (!m_apply_pending)
        return;
    // Only the apply flag is cleared; m_cancel_pending stays set, so edits already applied can
    // still be cancelled.
    m_apply_pending = 0;
    for (LcOmScenePropertyPage *page : m_scene_pages) {
        page->SetModified(0);
        if (page->m_modified) {
            page->m_applied = 1;
            page->m_modified = 0;
        }
    }
    UpdateAll(m_modified_parts);
    // Applied parts add up over several applies: 0x1 and later 0x4 leave 0x5, which is what Cancel
    // announces.
    m_applied_parts |= m_modified_parts;
    m_modified_parts = 0;
}

void LcOmScenePropertySheet::OnCancelSheet()
{
    if (!m_cancel_pending)
        return;
    // Cleared first, so that when several pages forward the same Cancel, the restore runs once.
    m_cancel_pending = 0;
    OnCancel();
}

void LcOmScenePropertySheet::OnCancel()
{
    // Edits not yet applied are in the scene already, so they have to be copied back too. They
    // need no announcement, since the state was not told of them.
    if (m_modified_parts || m_applied_parts) {
        if (m_props)
            for (LcOpPluginEnum::Part part : kBackedUp)
                CopyProp(m_props, m_backup, part);
        if (m_partition)
            m_partition->SetGlobalAmbient(LcLVec3f(m_scene_light[0], m_scene_light[1], m_scene_light[2]));
        m_modified_parts = 0;
    }
    for (LcOmScenePropertyPage *page : m_scene_pages)
        if (page->m_modified || page->m_applied) {
            page->RestoreState();
            page->m_modified = 0;
            page->m_applied = 0;
        }
    // Comes last, when elements, light and page state are all back, so that whoever reads the
    // scene on the update finds the restored values.
    UpdateAll(m_applied_parts);
    m_applied_parts = 0;
}

void LcOmScenePropertySheet::StartInteractive()
{
    // A drag reports many moves, but the host's hook runs once for each drag.
    if (m_interactive)
        return;
    m_interactive = 1;
    OnStartInteractive();
}

void LcOmScenePropertySheet::EndInteractive()
{
    if (!m_interactive)
        return;
    m_interactive = 0;
    OnEndInteractive();
}

void LcOmScenePropertySheet::Revoke(LcOpLock *lock)
{
    for (LcOpLock *&held : m_locks)
        if (held == lock) {
            // Emptied before the reject below, so that neither the updates of a cancel nor a later
            // UnlockAll use a lock the state has taken back.
            held = nullptr;
            break;
        }
    // The sheet closes as a Cancel would, putting back what it changed.
    if (isVisible())
        reject();
}
