// LcOpSceneCreator: what a scene, a file set and the validity data of a
// cached model need of the scene plug-in that read the model: its name and
// version, its parameter values, the resolution of the model's
// cross-references, whether it is the system's own document reader, and a
// reference count that keeps it active while a scene holds it.
//
// The scene plug-ins derive from it; the plug-in database installs the
// lookup by name through SetLookup, so that a record that names a plug-in
// finds the installed one.
#pragma once

class LcOaData;
class LcUWideString;

class LcOpSceneCreator
{
public:
    LcOpSceneCreator() = default;
    virtual ~LcOpSceneCreator() = default;
    LcOpSceneCreator(const LcOpSceneCreator &) = delete;
    LcOpSceneCreator &operator=(const LcOpSceneCreator &) = delete;

    // The internal name, never null.
    virtual const char *GetName() const = 0;
    virtual int GetVersion() const = 0;
    virtual int GetNumParameters() const = 0;
    // Copies parameter index into value and answers its user name; null (value
    // untouched) for an index out of range.
    virtual const unsigned short *GetParameter(int index, LcOaData *value) const = 0;
    // Resolves reference in place against the document names; an
    // LcOpXrefResolver::XrefStatus.
    virtual int ResolveXRef(const unsigned short *documentName, const unsigned short *baseName,
                            LcUWideString *reference, int noDownload) = 0;
    // 1 for the reader of the system's own documents.
    virtual int IsTarnwickPlugin() const { return 0; }
    virtual void Ref() = 0;
    virtual void Unref() = 0;

    // The installed plug-in of that name, null when none or no lookup is set.
    using Lookup = LcOpSceneCreator *(*)(const char *name);
    static LcOpSceneCreator *GetByName(const char *name);
    static void SetLookup(Lookup lookup);
    static Lookup GetLookup();
};
