// LcOaVersion: which parts of a saved viewpoint a document of a given
// format version may hold, and how a value an older version cannot express
// is written. Saved views write and read their viewpoints through it.
#pragma once

class LcNvViewPoint;
class LcUReadStream;
class LcUWriteStream;

class LcOaVersion
{
public:
    // The viewpoint parts a document of the format version holds.
    static unsigned ViewPointParts(int version);
    // The viewpoint's parts among those of the stream's format version; full
    // lighting, which versions before 19 lack, is written as user lighting.
    static void WriteContents(LcUWriteStream *stream, const LcNvViewPoint &viewPoint);
    static void ReadContents(LcUReadStream *stream, LcNvViewPoint *viewPoint);
};
