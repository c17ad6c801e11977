#pragma once
// LcXLibrary: the component of the XML reader and writer.
//
// Starts the XML stream interface and the parser library once per process,
// and installs an external-entity loader that refuses every entity and DTD,
// so that no document can make the parser open a file or a URL.

class LcUComponent;

class LcXLibrary
{
public:
    // Component "LcXLibrary": starts LcUError, LcUXMLStream and the parser.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    // The component record, for the posts of the reader and the writer.
    static const LcUComponent *GetComponent();

private:
    LcXLibrary() = delete;
};
