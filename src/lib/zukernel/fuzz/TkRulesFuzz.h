// The reading road of the rules fuzz target, shared with the test that runs
// the target's seeds and their truncations under the sanitizers.
//
// Input: one byte choosing the form (even: a rules file, odd: the XML form
// "rules"), then the document. What was read must compare equal to its own
// copy and write again. The components of the XML library and of the rule
// plug-ins must be started.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/LcXReader.h"
#include "document/LcXWriter.h"
#include "rule/LcOpRuleVec.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUWriteStream.h"

// 1 when the document was read whole.
inline int TkRulesFuzzRead(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    LcOpRuleVec rules;
    int ok = 0;
    if ((data[0] & 1) == 0) {
        ok = rules.ReadContentsMemory(data + 1, size - 1) ? 1 : 0;
    } else {
        LcXReader reader;
        reader.SetMaxSize(size_t(1) << 20);
        if (reader.ReadMemory(reinterpret_cast<const char *>(data + 1), size - 1)) {
            rules.SerialiseXML(&reader);
            ok = !reader.IsError();
        }
    }
    LcOpRuleVec copy(rules);
    if (copy != rules)
        __builtin_trap();
    LcUStreamBlockBuffer buffer;
    LcUWriteStream stream(&buffer);
    if (stream.Begin(0, 0)) {
        rules.WriteContents(&stream);
        stream.End();
    }
    LcXWriter writer;
    rules.SerialiseXML(&writer);
    return ok;
}
