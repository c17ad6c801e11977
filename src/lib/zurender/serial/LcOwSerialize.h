#pragma once
// LcOwSerialize: the enumerations that every record of the module's elements
// shares, and the sequence hint that lets a list of kit entities share one
// kit object stream.
//
// A record that holds a kit entity stores it inline, as the bytes the kit
// writes, without a length in front; the hint tells the kit whether to open
// its object stream before the entity and whether to close it after.

class LcOwSerialize
{
public:
    // Bit 2: an earlier entity of the sequence left the kit's object stream
    // open; bit 4: more entities follow, leave it open.
    enum Hint : unsigned
    {
        eHINT_SINGLE = 0,
        eHINT_LAST = 2,
        eHINT_FIRST = 4,
        eHINT_MIDDLE = 6
    };
    enum
    {
        eHINT_CONTINUATION_BIT = 2,
        eHINT_MORE_FOLLOW_BIT = 4
    };

    // Where an entity belongs, stored in front of most records.
    enum EntityType : unsigned
    {
        // Made in this review: stored in every kind of document.
        eENTITY_USER = 0,
        // Belongs to the published model; a file set stores only a stub.
        eENTITY_SCENE = 1,
        // The stub that stands for a scene entity in a file set: it keeps a
        // list's numbering and carries nothing.
        eENTITY_STUB = 2
    };

    // The hint of the entity at index of the run [first, end): single when
    // the run holds one entity, else first, last or middle.
    static Hint SequenceHint(int index, int first, int end);

private:
    LcOwSerialize() = delete;
};
