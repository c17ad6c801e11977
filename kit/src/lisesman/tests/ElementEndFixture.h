// The end of an entity class's archive element, run over values a test
// hands up as its children would: the record it builds is freed through
// the tag with the element.
#pragma once

#include "LcElementFrame.h"
#include "LcTagAttributes.h"
#include "LcTagManager.h"
#include "LcValueRing.h"

#include <gtest/gtest.h>

template <typename Record>
struct ElementEnd
{
    LcElementFrame frame;
    explicit ElementEnd(LtNat32 tag)
    {
        frame.tag = RlArchiveTagFind(tag);
        frame.values = new LcValueRing;
        frame.attributes = new LcTagAttributes;
    }
    ~ElementEnd()
    {
        delete frame.attributes;
        delete frame.values;
        if (frame.resultValue) {
            RlArchiveValue record;
            record.code = frame.resultCode;
            record.value = frame.resultValue;
            frame.tag->ValueFree(&record);
        }
    }
    ElementEnd(const ElementEnd &) = delete;
    ElementEnd &operator=(const ElementEnd &) = delete;
    void Attribute(LtNat32 number, const LtData &value)
    {
        EXPECT_EQ(RlArchiveAttributeSet(frame.attributes, number, &value, 0), 0u);
    }
    void Add(LtNat32 code, void *value)
    {
        RlArchiveValue record;
        record.code = static_cast<int32_t>(code);
        record.value = value;
        frame.values->Append(record);
    }
    LtStatus End() { return frame.tag->ReadEnd(&frame, 0); }
    Record *Built() const { return static_cast<Record *>(frame.resultValue); }
};
