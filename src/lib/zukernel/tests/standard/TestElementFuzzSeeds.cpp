// The element fuzz target's seeds are what today's writers write, and they
// read cleanly through the target's own reading road; their truncations and
// damaged bytes are refused without harm.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "../../fuzz/TkElementFuzz.h"
#include "../record/RecordStreams.h"
#include "StandardTestSupport.h"
#include "TestElements.h"
#include "TkTestFuzzSeeds.h"
#include "element/LcOpElementWriteContext.h"
#include "name/LcOaNameDict.h"
#include "redline/LcOpRedlineLine.h"
#include "redline/LcOpRedlineTag.h"
#include "standard/LcOpSavedViewsDelta.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpCutView.h"

namespace
{

// A tree of two views (one with a comment), a folder and an animation
// holding a cut.
void FillTree(LcOpFolderView *root)
{
    // Zero-terminated 16-bit text, since the setters here take unsigned short strings and no
    // length. The same word serves as view name, comment text and author.
    static const unsigned short kName[] = {'P', 'u', 'm', 'p', 0};
    LcOpView *view = new LcOpView();
    view->SetName(kName);
    view->AddComment(kName, 7);
    // Fixed author and time, so the seed is the same on every run.
    (*view->EditComments())[0]->SetUser(kName);
    (*view->EditComments())[0]->SetTime(1141218309);
    // Two kinds of redline go into one list, so a reader has to tell the entries apart and get
    // each one's length right to reach the next.
    view->EditRedlines()->PushBackOwn(new LcOpRedlineLine(LcLPos2f(0.1, 0.2), LcLPos2f(0.3, 0.4)));
    view->EditRedlines()->PushBackOwn(
        new LcOpRedlineTag(3, LcLPos2f(0.5, 0.5), LcLPos2f(0.6, 0.6), 1, LcLPos3f(1, 2, 3), 0, LcLBox3f()));
    root->AddChild(view);
    LcOpFolderView *folder = new LcOpFolderView();
    folder->AddChild(new LcOpView());
    root->AddChild(folder);
    LcOpAnimView *anim = new LcOpAnimView();
    anim->AddChild(new LcOpCutView());
    root->AddChild(anim);
}

// Puts the mode in front as a single byte, so a seed is one mode byte followed by the archive
// document. The test relies on this layout: its cuts and damage start at index 1 and leave the
// mode as it was.
std::vector<unsigned char> Seed(TkElementFuzzMode mode, std::vector<unsigned char> document)
{
    document.insert(document.begin(), (unsigned char)mode);
    return document;
}

// Two record lists in one document. The captured record stands in both lists, so the writer meets
// the same object twice, and the first list also holds a record captured from an empty element
// list, which covers an element that was not there.
std::vector<unsigned char> Records(int version, LcOaPartition *model)
{
    LcOpElementList list;
    TestSerialElement::Require(list)->m_bytes.assign(5000, 0x5A);
    LcOpElementRecord *record = new LcOpElementRecord();
    record->Capture(nullptr, list, TestSerialElement::GetClassIndex());
    LcOpElementRecord *absent = new LcOpElementRecord();
    absent->Capture(nullptr, LcOpElementList(), TestCounterElement::GetClassIndex());
    LcOpElementRecordList a, b;
    a.PushBack(record);
    a.PushBack(absent);
    b.PushBack(record);
    return WriteRecordLists({&a, &b}, version, model);
}

// Selects the root's first child and the first child of its second child, so links at two depths
// are written. The model must have both, as the chain of calls does not check for null.
std::vector<unsigned char> Selection(LcOaPartition *model)
{
    LcOpSelectionElement element;
    LcOpSelection selection;
    selection.AddPath(model->GetRootLink()->GetFirstChild());
    selection.AddPath(model->GetRootLink()->GetFirstChild()->GetNextSibling()->GetFirstChild());
    LcOpFindSelectionLocator locator;
    locator.ReadContents(reinterpret_cast<const unsigned short *>(u"lcop_selection_set_tree/a?2b"));
    element.Set(selection, locator);
    // The write map has to exist before WriteContents, because links are written as numbers taken
    // from it, and the root partition is set first because the map numbers that model's links. The
    // lambda captures locals by reference, which holds because TkWriteElementBytes calls it before
    // returning.
    return TkWriteElementBytes(72, [&](LcUWriteStream *stream) {
        LcOpElementWriteContext context(stream, LcOpElementRWContext::eACTION_TKF, nullptr, model, nullptr);
        LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(stream);
        base->SetRootPartition(model);
        base->GetPathLinkMap()->GenerateWriteMap(stream);
        element.WriteContents(&context, nullptr);
    });
}

// The tree built by FillTree names no model paths, so the context gets no partition and no path
// link map is generated.
std::vector<unsigned char> SavedViews(int version)
{
    LcOpSavedViewsElement element;
    FillTree(element.Edit());
    return TkWriteElementBytes(version, [&](LcUWriteStream *stream) {
        LcOpElementWriteContext context(stream, LcOpElementRWContext::eACTION_TKF, nullptr, nullptr, nullptr);
        element.WriteContents(&context, nullptr);
    });
}

// The undo record of a move in the tree the target builds: the flag word
// for a delta and a value, the move delta, then the whole tree.
std::vector<unsigned char> SavedViewsUndo()
{
    KernelTestState state;
    LcOpSavedViewsElement *element = LcOpSavedViewsElement::Require(state.Elements());
    // Three folders with one view each, at indexes 0 to 2. The move below refers to positions in
    // this tree, so its shape has to stay in step with the one the reading side builds.
    for (int i = 0; i < 3; ++i) {
        LcOpFolderView *folder = new LcOpFolderView();
        folder->AddChild(new LcOpView());
        element->Add(folder);
    }
    LcOpSavedViewsDelta move;
    LcUInt32Vector to;
    to.PushBack(0);
    // The delta is set while the folder is still in the tree: child 2 is the one to move and the
    // single index 0 is the destination. The tree itself is not changed here.
    move.Set(LcOpSavedViewsDelta::eMOVE, to, element->Edit()->GetChild(2));
    LcOpSavedViewsElement value;
    FillTree(value.Edit());
    return TkWriteElementBytes(72, [&](LcUWriteStream *stream) {
        LcOpElementWriteContext context(stream, LcOpElementRWContext::eACTION_UNDO, &state, nullptr, nullptr);
        // The flag word comes first and has both bits set, so a reader knows that a delta and then
        // a value follow. The value is a separate tree from FillTree, not the result of the move.
        stream->WriteNat32(LcOpDeltaElement::eRECORD_DELTA | LcOpDeltaElement::eRECORD_VALUE);
        move.WriteContents(&context);
        value.WriteValue(&context, nullptr);
    });
}

// Three comments that differ in id (100 to 102), time and status (0 to 2), so mixed-up entries or
// fields would show. All values are fixed, which keeps the bytes equal between runs.
std::vector<unsigned char> Comments(int version)
{
    LcOpCommentList comments;
    for (int i = 0; i < 3; ++i) {
        LcOpComment *c = new LcOpComment((std::uint64_t)i + 100);
        c->SetUser(reinterpret_cast<const unsigned short *>(u"reviewer"));
        c->SetTime(1141218309 + i);
        c->SetStatus((LcOpComment::EStatus)i);
        comments.PushBackOwn(c);
    }
    return TkWriteElementBytes(version, [&](LcUWriteStream *stream) { comments.WriteContents(stream); });
}

std::vector<unsigned char> Animation()
{
    LcOpCurrentAnimationElement element;
    element.Edit()->SetLoop(1);
    element.Edit()->AddChild(new LcOpView());
    element.Edit()->AddChild(new LcOpCutView());
    // A null model means no root partition and no link map. WriteElement returns no bytes when the
    // archive reports an error, which leaves the seed with its mode byte alone and fails the size
    // check in the test.
    return WriteElement(element, 72, nullptr);
}

std::vector<unsigned char> ViewSettings(int version)
{
    LcOpCullingElement culling;
    culling.SetBackfaceCull(ZuglContext::eBACKFACE_ON);
    LcOpCurrentViewElement view;
    view.Edit()->EditClipPlanes()->Edit(2);
    return TkWriteElementBytes(version, [&](LcUWriteStream *stream) {
        LcOpElementWriteContext context(stream, LcOpElementRWContext::eACTION_TKF, nullptr, nullptr, nullptr);
        // Both elements go through one context into one document with nothing between them, so
        // their order is part of the format of this seed: culling first, then the view.
        culling.WriteContents(&context, nullptr);
        view.WriteContents(&context, nullptr);
    });
}

// Two sets (explicit with a comment, and a search) and a find of a
// property, at a version, their links numbered over the model.
template <class Element>
std::vector<unsigned char> FindData(int version, LcOaPartition *model, LcOaNameDict *names)
{
    LcOaData value;
    value.SetInt32(3);
    LcOpFindSpec spec;
    spec.AddCondition(
        LcOpFindCondition(names->Find(reinterpret_cast<const unsigned short *>(u"Item"), "LcOaNode"),
                          names->Find(reinterpret_cast<const unsigned short *>(u"Size"), "Size"),
                          LcOpFindCondition::eNEW_GROUP, LcOpFindCondition::eGREATER_THAN, value));
    LcOpSelection where;
    where.AddPath(model->GetRootLink()->GetFirstChild());
    Element element;
    // The element types have different interfaces, and if constexpr compiles only the branch that
    // fits; a plain if would need both to compile for each type.
    if constexpr (std::is_same_v<Element, LcOpFindSpecElement>) {
        *element.Edit() = spec;
        // Set after the assignment above, which replaces the element's spec as a whole.
        element.Edit()->SetExplicitSelection(where);
    } else {
        LcOpSelectionSet set;
        set.m_name.SetString(reinterpret_cast<const unsigned short *>(u"valves"));
        set.m_content.SetExplicitSelection(where);
        LcOpComment *c = new LcOpComment(3);
        c->SetUser(reinterpret_cast<const unsigned short *>(u"reviewer"));
        c->SetTime(1141218309);
        set.m_comments.PushBackOwn(c);
        element.Add(set);
        // This second set gets neither name nor comment, so the seed holds a filled set next to a
        // sparse one, and an explicit selection next to a search.
        LcOpSelectionSet search;
        search.m_content.SetImplicitFindSpec(spec);
        element.Add(search);
    }
    return TkWriteElementBytes(version, [&](LcUWriteStream *stream) {
        LcOpElementWriteContext context(stream, LcOpElementRWContext::eACTION_TKF, nullptr, model, nullptr);
        LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(stream);
        base->SetRootPartition(model);
        base->GetPathLinkMap()->GenerateWriteMap(stream);
        element.WriteContents(&context, nullptr);
    });
}

} // namespace

TEST(ElementFuzzSeeds, AreWhatTheWritersWriteTodayAndReadCleanly)
{
    LcOaPartition *model = TkElementFuzzModel();
    // One dictionary is shared by the four find seeds and outlives their building.
    LcOaNameDict names;
    struct Case
    {
        const char *m_name;
        std::vector<unsigned char> m_bytes;
    } seeds[] = {
        {"records-v72", Seed(eFUZZ_RECORDS, Records(72, model))},
        {"records-v32-packed", Seed(eFUZZ_RECORDS, Records(32, model))},
        {"records-v3-inplace", Seed(eFUZZ_RECORDS, Records(3, model))},
        {"selection-v72", Seed(eFUZZ_SELECTION, Selection(model))},
        {"savedviews-v72", Seed(eFUZZ_SAVED_VIEWS, SavedViews(72))},
        {"savedviews-v3", Seed(eFUZZ_SAVED_VIEWS, SavedViews(3))},
        {"savedviews-undo-v72", Seed(eFUZZ_SAVED_VIEWS_UNDO, SavedViewsUndo())},
        {"comments-v72", Seed(eFUZZ_COMMENTS, Comments(72))},
        {"comments-v46", Seed(eFUZZ_COMMENTS, Comments(46))},
        {"animation-v72", Seed(eFUZZ_ANIMATION, Animation())},
        {"viewsettings-v64", Seed(eFUZZ_VIEW_SETTINGS, ViewSettings(64))},
        {"viewsettings-v72", Seed(eFUZZ_VIEW_SETTINGS, ViewSettings(72))},
        {"selectionsets-v35-old",
         Seed(eFUZZ_SELECTION_SETS, FindData<LcOpSelectionSetsElement>(35, model, &names))},
        {"selectionsets-v72",
         Seed(eFUZZ_SELECTION_SETS, FindData<LcOpSelectionSetsElement>(72, model, &names))},
        {"findspec-v35-old", Seed(eFUZZ_FIND_SPEC, FindData<LcOpFindSpecElement>(35, model, &names))},
        {"findspec-v72", Seed(eFUZZ_FIND_SPEC, FindData<LcOpFindSpecElement>(72, model, &names))},
    };
    // The seeds are plain bytes from here on, with links stored as numbers, so the loop below no
    // longer needs the model.
    model->Unref();
    const std::string folder = TkTestFuzzCorpus("FuzzElementRead");
    for (const Case &seed : seeds) {
        SCOPED_TRACE(seed.m_name);
        // More than the mode byte must be there: a failed write returns an empty document, which
        // Seed turns into exactly one byte. The assertion ends the whole test, not just this seed.
        ASSERT_GT(seed.m_bytes.size(), 1u);
        // The name doubles as the file name and is appended to the folder as it is. Equality holds
        // only while the builders use fixed ids, times and text.
        EXPECT_EQ(TkTestSeedBytes(folder + seed.m_name, seed.m_bytes), seed.m_bytes);
        EXPECT_EQ(TkElementFuzzRead(seed.m_bytes.data(), seed.m_bytes.size()), 1);
        // Cut short or damaged, the input is refused or read without harm.
        for (size_t cut = 1; cut < seed.m_bytes.size(); cut += 1 + seed.m_bytes.size() / 64)
            TkElementFuzzRead(seed.m_bytes.data(), cut);
        // The step grows with the size, so at most 48 positions are tried. A seed of 4801 bytes
        // gives a step of 101 and positions 1, 102 and so on to 4748; one under 48 bytes has each
        // byte after the mode damaged in turn.
        for (size_t at = 1; at < seed.m_bytes.size(); at += 1 + seed.m_bytes.size() / 48) {
            // A fresh copy each time, so every input differs from the seed in one byte only.
            std::vector<unsigned char> damaged = seed.m_bytes;
            // Flipping all eight bits always changes the byte, for example 0x5A to 0xA5.
            damaged[at] ^= 0xFF;
            // The result is left unchecked because a damaged byte may still give a readable
            // document; the test is that the call returns.
            TkElementFuzzRead(damaged.data(), damaged.size());
        }
    }
}
