#pragma once
// ZurenderMaterialLibrary: material library files (".tkp"): the document's
// material list as the material dictionary writes it, inside an object
// archive. The material list's menu loads one (its materials replace the
// document's), appends or merges one, and saves the document's materials
// into one, under a name the user chose once with save-as.
//
// A library comes from outside: it is read whole into memory and checked by
// reading it into a scratch dictionary before anything of the document
// changes, so a file that cannot be opened or is damaged is reported and
// leaves the document's materials as they were. Every change is one kernel
// edit (one undo step) under the element's write lock. A library is
// written through the safe writer: the old file stays until the new one is
// complete.
//
// The save command is armed only by a save-as that saved, and disarmed when
// another document is opened.
#include <string>

class LcOpState;
class LcOmFileDialog;
class ZurenderMaterialListHost;

class ZurenderMaterialLibrary
{
public:
    enum Status
    {
        eOK = 0,
        eNO_ELEMENT = 1,  // the document has no materials element: nothing read or written
        eUNREADABLE = 2,  // the file could not be opened or read
        eDAMAGED = 3,     // the file is no material library, or is cut short or damaged
        eNOT_WRITTEN = 4, // the library could not be written
        eCANCELLED = 5
    };

    // The kernel edits' titles (texts of the module's resource file).
    static constexpr int kAppendEdit = 49, kMergeEdit = 50, kLoadEdit = 51;
    // The text of the library files' type.
    static constexpr int kFileTypeText = 30;
    // The longest library read: larger files are refused as damaged rather
    // than read into memory.
    static constexpr long long kMaxLibraryBytes = 1ll << 30;

    // The document's path with ".tkp" in place of the file name's extension
    // (the file name's last "." only; a name without one, or one that starts
    // with its only ".", keeps it whole); "\" is a separator too. Empty for
    // an empty path.
    static std::string DefaultLibraryPath(const std::string &document);
    // The same for the document the kernel of state holds; empty without one.
    static std::string DefaultLibraryPath(LcOpState *state);

    // The current library file: empty until a save-as saved.
    static const std::string &GetCurrentLibraryFile();
    // 1 when the save command is offered.
    static int CanSave();
    // Called when another document is loaded.
    static void ClearCurrentLibraryFile();

    // The commands on a chosen file (UTF-8). host may be null (no list to
    // keep in step). Each damaged or unreadable file is reported once.
    static Status Load(LcOpState *state, const std::string &path, ZurenderMaterialListHost *host);
    static Status Append(LcOpState *state, const std::string &path, ZurenderMaterialListHost *host);
    static Status Merge(LcOpState *state, const std::string &path, ZurenderMaterialListHost *host);
    // Writes the document's materials into the current library file, or the
    // default one when there is none, which becomes current when saved.
    static Status Save(LcOpState *state);
    // The default library becomes the dialog's proposal; chosen is the
    // user's answer (null: cancelled). The chosen file becomes current only
    // when it was saved.
    static Status SaveAs(LcOpState *state, const std::string *chosen);

    // Reads path without changing any document: eOK for a sound library.
    static Status Check(const std::string &path);

    // The file dialog of the commands: the library filter, then all files;
    // extension "tkp"; the initial name when given. 1 when the user
    // confirmed, with the path.
    static int RunLibraryDialog(int open, const std::string &initial, std::string *path);
    // The menu commands: each asks for its file first.
    static Status LoadMaterialLibrary(LcOpState *state, ZurenderMaterialListHost *host);
    static Status AppendMaterialLibraries(LcOpState *state, ZurenderMaterialListHost *host);
    static Status MergeMaterialLibraries(LcOpState *state, ZurenderMaterialListHost *host);
    static Status SaveMaterialLibrary(LcOpState *state) { return Save(state); }
    static Status SaveMaterialLibraryAs(LcOpState *state);

    // How a library's materials meet the document's.
    enum Kind
    {
        eLOAD = 0,
        eAPPEND = 1,
        eMERGE = 2
    };
    // The commands on a library's bytes; name is the file's name, which
    // qualifies the names of appended materials that clash.
    static Status ReadLibrary(LcOpState *state, const std::string &bytes, const std::string &name,
                              ZurenderMaterialListHost *host, Kind kind);

private:
    static Status Read(LcOpState *state, const std::string &path, ZurenderMaterialListHost *host, Kind kind);
    ZurenderMaterialLibrary() = delete;
};
