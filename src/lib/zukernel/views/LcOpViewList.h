// LcOpViewList: the children of a saved-view group in display order. It
// owns them; a copy copies every node through its Copy.
#pragma once

#include "container/LcUOwnAbstractPtrVector.h"
#include "views/LcOpSavedView.h"

class LcOpViewList : public LcUOwnAbstractPtrVector<LcOpSavedView>
{
public:
    LcOpViewList() = default;
    LcOpViewList(const LcOpViewList &other) = default;
    LcOpViewList &operator=(const LcOpViewList &other) = default;

    // Int32 count, then each node through LcOpSavedView::WriteView.
    void WriteContents(LcUWriteStream *stream) const;
    // Replaces the nodes; reading stops at a stream error, nodes read as
    // none are skipped.
    void ReadContents(LcUReadStream *stream, LcOaPartition *partition);
    void UpdateModel(LcOpModelAction *action);
};
