// LcTwApp: the review desktop. Start-up (the components and plug-ins a
// review needs, as the embeddable viewer starts them, the desktop layer's
// own, the program's resources beside it, the stored speed settings before
// the first view), the command line (a document's path or address to
// open), the document commands (open, open address, recent files, save,
// save as, undo, redo) and the exit, which ends what start-up began.
//
// A review changed since it was opened or saved is marked in the title,
// and opening another document or closing the window asks first whether
// to save it.
#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "LcTwDoc.h"
#include "TkAppInstance.h"
#include "TkRecentFiles.h"

class LcOmCmdUI;
class LcOmDesktopResourceModule;
class LcTwMainFrame;

class LcTwApp : public TkAppInstance<LcTwApp>
{
public:
    // Command ids the program handles.
    static constexpr unsigned kIdFileOpen = 57601;
    static constexpr unsigned kIdOpenURL = 33006;
    static constexpr unsigned kIdRecentFirst = 57616;
    static constexpr unsigned kIdExit = 57665;
    static constexpr unsigned kIdFileSave = 57603;
    static constexpr unsigned kIdFileSaveAs = 57604;
    static constexpr unsigned kIdEditUndo = 57643;
    static constexpr unsigned kIdEditRedo = 57644;
    // The materials rules' list (Tools menu).
    static constexpr unsigned kIdRules = 43590;
    // The scene property sheet of the open review, and the options sheet.
    static constexpr unsigned kIdSceneProperties = 43610;
    static constexpr unsigned kIdOptions = 43611;
    // Help, Help Topics: the contents of the program's help.
    static constexpr unsigned kIdHelpTopics = 57667;
    static constexpr int kRecentFiles = 4;
    // Period of the kernel's idle step, in milliseconds: the viewer
    // control's.
    static constexpr int kIdleMs = 500;
    // The key of the program's profile and settings.
    static constexpr const char *kProfileKey = "Tarnwick Review";
    static constexpr const char *kRecentSection = "Tarnwick Review\\Recent File List";

    LcTwApp();
    ~LcTwApp();
    // Instance(): the application object (TkAppInstance).

    // Start-up; true when the program goes on to its event loop, else
    // *exitCode is what it ends with. A document named on the command line
    // that cannot be opened is told on standard error and, once the window
    // shows without it, in a message box.
    bool InitInstance(const std::vector<std::string> &parameters, int *exitCode);
    int ExitInstance();

    // Opens a path or an address; false, after telling the user, when the
    // document cannot be opened (the one shown stays), and false when the
    // user keeps a changed review (Cancel to the question to save it).
    bool OpenDocument(const QString &name);
    void OnFileOpen();
    void OnOpenURL();
    // Save: the review's own file; a review without one (opened from an
    // address) goes to Save As. Save As: the file chosen in the save dialog,
    // among the review formats the kernel writes. True when saved.
    bool OnFileSave();
    bool OnFileSaveAs();
    // Writes the review to path through the kernel's save (the previous
    // file replaced only once the new one is whole); the review is then
    // bound to path and no longer modified. False, after telling the user,
    // when it could not be written.
    bool SaveDocument(const QString &path);
    // The save dialog's filter: each file plug-in that saves reviews, by
    // its format name and pattern.
    static QString SaveFilter();
    bool OnCommand(unsigned id);
    // The state of the document commands: 1 when id is one of them.
    int OnUpdateCommand(LcOmCmdUI *cmdUI) const;
    // The rule list of the materials rules in its window, over the review.
    void OnRules();
    void OnSceneProperties();
    void OnOptions();
    // The contents of the help beside the program (the layer's help
    // service says when none is installed).
    void OnHelpTopics();

    LcOmDoc *GetDocument() const { return m_doc.get(); }
    LcTwMainFrame *GetMainFrame() const { return m_frame.get(); }
    const TkRecentFiles &GetRecentFiles() const { return m_recent; }
    // The folder the program's resources are read from.
    const std::string &GetResourceFolder() const { return m_folder; }

private:
    // Loads into the document; 0, or the load's status with its reports.
    int Load(const QString &name, std::vector<std::string> *reports);
    // The message of a failed load of name: its reports, or why in short.
    static QString FailureText(const QString &name, int status, const std::vector<std::string> &reports);
    // The title names the review shown as name; its geometry is checked
    // afresh.
    void ShowTitle(const QString &name);
    // The title's name (with the incomplete mark once told) and the
    // modified mark.
    void RefreshTitle();
    // On the idle step: geometry of the review shown that could not be
    // brought in is told once per document, with the kernel's text, in a
    // box and the status bar's message pane, and the title says the review
    // is incomplete.
    void TellGeometryNotDrawn();
    // Standard error and a message box over the window.
    void Tell(const QString &text) const;
    // The message box alone, when the window shows.
    void ShowBox(const QString &text) const;

    bool m_started = false;
    std::string m_folder;
    std::unique_ptr<LcOmDesktopResourceModule> m_module;
    std::unique_ptr<LcTwDoc> m_doc;
    std::unique_ptr<LcTwMainFrame> m_frame;
    TkRecentFiles m_recent;
    // The name the title shows, and whether its missing geometry was told.
    QString m_title;
    bool m_geometry_told = false;
    // A load runs: the idle step leaves the kernel alone.
    bool m_loading = false;
};
