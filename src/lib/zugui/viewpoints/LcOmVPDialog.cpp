/*
 * Steps through the redline tags of the saved views and keeps references to the current, previous
 * and next one. A reference is an id with its position in the tag walk, and both must still match
 * when it is used, which is how a reference gone stale is noticed. Find locates a tag by number or
 * at either end of the walk and hands it to Refresh, which works out the neighbours and can recall
 * the tag's view. The commands go through these two, and Initialise must have run before them, as
 * the shared state and the tag plug-in are set up there.
 */
#include "viewpoints/LcOmVPDialog.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "app/LcOmMessageBox.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "plugindb/LcOpDB.h"
#include "redline/LcOpRedlineTag.h"
#include "text/LcOmWin32BasicString.h"
#include "viewpoints/LcOmFindTagDlg.h"
#include "viewpoints/LcOmVPCommentPlugin.h"
#include "viewpoints/LcOmVPDialogBar.h"

namespace
{

LcUComponent s_component;

// The index in each reference counts tags in walk order, with -1 meaning no tag.
struct TagState
{
    LcOmVPTagRef current;
    LcOmVPTagRef prev;
    LcOmVPTagRef next;
    int anyTags = 0;
};

// Exists only between Initialise and Terminate; the functions below take null as not initialised.
std::unique_ptr<TagState> s_tags;
LcOmRedlineTagCommentPlugin *s_tagPlugin = nullptr;
// Raised while a refresh or find walks the tags: recalling a tag notifies
// the bar, whose own refresh must not change the references meanwhile.
int s_walking = 0;

// Gives the getters something to return by reference while there is no state.
const LcOmVPTagRef &EmptyRef()
{
    static const LcOmVPTagRef empty;
    return empty;
}

// Counts instead of setting a flag, so scopes may nest. It cannot be copied, since a copy would
// lower the count without having raised it.
struct WalkScope
{
    WalkScope() { ++s_walking; }
    ~WalkScope() { --s_walking; }
    WalkScope(const WalkScope &) = delete;
    WalkScope &operator=(const WalkScope &) = delete;
};

// A tag iterator over the bar's saved views, standing on the first tag;
// null without the source.
std::unique_ptr<LcOmRedlineTagCommentIt> BeginTags()
{
    if (!s_tagPlugin)
        return nullptr;
    LcOmVPDialogBar *bar = LcOmVPDialogBar::GetBar();
    LcOpCommentIt *it = s_tagPlugin->Begin(bar ? bar->GetState() : nullptr);
    // The cast relies on the tag plug-in's IBegin creating this iterator type. The caller owns the
    // result.
    return std::unique_ptr<LcOmRedlineTagCommentIt>(static_cast<LcOmRedlineTagCommentIt *>(it));
}

// Id and index only: the names of the candidates are read after the walk
// (NameRefs), so that a walk over every tag formats no label.
void Note(LcOmVPTagRef *ref, const LcOmRedlineTagCommentIt &it, int index)
{
    ref->m_id = it.GetTag()->GetId();
    ref->m_index = index;
}

// Gives each reference with an index the name of the tag there.
void NameRefs(std::initializer_list<LcOmVPTagRef *> refs)
{
    int last = -1;
    for (LcOmVPTagRef *ref : refs)
        last = std::max(last, ref->m_index);
    if (last < 0)
        return;
    std::unique_ptr<LcOmRedlineTagCommentIt> it = BeginTags();
    for (int i = 0; it && it->IsOn() && i <= last; it->Next(), ++i)
        for (LcOmVPTagRef *ref : refs)
            if (ref->m_index == i)
                it->GetName(&ref->m_text);
}

} // namespace

int LcOmVPDialog::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOmVPDialog", "src/lib/zugui/LcOmVPDialog");
    // Later starts only count and return 0; the set-up belongs to the first.
    if (!start.IsFirst())
        return 0;
    s_tags = std::make_unique<TagState>();
    LcOmCommentPlugin::Initialise();
    // Looked up by name first, because Terminate does not unload the plug-ins and a second one
    // must not be added on the next start.
    if (!LcOpDB::GetPluginByName(LcOmVPCommentPlugin::kName))
        LcOpDB::LoadPlugin(new LcOmVPCommentPlugin(), LcOpDB::LoadType(0));
    LcOpPlugin *tags = LcOpDB::GetPluginByName(LcOmRedlineTagCommentPlugin::kName);
    if (!tags) {
        tags = new LcOmRedlineTagCommentPlugin();
        LcOpDB::LoadPlugin(tags, LcOpDB::LoadType(0));
    }
    s_tagPlugin = dynamic_cast<LcOmRedlineTagCommentPlugin *>(tags);
    return 1;
}

int LcOmVPDialog::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOmCommentPlugin::Terminate();
    s_tags.reset();
    return 1;
}

int LcOmVPDialog::IsInitialised()
{
    return s_component.IsInitialised();
}

LcOmRedlineTagCommentPlugin *LcOmVPDialog::GetTagPlugin()
{
    return s_tagPlugin;
}

const LcOmVPTagRef &LcOmVPDialog::GetCurrentTag()
{
    return s_tags ? s_tags->current : EmptyRef();
}

const LcOmVPTagRef &LcOmVPDialog::GetPrevTag()
{
    return s_tags ? s_tags->prev : EmptyRef();
}

const LcOmVPTagRef &LcOmVPDialog::GetNextTag()
{
    return s_tags ? s_tags->next : EmptyRef();
}

int LcOmVPDialog::GetAnyTags()
{
    return s_tags ? s_tags->anyTags : 0;
}

void LcOmVPDialog::Refresh(const LcOmVPTagRef &target, int select)
{
    if (!s_tags)
        return;
    // Held until the function returns, so it also covers the notification set off by the recall at
    // the end.
    const WalkScope walking;
    TagState &tags = *s_tags;
    // target may be one of the references themselves.
    const LcOmVPTagRef wanted = target;
    tags.current = wanted;
    tags.prev.Empty();
    tags.next.Empty();

    std::unique_ptr<LcOmRedlineTagCommentIt> it = BeginTags();
    // Set ahead of the early return, so the find, first and last commands are enabled correctly
    // even with no current tag.
    tags.anyTags = it && it->IsOn();
    if (!it || tags.current.m_index == -1) {
        tags.current.Empty();
        return;
    }

    LcOmVPTagRef sameBefore, sameAfter;
    // Starting bounds for the search: a candidate's id must lie strictly between the current id
    // and the nearest one found so far.
    tags.prev.m_id = 0;
    tags.next.m_id = kNextLimit;
    const std::uint64_t id = tags.current.m_id;
    const int index = tags.current.m_index;
    int found = 0;
    std::unique_ptr<LcOmCommentIt> foundAt;
    // With ids 5, 9, 5, 7 in walk order and index 0 current, next becomes 9, then 7, while index 2
    // is noted as sameAfter and wins below. With index 2 current, index 0 is the previous tag and
    // 7 the next.
    for (int i = 0; it->IsOn(); it->Next(), ++i) {
        const std::uint64_t d = it->GetTag()->GetId();
        if (i == index) {
            // Another id at this position means the saved views have changed since the reference
            // was made, so all three references are emptied.
            if (d != id)
                break;
            found = 1;
            it->GetName(&tags.current.m_text);
            if (select)
                foundAt.reset(it->Clone());
        } else if (i < index && d == id) {
            Note(&sameBefore, *it, i);
        } else if (i > index && d == id && sameAfter.m_index == -1) {
            Note(&sameAfter, *it, i);
        } else if (d < id && d > tags.prev.m_id) {
            Note(&tags.prev, *it, i);
        } else if (d > id && d < tags.next.m_id) {
            Note(&tags.next, *it, i);
        }
    }
    it.reset();
    if (!found) {
        tags.current.Empty();
        tags.prev.Empty();
        tags.next.Empty();
        return;
    }
    // Tags sharing the current id come before those with other ids, so stepping visits duplicates.
    // sameAfter keeps the first match and sameBefore the last, which makes each the nearest in the
    // walk.
    if (sameAfter.m_index != -1)
        tags.next = sameAfter;
    if (sameBefore.m_index != -1)
        tags.prev = sameBefore;
    // The walk's bounds are not tags.
    if (tags.prev.m_index == -1)
        tags.prev.Empty();
    if (tags.next.m_index == -1)
        tags.next.Empty();
    NameRefs({&tags.prev, &tags.next});
    // Recalled after the walk: the recall notifies, and the walk's
    // pointers into the saved views are no longer needed.
    if (foundAt)
        foundAt->MakeCurrent(0);
}

void LcOmVPDialog::RefreshCurrent()
{
    // A recall in progress notifies the bar; a refresh from there would replace the references
    // while they are in use.
    if (!s_tags || s_walking)
        return;
    Refresh(s_tags->current, 0);
}

// Returns 1 when a tag was found. Without a match the three references stay empty, but anyTags is
// up to date.
int LcOmVPDialog::Find(std::uint64_t id)
{
    if (!s_tags)
        return 0;
    TagState &tags = *s_tags;
    int result = 0;
    {
        const WalkScope walking;
        std::unique_ptr<LcOmRedlineTagCommentIt> it = BeginTags();
        tags.current.Empty();
        tags.prev.Empty();
        tags.next.Empty();
        tags.anyTags = it && it->IsOn();
        for (int i = 0; it && it->IsOn(); it->Next(), ++i) {
            const int match = (id == kFindFirst && i == 0) || id == kFindLast || it->GetTag()->GetId() == id;
            if (!match)
                continue;
            Note(&tags.current, *it, i);
            result = 1;
            // A search for the last tag lets every tag match and overwrite the one before; other
            // searches keep their first match.
            if (id != kFindLast)
                break;
        }
    }
    if (tags.current.m_index != -1)
        Refresh(tags.current, 1);
    return result;
}

void LcOmVPDialog::OnTagFirst()
{
    Find(kFindFirst);
}

void LcOmVPDialog::OnTagLast()
{
    Find(kFindLast);
}

// Next and previous go by id, but first and last go by walk order. With nothing to step to, next
// starts at the walk's first tag and previous at its last.
void LcOmVPDialog::OnTagNext()
{
    if (GetNextTag().m_index == -1)
        OnTagFirst();
    else
        Refresh(GetNextTag(), 1);
}

void LcOmVPDialog::OnTagPrev()
{
    if (GetPrevTag().m_index == -1)
        OnTagLast();
    else
        Refresh(GetPrevTag(), 1);
}

void LcOmVPDialog::OnTagCurrent()
{
    // An empty reference has index -1, for which Refresh returns early and recalls nothing.
    Refresh(GetCurrentTag(), 1);
}

void LcOmVPDialog::OnTagFind(QWidget *parent, const DialogRun &run)
{
    LcOmFindTagDlg dialog(parent);
    // A run function, when given, takes the place of the modal loop and its result decides whether
    // the search goes on.
    const int ok = run ? run(&dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok)
        return;
    dialog.DoDataExchange(1);
    if (Find(dialog.GetId()))
        return;
    LcUWideStringBuffer text;
    if (!LcOmWin32BasicString::LoadResString(kStringNotFound, &text))
        text.SetFromUTF8String("No tag has that number.");
    LcOmMessageBox::Show(QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString())),
                         LcUError::eMB_OK, parent);
}

// Returns 1 for the tag commands and 0 for others, leaving enabled untouched for those.
int LcOmVPDialog::OnUpdateCommand(unsigned id, int *enabled)
{
    switch (id) {
    case kCmdTagFind:
    case kCmdTagFirst:
    case kCmdTagLast:
        *enabled = GetAnyTags() != 0;
        return 1;
    // Not tied to a neighbour, since both commands fall back to the last or first tag.
    case kCmdTagPrev:
    case kCmdTagNext:
        *enabled = 1;
        return 1;
    case kCmdTagCurrent:
        *enabled = GetCurrentTag().m_index != -1;
        return 1;
    default:
        return 0;
    }
}

int LcOmVPDialog::OnCommand(unsigned id, QWidget *parent)
{
    switch (id) {
    case kCmdTagFind:
        OnTagFind(parent);
        return 1;
    case kCmdTagPrev:
        OnTagPrev();
        return 1;
    case kCmdTagNext:
        OnTagNext();
        return 1;
    case kCmdTagCurrent:
        OnTagCurrent();
        return 1;
    case kCmdTagFirst:
        OnTagFirst();
        return 1;
    case kCmdTagLast:
        OnTagLast();
        return 1;
    default:
        return 0;
    }
}
