// LcOpFolderView: a folder of saved views; the root of the tree is one.
#pragma once

#include "views/LcOpGroupView.h"

class LcOpFolderView : public LcOpGroupView
{
public:
    LcOpFolderView() : LcOpGroupView(eFOLDER) {}
    LcOpFolderView(const LcOpFolderView &other) = default;
    LcOpFolderView &operator=(const LcOpFolderView &other) = default;

    LcOpSavedView *Copy() const override { return new LcOpFolderView(*this); }
    // The node's name and comments, then the children.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream, LcOaPartition *partition) override;
    // The element "viewfolder": the name, "comments", then one element per child.
    void SerialiseXML(LcUXMLStream *stream) override;
};
