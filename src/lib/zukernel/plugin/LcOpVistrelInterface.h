// LcOpVistrelInterface: what model readers hand to the materials-lighting
// module while they build a scene: the materials and texture spaces that
// a file attaches to its nodes, a background shader, and a check whether
// the rendering kit can read an image file. The module installs one object
// through LcOpScenePlugin::SetVistrelInterface; readers fetch it with
// GetVistrelInterface and find none when the module is not loaded.
//
// Readers built apart from this system call the operations by their place
// in the table, so the order of the virtual functions below is fixed and
// the class has no virtual destructor (the object lives until the process
// ends and nobody deletes it through this class).
#pragma once

class LcOaNode;
class LcOaShaderArg;
class LcOpElementList;

class LcOpVistrelInterface
{
public:
    // Keeps the module's components started until the matching Terminate.
    virtual void Initialise() = 0;
    // Held in its place in the table; does nothing.
    virtual void Reserved() = 0;
    virtual void Terminate() = 0;
    // The materials and texture spaces of node and everything below it go
    // into the list's element; false when the list cannot provide one.
    virtual bool AddAttributes(LcOpElementList *list, LcOaNode *node) = 0;
    // The background shader's class, by name.
    virtual bool SetBackgroundShader(LcOpElementList *list, const unsigned short *className) = 0;
    // A copy of arg, called name, replaces the background shader's argument
    // of that name or is added.
    virtual bool AddBackgroundArgument(LcOpElementList *list, const unsigned short *name,
                                       const LcOaShaderArg &arg) = 0;
    // Whether the kit reads an image from the file.
    virtual bool CanReadImage(const unsigned short *fileName) = 0;

protected:
    LcOpVistrelInterface() = default;
    ~LcOpVistrelInterface() = default;
};
