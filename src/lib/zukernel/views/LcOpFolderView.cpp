/*
 * Stores a folder as its saved-view part followed by its child list and reads both back in that
 * same order; for XML it only supplies the element name.
 */
#include "views/LcOpFolderView.h"

#include "string/LcUWideLiteral.h"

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

void LcOpFolderView::SerialiseXML(LcUXMLStream *stream)
{
    static constexpr LcUWideLiteral kElement(u"viewfolder");
    SerialiseElementXML(stream, kElement);
}
