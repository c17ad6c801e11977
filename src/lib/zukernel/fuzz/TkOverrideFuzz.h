// The reading road of the override fuzz target, shared with the test that
// runs the target's seeds and their truncations under the sanitizers.
//
// Input: byte 0 chooses the reader, the rest is an object archive document
// whose body holds what that reader reads, against a small model of boxes
// (one group held twice) whose links the stream's path link map numbers:
//   0  the node overrides shadow, applied to the model
//   1  the moved items shadow
//   2  the overridden appearances shadow
//   3  the hyperlink override element's value
//   4  the property override element's value
//   5  a hyperlink override undo record (flag word, delta, value), applied
//   6  a model placement undo record, applied
//   7  two element record lists
// The shadow and override element classes must be registered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../tests/shadow/ShadowTestModel.h"
#include "archive/LcOaArchive.h"
#include "element/LcOpElementReadContext.h"
#include "object/LcOaBaseStreamContext.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "record/LcOpElementRecord.h"
#include "shadow/LcOpShadFragMaterialElement.h"
#include "shadow/LcOpShadFragTransformElement.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "shadow/LcOpShadOverridesElement.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"

enum TkOverrideFuzzMode
{
    eFUZZ_NODE_OVERRIDES = 0,
    eFUZZ_MOVED_ITEMS = 1,
    eFUZZ_APPEARANCES = 2,
    eFUZZ_HYPERLINKS = 3,
    eFUZZ_PROPERTIES = 4,
    eFUZZ_HYPERLINKS_UNDO = 5,
    eFUZZ_PLACEMENT_UNDO = 6,
    eFUZZ_SHADOW_RECORDS = 7,
    eFUZZ_OVERRIDE_MODES = 8
};

// Reads the input; 1 when the document opened and the read ended without a
// stream error (what the seeds test expects of its seeds). With boxes the
// model's meshes are those made once before, else they are made anew.
inline int TkOverrideFuzzRead(const uint8_t *data, size_t size, const shadowtest::BoxResults *boxes = nullptr)
{
    if (size < 1)
        return 0;
    int mode = data[0] % eFUZZ_OVERRIDE_MODES;
    std::vector<unsigned char> bytes(data + 1, data + size);
    LcUStreamBuffer buffer;
    buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    shadowtest::Model model(boxes);
    LcOaArchive archive(&buffer);
    LcUReadStream *stream = archive.GetReadStream();
    LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(stream);
    base->SetRootPartition(model.m_partition);
    if (!archive.BeginRead(0))
        return 0;
    base->GetPathLinkMap()->GenerateReadMap(stream);
    int ok = 0;
    {
        const bool undo = mode == eFUZZ_HYPERLINKS_UNDO || mode == eFUZZ_PLACEMENT_UNDO;
        LcOpElementReadContext context(
            stream, undo ? LcOpElementRWContext::eACTION_UNDO : LcOpElementRWContext::eACTION_TKF,
            &model.m_state, model.m_partition, nullptr);
        LcOpElementList &elements = model.m_state.Elements();
        switch (mode) {
        case eFUZZ_NODE_OVERRIDES:
            LcOpShadOverridesElement().ReadContents(&context, nullptr);
            break;
        case eFUZZ_MOVED_ITEMS:
            LcOpShadFragTransformElement().ReadContents(&context, nullptr);
            break;
        case eFUZZ_APPEARANCES:
            LcOpShadFragMaterialElement().ReadContents(&context, nullptr);
            break;
        case eFUZZ_HYPERLINKS:
            LcOpHyperlinksOverrideElement().ReadContents(&context, nullptr);
            break;
        case eFUZZ_PROPERTIES:
            LcOpPropertyOverrideElement().ReadContents(&context, nullptr);
            break;
        case eFUZZ_HYPERLINKS_UNDO: {
            LcOpHyperlinksOverrideElement *element = LcOpHyperlinksOverrideElement::Require(elements);
            element->EditDict().Enter(model.m_a->GetFirstInstance(), new LcOaURLDefVector);
            element->ReadContents(&context, nullptr);
            element->ApplyForwardDelta(LcOpElementRWContext::eACTION_UNDO);
            break;
        }
        case eFUZZ_PLACEMENT_UNDO: {
            LcOpShadNodeAttribsElement *element = LcOpShadNodeAttribsElement::Require(elements);
            element->ReadContents(&context, nullptr);
            element->ApplyForwardDelta(LcOpElementRWContext::eACTION_UNDO);
            break;
        }
        default: {
            LcOpElementRecordList first, second;
            first.ReadContentsImplicit(stream);
            second.ReadContentsImplicit(stream);
            for (LcOpElementRecordList *list : {&first, &second})
                for (int i = 0; i < list->Size(); ++i)
                    (*list)[i]->Apply(model.m_partition, &elements);
            break;
        }
        }
        ok = !stream->IsError();
        elements.DeleteElement(LcOpHyperlinksOverrideElement::GetClassIndex());
        elements.DeleteElement(LcOpShadNodeAttribsElement::GetClassIndex());
        for (int index :
             {LcOpShadOverridesElement::GetClassIndex(), LcOpShadFragTransformElement::GetClassIndex(),
              LcOpShadFragMaterialElement::GetClassIndex()})
            elements.DeleteElement(index);
    }
    ok = archive.EndRead(1) && ok;
    return ok;
}
