// LcOaEarlyShapeClasses: the classes that early documents used for the
// drawing data of core shapes (materials, appearances, triangle strip sets
// and their vertex data sets) and for run paths. They are read into today's
// drawing-layer nodes and never written; run paths are written and read as
// the path of nodes they were stored as.
#pragma once

#include <vector>

class LcOaBasePath;
class LcOaNode;
class LcOaPathLink;
class LcOaRunPath;
class LcUReadStream;
class LcUWriteStream;

class LcOaEarlyShapeClasses
{
public:
    // Component "LcOaEarlyShapeClasses": registers the classes with the
    // document registry on the first start, gives them back on the last stop.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    // A stored run path (class "LcOaRunPath"): the stream's base context
    // keeps it from its first reference on. Null for a null reference; null
    // with the stream's error set for another class, a damaged stream or a
    // stream without a base context.
    static const LcOaBasePath *ReadRunPath(LcUReadStream *stream);
    // A node path of early documents: Int32 count, then node references.
    // The root partition may be among them while its own record is being
    // read; every other node is held until the stream's context is cleared.
    // 0 with the stream's error set when it is not a node path.
    static int ReadNodePath(LcUReadStream *stream, std::vector<LcOaNode *> *nodes);
    // Writes the path of nodes from the root to link in that form; the root
    // partition, whose record holds these paths, is named by its number.
    static void WriteNodePath(LcUWriteStream *stream, const LcOaPathLink *link);
    // The registry's entry of "LcOaRunPath", whose writer writes the path of
    // an LcOaRunPath's link; 0 when not started.
    static int GetRunPathEntry();
};
