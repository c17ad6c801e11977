#pragma once
// LcOmDocument: the platform's document: a modified flag, the title and
// file it shows, the contents a new or closed document empties, and the
// question before its changes would be lost (closing the frame, opening
// another document). The desktop document (LcOmDoc) derives from it; a
// host's document saves through DoFileSave.

#include <QString>

#include <functional>

class QMainWindow;
class QWidget;

class LcOmDocument
{
public:
    // The question's text; %1 is the document's title.
    static constexpr const char *kSaveQuestion = "Save changes to %1?";
    // The question's buttons, for the answers Yes, No and Cancel.
    static constexpr const char *kSaveButton = "&Save";
    static constexpr const char *kDiscardButton = "&Discard";
    static constexpr const char *kCancelButton = "Cancel";

    LcOmDocument() = default;
    virtual ~LcOmDocument() = default;
    LcOmDocument(const LcOmDocument &) = delete;
    LcOmDocument &operator=(const LcOmDocument &) = delete;

    int IsModified() const { return m_modified; }
    // Sets or clears the flag; the listener hears of every change of it.
    void SetModifiedFlag(int modified = 1);
    void SetModifiedListener(std::function<void()> listener) { m_modified_listener = std::move(listener); }
    const QString &GetPathName() const { return m_path_name; }
    void SetPathName(const QString &path) { m_path_name = path; }
    // The name the document goes by (a file's name, an address); the path's
    // file name while none is set.
    QString GetTitle() const;
    void SetTitle(const QString &title) { m_title = title; }

    virtual void DeleteContents() {}
    // Empties the document and forgets its file.
    virtual void OnCloseDocument();
    // 1 when the document's changes may go: an unmodified document at
    // once; a modified one asks "Save changes to <title>?" with Save,
    // Discard and Cancel: Save answers what DoFileSave does (a failed or
    // cancelled save keeps the document), Discard 1 (the flag stays set:
    // the changes are still shown until something replaces them), Cancel 0.
    virtual int SaveModified(QWidget *parent);
    // Saves to the document's file, asking for one when it has none; 1 when
    // saved. A document that cannot save answers 0.
    virtual int DoFileSave() { return 0; }
    // 1 when the frame may close: SaveModified's answer.
    virtual int CanCloseFrame(QMainWindow *frame);

private:
    int m_modified = 0;
    QString m_path_name;
    QString m_title;
    std::function<void()> m_modified_listener;
};
