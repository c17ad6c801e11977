// LcOpUserSelectionTreePlugin: a selection-tree plug-in that holds one user
// selection tree specification and builds user-defined trees from it. Its
// internal name is the tree's key: the name of its specification file and
// the root of the locators that name the tree's items.
//
// Specifications are saved in the folder "TreeSpec" of the user's data
// folder (the plug-in folder itself is read-only here); the folder
// "TreeSpec" of the plug-in folder holds the specifications installed with
// the program. A plug-in whose name could leave the folder (a separator, a
// leading dot, a control character) is never written to a file.
#pragma once

#include <vector>

#include "container/LcUPtrVector.h"
#include "tree/LcOpSelectionTreePlugin.h"
#include "tree/LcOpUserSelectionTreeSpec.h"

class LcOpUserSelectionTreeInterface;

class LcOpUserSelectionTreePlugin : public LcOpSelectionTreePlugin
{
public:
    // Init(0, name, 1).
    explicit LcOpUserSelectionTreePlugin(const char *name);
    LcOpUserSelectionTreePlugin(unsigned caps, const char *name, int version);
    // The specification is copied deeply. A copy starts without trees:
    // each tree leaves only the list of the plug-in that made it when it is
    // deleted, so a list shared with a copy would keep deleted trees.
    LcOpUserSelectionTreePlugin(const LcOpUserSelectionTreePlugin &other);
    LcOpUserSelectionTreePlugin &operator=(const LcOpUserSelectionTreePlugin &other);
    // The trees are not deleted; they forget their creator, so that a tree
    // that outlives its plug-in never reaches it.
    ~LcOpUserSelectionTreePlugin() override;

    SubType GetSubType() const override;
    static int IsA(const LcOpPlugin *plugin);

    const LcOpUserSelectionTreeSpec &GetSpec() const { return m_spec; }
    // Takes a copy and gives it to every live tree of the plug-in, which
    // rebuilds itself.
    void SetSpec(const LcOpUserSelectionTreeSpec &spec);

    // The trees made by this plug-in and still alive.
    int GetNumInterfaces() const { return m_interfaces.Size(); }
    LcOpUserSelectionTreeInterface *GetInterface(int index) const { return m_interfaces[index]; }
    // Called by a tree when it is deleted.
    void RemoveInterface(LcOpUserSelectionTreeInterface *tree);

    // The folder user specifications are written to: "TreeSpec" in the
    // user's data folder.
    static void GetAppSpecDir(LcUWideStringBuffer *out);
    // The folder of the specifications installed with the program:
    // "TreeSpec" in the plug-in folder.
    static void GetInstalledSpecDir(LcUWideStringBuffer *out);
    // ".spc".
    static void GetAppSpecFileExt(LcUWideStringBuffer *out);
    // 1 when name can be a file name in the specification folder: not
    // empty, no "/" or "\", no leading ".", no control character, and at
    // most kMaxFileNameBytes bytes with the extension.
    static int IsSafeFileName(const char *name);
    static constexpr int kMaxFileNameBytes = 255;

    // One new plug-in per readable ".spc" file of the two folders (either
    // may be null), named after the file, in name order within each folder:
    // first the user's folder, then the installed one, where a file whose
    // name the user's folder already gave is passed over. Files whose names
    // are not safe, that are not regular files or that fail to read are
    // skipped. The plug-ins are appended to out and belong to the caller;
    // the answer is their number.
    static int CreatePluginsFromSpecDirs(const unsigned short *userDir, const unsigned short *installedDir,
                                         std::vector<LcOpUserSelectionTreePlugin *> *out);

    // Registers with the plug-in database one plug-in per specification
    // file of the user's folder and of the installed one, as
    // CreatePluginsFromSpecDirs makes them, leaving out a name that a
    // registered plug-in has already; a host calls it once the database
    // has loaded its plug-ins. The answer is the number registered.
    static int LoadSpecDirPlugins();

    // Writes the specification to "<name>.spc" in GetAppSpecDir(); 0 when
    // the name is not safe as a file name, or the folder does not exist
    // (it is not created), or the write fails.
    int WriteSpecToAppSpecDir() const;

    // Component "LcOpUserSelectionTreePlugin"; starts the selection-tree
    // plug-ins.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    LcOpSelectionTreeInterface *ICreateInterface(LcOpState *state, int selectionParts) override;

private:
    LcOpUserSelectionTreeSpec m_spec;
    LcUPtrVector<LcOpUserSelectionTreeInterface> m_interfaces;
};
