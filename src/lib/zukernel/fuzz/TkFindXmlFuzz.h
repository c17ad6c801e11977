// The reading road of the find XML fuzz target, shared with the test that
// runs the target's seeds and their truncations under the sanitizers.
//
// Input: an XML document holding a find specification ("findspec"). It is
// parsed with the XML reader's own limits (documents of at most 1 MB here)
// and read through the specification's XML description, with a review
// state attached whose name dictionary takes the names read; what was
// read is then written again through the XML writer. The components of the
// XML library and of find must be started.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/LcXReader.h"
#include "document/LcXWriter.h"
#include "find/LcOpFindSpec.h"
#include "state/LcOpState.h"

// Reads the input; 1 when the document parsed and the description read it
// without error (what the seeds test expects of its seeds).
inline int TkFindXmlFuzzRead(const uint8_t *data, size_t size)
{
    LcXReader reader;
    reader.SetMaxSize(size_t(1) << 20);
    if (!reader.ReadMemory(reinterpret_cast<const char *>(data), size))
        return 0;
    LcOpState state;
    reader.SetUserData(LcUXMLStream::eSLOT_STATE, &state);
    LcOpFindSpec spec;
    spec.SerialiseXML(&reader);
    int ok = !reader.IsError();
    // Whatever was read must write again.
    LcXWriter writer;
    spec.SerialiseXML(&writer);
    return ok;
}
