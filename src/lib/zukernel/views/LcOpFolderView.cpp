#include "views/LcOpFolderView.h"

void LcOpFolderView::WriteContents(LcUWriteStream *stream) const
{
    LcOpSavedView::WriteContents(stream);
    WriteGroupContents(stream);
}

void LcOpFolderView::ReadContents(LcUReadStream *stream, LcOaPartition *partition)
{
    LcOpSavedView::ReadContents(stream, partition);
    ReadGroupContents(stream, partition);
}
