// The reading road of the review XML fuzz target, shared with the test that
// runs the target's seeds and their truncations under the sanitizers.
//
// Input: byte 0 chooses the reader, the rest is an XML document:
//   0  a saved-view tree (its root folder)
//   1  a comment list
//   2  a redline list
//   3  a selection set list, with a review state attached whose name
//      dictionary takes the names its searches read
// The document is parsed with the XML reader's own limits (documents of at
// most 1 MB here) and read through the objects' XML descriptions. The
// components of the XML library, the saved views, the selection sets and
// the find caches must be started.
#pragma once

#include <cstddef>
#include <cstdint>

#include "comment/LcOpCommentList.h"
#include "document/LcXReader.h"
#include "redline/LcOpRedlineList.h"
#include "selection/LcOpSelectionSetList.h"
#include "state/LcOpState.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

enum TkReviewXmlFuzzMode
{
    eFUZZ_XML_SAVED_VIEWS = 0,
    eFUZZ_XML_COMMENTS = 1,
    eFUZZ_XML_REDLINES = 2,
    eFUZZ_XML_SELECTION_SETS = 3,
    eFUZZ_XML_MODES = 4
};

// Reads the input; 1 when the document parsed and the description read it
// without error (what the seeds test expects of its seeds).
inline int TkReviewXmlFuzzRead(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    int mode = data[0] % eFUZZ_XML_MODES;
    LcXReader reader;
    reader.SetMaxSize(size_t(1) << 20);
    if (!reader.ReadMemory(reinterpret_cast<const char *>(data + 1), size - 1))
        return 0;
    switch (mode) {
    case eFUZZ_XML_SAVED_VIEWS: {
        LcOpFolderView root;
        root.SerialiseXML(&reader);
        break;
    }
    case eFUZZ_XML_COMMENTS: {
        LcOpCommentList comments;
        comments.SerialiseXML(&reader);
        break;
    }
    case eFUZZ_XML_REDLINES: {
        LcOpRedlineList redlines;
        redlines.SerialiseXML(&reader);
        break;
    }
    default: {
        LcOpState state;
        reader.SetUserData(LcUXMLStream::eSLOT_STATE, &state);
        LcOpSelectionSetList sets;
        sets.SerialiseXML(&reader);
        break;
    }
    }
    return !reader.IsError();
}
