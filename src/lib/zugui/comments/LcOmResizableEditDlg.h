#pragma once
// LcOmResizableEditDlg: the resizable dialog in which a comment's text and
// status are entered.
//
// A multi-line edit takes the text and a drop list the status, its entries
// the four status texts in value order so that the entry's index is the
// status; a status without a text selects nothing and is kept unless one
// is chosen. Made with a text (an edit of an existing comment) the dialog
// is titled with the localised "edit comment" text; made without one it
// keeps the title its template gives. The edit follows every edge of the window,
// the status below it and the buttons stay at the bottom. The placement is
// kept under "Message". GUI thread only.

#include <QString>

#include "comment/LcOpComment.h"
#include "dialog/LcOmResizableDialog.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class LcOmResizableEditDlg : public LcOmResizableDialog
{
public:
    // The template the comments board uses; the controls of every template.
    static constexpr int kTemplate = 13102;
    static constexpr int kTextId = 13165;
    static constexpr int kStatusLabelId = 13483;
    static constexpr int kStatusId = 13427;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    // The key of the title an edit takes, and the text without one.
    static constexpr const char *kTitleKey = "IDC_WIN32_EDIT_COMMENT_TITLE";
    static constexpr const char *kTitleDefault = "<<EDIT COMMENT>>";

    // text is UTF-8, null for a new comment; any text (an empty one too)
    // titles the dialog as an edit.
    LcOmResizableEditDlg(int templateId, const char *text, LcOpComment::EStatus status,
                         QWidget *parent = nullptr);
    ~LcOmResizableEditDlg() override;

    // Builds the controls, registers them with the resizer, then the base's
    // start, and fills the controls from the fields.
    int OnInitDialog() override;
    // save 1: the controls into the fields; 0: the fields into the controls.
    void DoDataExchange(int save);
    // OK: the controls into the fields, then closes with OK.
    void OnOK();

    const QString &GetText() const { return m_text; }
    LcOpComment::EStatus GetStatus() const { return m_status; }
    const QString &GetTitle() const { return m_title; }

    QPlainTextEdit *GetTextEdit() const { return m_edit; }
    QComboBox *GetStatusBox() const { return m_status_box; }
    QPushButton *GetOkButton() const { return m_ok; }

    void accept() override { OnOK(); }

private:
    QString m_text;
    QString m_title;
    LcOpComment::EStatus m_status;
    QPlainTextEdit *m_edit = nullptr;
    QLabel *m_status_label = nullptr;
    QComboBox *m_status_box = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
