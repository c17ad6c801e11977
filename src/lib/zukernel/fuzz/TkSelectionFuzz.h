// The reading road of the selection fuzz target, shared with the test that
// runs the target's seeds and their truncations under the sanitizers.
//
// Input: byte 0 chooses the form, the rest is an object archive document
// whose body holds one selection:
//   0  the path link form, numbered through the document's link map
//   1  the third-version form, each path in the implicit form
//   2  the third-version form through a path map stored before it
// The model the paths are found in: G (X, Y (Z)), A (S), B (S), with S
// shared by A and B.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/LcOaArchive.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaPathLinkMap.h"
#include "pathset/LcOaPathMap.h"
#include "scene/LcOaGroup.h"
#include "selection/LcOpSelection.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"

enum TkSelectionFuzzForm
{
    eSEL_FUZZ_LINKS = 0,
    eSEL_FUZZ_TK3 = 1,
    eSEL_FUZZ_TK3_MAP = 2,
    eSEL_FUZZ_FORMS = 3
};

// The model, with one reference for the caller.
inline LcOaPartition *TkSelectionFuzzModel()
{
    LcOaPartition *partition = new LcOaPartition;
    partition->Ref();
    LcOaGroup *g = new LcOaGroup;
    partition->AddChild(g);
    g->AddChild(new LcOaGroup);
    LcOaGroup *y = new LcOaGroup;
    g->AddChild(y);
    y->AddChild(new LcOaGroup);
    LcOaGroup *a = new LcOaGroup, *b = new LcOaGroup, *shared = new LcOaGroup;
    partition->AddChild(a);
    partition->AddChild(b);
    a->AddChild(shared);
    b->AddChild(shared);
    partition->BuildRunPaths();
    return partition;
}

// Reads the input into out (emptied first) against model; 1 when the
// document opened and the selection was read without a stream error.
// Whatever the input, the selection holds only links of model, none null.
inline int TkSelectionFuzzRead(const uint8_t *data, size_t size, LcOaPartition *model, LcOpSelection *out)
{
    out->SelectNone();
    if (size < 1)
        return 0;
    int form = data[0] % eSEL_FUZZ_FORMS;
    std::vector<unsigned char> bytes(data + 1, data + size);
    LcUStreamBuffer buffer;
    buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    if (!archive.BeginRead(0))
        return 0;
    LcUReadStream *stream = archive.GetReadStream();
    switch (form) {
    case eSEL_FUZZ_LINKS:
        if (LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(stream)) {
            base->SetRootPartition(model);
            base->GetPathLinkMap()->GenerateReadMap(stream);
        }
        out->ReadContents(stream, 0);
        break;
    case eSEL_FUZZ_TK3:
        out->ReadImplicitTK3(stream, model, 0, nullptr);
        break;
    default: {
        LcOaPathMap map;
        map.ReadContentsImplicit(model, stream, 0);
        if (!stream->IsError())
            out->ReadImplicitTK3(stream, model, 0, &map);
        break;
    }
    }
    int ok = !stream->IsError();
    archive.EndRead(0);
    for (int i = 0; i < out->GetNumPaths(); ++i)
        if (!out->GetPath(i) || out->GetPath(i)->GetHeadLink() != model->GetRootLink())
            __builtin_trap();
    return ok;
}
