/*
 * Adds to the base kernel a current tool, watchers and page-outs that it owns, and a cache of
 * element records indexed by element class. A tool change is written to the tool element under a
 * lock; m_tool is a copy that ReadTool refreshes at construction and from AcceptUpdate.
 * AcceptUpdate also drops the cached records an update has made stale, except while
 * ApplyElementRecord is writing, since that method puts the applied record into the cache itself.
 */
#include "tool/LcOpKernelTool.h"

#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"
#include "error/LcUComponent.h"
#include "paging/LcUPage.h"
#include "record/LcOpElementRecord.h"
#include "standard/LcOpCurrentViewElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpLock.h"
#include "tool/LcOpKernelPageOut.h"
#include "tool/LcOpToolElement.h"
#include "viewer/LcOaViewer.h"
#include "viewer/LcOpKernelViewer.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

LcUComponent s_component;

} // namespace

int LcOpKernelTool::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpKernelTool", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpKernel::Initialise();
    LcOpInputHandler::Initialise();
    LcOpRenderHandler::Initialise();
    LcOpToolElement::Initialise();
    return 1;
}

int LcOpKernelTool::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    // The components end in the reverse of their starting order, the base kernel last.
    LcOpToolElement::Terminate();
    LcOpRenderHandler::Terminate();
    LcOpInputHandler::Terminate();
    LcOpKernel::Terminate();
    return 1;
}

int LcOpKernelTool::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpKernelTool::GetComponent()
{
    return &s_component;
}

const LcOpElementClass *LcOpKernelTool::GetToolElementClass()
{
    return LcOpToolElement::GetClass();
}

LcOpKernelTool::LcOpKernelTool(LcOpKernelViewer *viewer) : LcOpKernel(viewer)
{
    LcUPage::AddPageOutObserver(this);
    ReadTool();
}

LcOpKernelTool::~LcOpKernelTool()
{
    // Unregistered first, so no page-out callback reaches a kernel that is being dismantled.
    LcUPage::RemovePageOutObserver(this);
    // The watchers go while the base kernel still exists, because its destructor runs after this
    // body.
    for (LcOpStateWatcher *watcher : m_state_watchers)
        delete watcher;
    m_state_watchers.clear();
    for (LcOpKernelPageOut *pageOut : m_page_outs) {
        // Taken off the page list before deletion, so the list never keeps a pointer to a deleted
        // object.
        LcUPage::RemovePageOut(pageOut);
        delete pageOut;
    }
    m_page_outs.clear();
    DropAllRecords();
}

// A missing tool element counts as eNORMAL.
void LcOpKernelTool::ReadTool()
{
    const LcOpToolElement *element = LcOpToolElement::Get(GetElementList());
    m_tool = element ? (Tool)element->GetTool() : eNORMAL;
}

// Does not assign m_tool; the new value is read back when AcceptUpdate sees the tool element's
// update. With a watcher the write goes through it, otherwise through a lock of the kernel's own.
void LcOpKernelTool::SetTool(Tool tool, LcOpStateWatcher *watcher)
{
    if (tool == m_tool)
        return;
    const LcOpElementClass *toolClass = GetToolElementClass();
    int index = LcOpToolElement::GetClassIndex();
    // The block joins the tool write and the paradigm write into one edit, so each path must reach
    // EndEdit.
    BeginEdit(nullptr);
    if (toolClass) {
        if (watcher) {
            if (watcher->BeginWrite(toolClass, 0)) {
                // The watcher's lock can be gone even after a successful BeginWrite, so it is
                // checked, and EndWrite is called either way to balance the count.
                if (LcOpLock *lock = watcher->GetWriteLock())
                    if (auto *element = static_cast<LcOpToolElement *>(EditElement(index, lock)))
                        element->SetTool((LcOpToolElement::Tool)tool);
                watcher->EndWrite(1);
            }
        } else {
            LcOpAutoLock lock(toolClass, this, 0);
            if (lock.IsLocked())
                if (auto *element = static_cast<LcOpToolElement *>(EditElement(index, lock)))
                    element->SetTool((LcOpToolElement::Tool)tool);
        }
    }
    // Going back to eNORMAL leaves the view's paradigm as it is.
    if (tool != eNORMAL)
        SetAppParadigm(watcher);
    EndEdit();
}

void LcOpKernelTool::SetAppParadigm(LcOpStateWatcher *watcher)
{
    // A view already in eAPP is left alone, which avoids an empty change. A view without the
    // paradigm part counts as not set and is written.
    const LcNvViewPoint *view = GetCurrentView();
    if (view && view->HasPart(LcNvViewPoint::ePARADIGM) && view->GetParadigm() == LcNvViewPoint::eAPP)
        return;
    int index = LcOpCurrentViewElement::GetClassIndex();
    if (index < 0)
        return;
    // The paradigm is written under the write lock, so that the change is
    // recorded for undo and every viewer hears of it.
    auto apply = [&](LcOpLock *lock) {
        if (auto *element = static_cast<LcOpCurrentViewElement *>(EditElement(index, lock)))
            element->Edit()->EditViewPoint()->SetParadigm(LcNvViewPoint::eAPP);
    };
    if (watcher) {
        if (watcher->BeginWrite(LcOpPluginEnum::ePART_CURRENT_VIEW)) {
            apply(watcher->GetWriteLock());
            watcher->EndWrite(1);
        }
        // A watcher that is refused the write ends the attempt; the kernel does not fall back to
        // its own lock.
        return;
    }
    LcOpAutoLock lock(this, LcOpPluginEnum::ePART_CURRENT_VIEW);
    if (lock.IsLocked())
        apply(lock);
}

// Takes ownership: the destructor deletes every entry, so add each watcher once and do not delete
// it elsewhere.
void LcOpKernelTool::AddStateWatcher(LcOpStateWatcher *watcher)
{
    if (watcher)
        m_state_watchers.push_back(watcher);
}

void LcOpKernelTool::AddPageOut(LcOpKernelPageOut *pageOut)
{
    if (!pageOut)
        return;
    LcUPage::AddPageOut(pageOut);
    m_page_outs.push_back(pageOut);
}

// The pointer is borrowed from the cache. Null means an index out of range or an empty slot.
const LcOpElementRecord *LcOpKernelTool::GetCachedRecord(int classIndex) const
{
    return classIndex >= 0 && classIndex < (int)m_records.size() ? m_records[(size_t)classIndex] : nullptr;
}

// Each filled slot holds one reference. The index must not be negative and the record not null.
// With 3 slots, index 7 grows the table to 8 and leaves the new slots null until filled.
void LcOpKernelTool::CacheRecord(int classIndex, LcOpElementRecord *record)
{
    if ((int)m_records.size() <= classIndex)
        m_records.resize((size_t)classIndex + 1, nullptr);
    LcOpElementRecord *&slot = m_records[(size_t)classIndex];
    if (slot == record)
        return;
    // The new reference is taken before the old one is released, and the slot changes last.
    record->Ref();
    if (slot)
        slot->Unref();
    slot = record;
}

void LcOpKernelTool::DropRecord(int classIndex)
{
    if (classIndex < 0 || classIndex >= (int)m_records.size())
        return;
    if (LcOpElementRecord *record = m_records[(size_t)classIndex]) {
        // Emptied before the release, so code run by the release cannot find the old pointer here.
        m_records[(size_t)classIndex] = nullptr;
        record->Unref();
    }
}

void LcOpKernelTool::DropAllRecords()
{
    // The swap empties the cache before any record is released, for the same reason as in
    // DropRecord.
    std::vector<LcOpElementRecord *> records;
    records.swap(m_records);
    for (LcOpElementRecord *record : records)
        if (record)
            record->Unref();
}

// Returns the cached record if there is one, since AcceptUpdate removes records whose element has
// changed. The cache keeps the reference, so a caller that holds the result past a later update
// must Ref it.
LcOpElementRecord *LcOpKernelTool::CaptureElement(int classIndex)
{
    if (classIndex < 0 || !GetPartition())
        return nullptr;
    if (classIndex < (int)m_records.size() && m_records[(size_t)classIndex])
        return m_records[(size_t)classIndex];
    auto *record = new LcOpElementRecord;
    record->Capture(GetPartition(), GetElementList(), classIndex);
    CacheRecord(classIndex, record);
    return record;
}

void LcOpKernelTool::ApplyElementRecord(LcOpElementRecord *record, LcOpNotify *notify)
{
    if (!record)
        return;
    int index = record->GetElementIndex();
    // The cached record already matches the element, so applying it again would only cause a
    // needless update.
    if (index >= 0 && GetCachedRecord(index) == record)
        return;
    const LcOpElementClass *elementClass = LcOpElement::GetClass(index);
    if (!elementClass)
        return;
    // The caller's reference may be the record's only one until the cache
    // takes its own below.
    record->Ref();
    // Keeps AcceptUpdate from dropping records for the updates this write causes.
    m_applying_record = 1;
    if (notify) {
        if (LcOpLock *lock = Lock(elementClass, eACCESS_WRITE, notify, 0)) {
            record->Apply(this, lock);
            // An element lock has no parts to report; a class locked through its part reports the
            // lock's own mask.
            Update(lock, lock->GetLockType() == eLOCK_ELEMENT ? ePART_NONE : (Part)lock->GetParts());
            Unlock(lock);
        }
    } else {
        LcOpAutoLock lock(elementClass, this, 0);
        if (lock.IsLocked())
            record->Apply(this, lock);
    }
    m_applying_record = 0;
    CacheRecord(index, record);
    record->Unref();
}

void LcOpKernelTool::ApplyElementRecordList(const LcOpElementRecordList &records, LcOpNotify *notify)
{
    for (int i = 0; i < records.Size(); ++i)
        ApplyElementRecord(records[i], notify);
}

// Runs the base class first and returns its answer unchanged; the work here only refreshes the
// tool and the cache.
int LcOpKernelTool::AcceptUpdate(const LcOpLock *lock, unsigned mask)
{
    int accepted = LcOpKernel::AcceptUpdate(lock, mask);
    LockType type = lock->GetLockType();
    const LcOpElementClass *toolClass = GetToolElementClass();
    int elementLock = type == eLOCK_ELEMENT;
    if ((elementLock && toolClass && lock->GetObject() == toolClass) ||
        (type != eLOCK_EVENT && (mask & kModelChangedPart)))
        ReadTool();
    if (!m_applying_record && !m_records.empty()) {
        // An element lock's object is its class, so one record goes and the mask is not consulted.
        if (elementLock) {
            DropRecord(static_cast<const LcOpElementClass *>(lock->GetObject())->GetIndex());
        } else if (type != eLOCK_EVENT) {
            if (mask & kModelChangedPart)
                DropAllRecords();
            else
                for (unsigned bit = 1; bit; bit <<= 1)
                    if (mask & bit)
                        DropRecord(ElementClassIndexForPart(bit));
        }
    }
    return accepted;
}

void LcOpKernelTool::BeginPageOut()
{
    if (LcOaViewer *viewer = GetMainViewer())
        viewer->MemoryStatsSample();
}

void LcOpKernelTool::EndPageOut(LcUPage::PageOutStatus status)
{
    // A zero status takes no second sample; otherwise this one pairs with the sample from
    // BeginPageOut.
    if (status)
        if (LcOaViewer *viewer = GetMainViewer())
            viewer->MemoryStatsSample();
}
