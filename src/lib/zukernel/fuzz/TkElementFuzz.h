// The reading road of the element fuzz target, shared with the test that
// runs the target's seeds and their truncations under the sanitizers.
//
// Input: byte 0 chooses the reader, the rest is an object archive document
// whose body holds what that reader reads:
//   0  two element record lists (their records at the document's version)
//   1  the selection element, over a small model rooting the link numbers
//   2  the saved views element's whole value (a document's element chunk)
//   3  the saved views element's undo record (flag word, delta, value),
//      read as an undo into a state that already holds a tree
//   4  a comment list
//   5  the current animation element
//   6  the culling element, then the current view element
//   7  the selection sets element
//   8  the find specification element
// The element classes must be registered (the standard elements, element
// records and the tests' element classes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../tests/KernelTestState.h"
#include "archive/LcOaArchive.h"
#include "comment/LcOpCommentList.h"
#include "element/LcOpElementReadContext.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLinkMap.h"
#include "record/LcOpElementRecord.h"
#include "scene/LcOaGroup.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpFindSpecElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpSelectionElement.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "views/LcOpView.h"

enum TkElementFuzzMode
{
    eFUZZ_RECORDS = 0,
    eFUZZ_SELECTION = 1,
    eFUZZ_SAVED_VIEWS = 2,
    eFUZZ_SAVED_VIEWS_UNDO = 3,
    eFUZZ_COMMENTS = 4,
    eFUZZ_ANIMATION = 5,
    eFUZZ_VIEW_SETTINGS = 6,
    eFUZZ_SELECTION_SETS = 7,
    eFUZZ_FIND_SPEC = 8,
    eFUZZ_MODES = 9
};

// The model whose links selections name: a partition of four groups, the
// second holding two more.
inline LcOaPartition *TkElementFuzzModel()
{
    LcOaPartition *partition = new LcOaPartition;
    partition->Ref();
    for (int i = 0; i < 4; ++i)
        partition->AddChild(new LcOaGroup);
    LcOaGroup *second = static_cast<LcOaGroup *>(partition->GetChild(1));
    second->AddChild(new LcOaGroup);
    second->AddChild(new LcOaGroup);
    partition->BuildRunPaths();
    return partition;
}

// Reads the input; 1 when the document opened and the read ended without a
// stream error (what the seeds test expects of its seeds).
inline int TkElementFuzzRead(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    int mode = data[0] % eFUZZ_MODES;
    std::vector<unsigned char> bytes(data + 1, data + size);
    LcUStreamBuffer buffer;
    buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    if (!archive.BeginRead(0))
        return 0;
    LcUReadStream *stream = archive.GetReadStream();
    LcOaPartition *model = TkElementFuzzModel();
    int ok = 0;
    {
        KernelTestState state;
        LcOpElementRWContext::Action action = mode == eFUZZ_SAVED_VIEWS_UNDO
                                                  ? LcOpElementRWContext::eACTION_UNDO
                                                  : LcOpElementRWContext::eACTION_TKF;
        LcOpElementReadContext context(stream, action, &state, model, nullptr);
        LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(stream);
        if (base) {
            base->SetRootPartition(model);
            base->GetPathLinkMap()->GenerateReadMap(stream);
        }
        switch (mode) {
        case eFUZZ_RECORDS: {
            LcOpElementRecordList first, second;
            first.ReadContentsImplicit(stream);
            second.ReadContentsImplicit(stream);
            break;
        }
        case eFUZZ_SELECTION: {
            LcOpSelectionElement element;
            element.ReadContents(&context, nullptr);
            break;
        }
        case eFUZZ_SAVED_VIEWS: {
            LcOpSavedViewsElement element;
            element.ReadContents(&context, nullptr);
            break;
        }
        case eFUZZ_SAVED_VIEWS_UNDO: {
            LcOpSavedViewsElement *element = LcOpSavedViewsElement::Require(state.Elements());
            for (int i = 0; i < 3; ++i) {
                LcOpFolderView *folder = new LcOpFolderView();
                folder->AddChild(new LcOpView());
                element->Add(folder);
            }
            element->ReadContents(&context, nullptr);
            // What was read is applied as an undo would.
            element->ApplyForwardDelta(LcOpElementRWContext::eACTION_UNDO);
            break;
        }
        case eFUZZ_COMMENTS: {
            LcOpCommentList comments;
            comments.ReadContents(stream);
            break;
        }
        case eFUZZ_ANIMATION: {
            LcOpCurrentAnimationElement element;
            element.ReadContents(&context, nullptr);
            break;
        }
        case eFUZZ_SELECTION_SETS: {
            LcOpSelectionSetsElement element;
            element.ReadContents(&context, nullptr);
            break;
        }
        case eFUZZ_FIND_SPEC: {
            LcOpFindSpecElement element;
            element.ReadContents(&context, nullptr);
            break;
        }
        default: {
            LcOpCullingElement culling;
            culling.ReadContents(&context, nullptr);
            LcOpCurrentViewElement view;
            view.ReadContents(&context, nullptr);
            break;
        }
        }
        ok = !stream->IsError();
    }
    ok = archive.EndRead(1) && ok;
    model->Unref();
    return ok;
}
