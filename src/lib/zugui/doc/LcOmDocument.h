#pragma once
// LcOmDocument: the platform's document: a modified flag, the contents a new
// or closed document empties, and the question whether the frame showing it
// may close. The desktop document (LcOmDoc) derives from it.

#include <QString>

class QMainWindow;

class LcOmDocument
{
public:
    LcOmDocument() = default;
    virtual ~LcOmDocument() = default;
    LcOmDocument(const LcOmDocument &) = delete;
    LcOmDocument &operator=(const LcOmDocument &) = delete;

    int IsModified() const { return m_modified; }
    void SetModifiedFlag(int modified = 1) { m_modified = modified; }
    const QString &GetPathName() const { return m_path_name; }
    void SetPathName(const QString &path) { m_path_name = path; }

    virtual void DeleteContents() {}
    // Empties the document and forgets its file.
    virtual void OnCloseDocument();
    // 1 when the frame may close: an unmodified document always, a modified
    // one when the user chooses to drop the changes (Yes) or not to ask
    // again (No); Cancel keeps the frame.
    virtual int CanCloseFrame(QMainWindow *frame);

private:
    int m_modified = 0;
    QString m_path_name;
};
