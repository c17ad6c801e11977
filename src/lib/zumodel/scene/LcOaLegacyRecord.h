// LcOaLegacyRecord: the modification records that the first document
// layout (version 0) stored after every node ("LcOaNodeModified": two
// object references) and group ("LcOaGroupModified": two object vectors).
// Nothing uses them any more: a reader consumes and releases their objects.
#pragma once

class LcUReadStream;

class LcOaLegacyRecord
{
public:
    enum Kind
    {
        eNODE_MODIFIED = 0,
        eGROUP_MODIFIED = 1
    };

    // Registers the record's class by its name; counted per kind.
    static void Register(Kind kind);
    static void Unregister(Kind kind);
    // Reads one record of the kind (or a null object) and frees its objects;
    // anything else sets bad data (16) on the stream.
    static void ReadAndDiscard(LcUReadStream *stream, Kind kind);
};
