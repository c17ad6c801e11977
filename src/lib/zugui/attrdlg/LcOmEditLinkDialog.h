#pragma once
// LcOmEditLinkDialog: edits one hyperlink of a model item: its name, its
// address (typed, or a file chosen with the file dialog), its category
// (one of the categories the model knows, or a new one typed into the box)
// and its attachment points, the places on the item where the link shows,
// which the user adds by clicking the item in a view.
//
// The caller fills the name, the address, the link (a copy, or an empty
// one), the state, the item's path and the edit mode, runs the dialog
// modally and reads the name, the address and the link after OK. The
// category box holds one reference on each name it lists; emptying it
// (OK, cancel, the full refill, the destructor) releases them.
//
// PickAttachmentPoint is shared with the hyperlinks grid: it captures the
// mouse and runs a local event loop until the left button is released (or
// a window closes or the application quits), then picks in the view under
// the pointer. GUI thread only.

#include <QString>
#include <string>

#include "dialog/LcOmResizableDialog.h"
#include "hyperlink/LcOaURLDef.h"

class LcOaPathLink;
class LcOpState;
class QComboBox;
class QLineEdit;
class QPushButton;
class LcLPos3f;

class LcOmEditLinkDialog : public LcOmResizableDialog
{
public:
    enum
    {
        eTEMPLATE = 13146,
        eIDC_NAME = 13165,
        eIDC_URL = 13166,
        eIDC_CATEGORY = 13366,
        eIDC_ATTACH_COUNT = 13370,
        eIDC_ADD_POINT = 13371,
        eIDC_CLEAR_POINTS = 13372,
        eIDC_BROWSE = 13373,
        eIDC_OK = 1,
        eIDC_CANCEL = 2
    };
    // The caption in edit mode, the category box's "more" entry and the
    // browse dialog's title.
    static constexpr unsigned kEditCaptionString = 13346;
    static constexpr unsigned kMoreString = 13206;
    static constexpr unsigned kBrowseTitleString = 43159;
    // The cursor shown while a point is picked.
    static constexpr unsigned kPickCursor = 192;
    // The hyperlink tool's table: the key of the browse filter index.
    static constexpr int kFilterIndexKey = 301;
    // Category cache modes of the first and of the full fill.
    static constexpr int kFirstFillMode = 4;
    static constexpr int kFullFillMode = 1;

    explicit LcOmEditLinkDialog(QWidget *parent = nullptr);
    ~LcOmEditLinkDialog() override;
    LcOmEditLinkDialog(const LcOmEditLinkDialog &) = delete;
    LcOmEditLinkDialog &operator=(const LcOmEditLinkDialog &) = delete;

    // The caption (edit mode), the resizer, the first fill of the
    // categories, the count from the link and the controls loaded; 1.
    int OnInitDialog() override;
    // save: controls into the fields; else the fields into the controls.
    void DoDataExchange(bool save);

    void OnAddAttachmentPoint();
    void OnClearAttachmentPoints();
    void OnBrowse();
    // The category box's list closed: the "more" entry refills the box with
    // every category and drops the list down again.
    void OnCategoryCloseUp();
    // Enables clear-attachment while the count is above 0.
    void OnUpdateClearAttachmentPoints();
    // Store the category, empty the box, then accept or reject.
    void OnOK();
    void OnCancel();
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    // The browse filter: for each description of the hyperlink tool's
    // table, the description, " (", its patterns joined by ", ", ")", a zero,
    // the patterns joined by ";" and a zero; a non-empty filter ends with
    // one more zero. MakeFilter reads the table now; GetFilter builds it at
    // its first use and keeps it.
    static std::u16string MakeFilter();
    static const std::u16string &GetFilter();
    // The filter in the file dialog's "name|pattern|" form.
    static QString ToDialogFilter(const std::u16string &filter);

    // Lets the user click a point on path's item in a view of the main
    // window's document; 1 and *position (in the hit item's local
    // coordinates) when the click hit a fragment inside path's item, else 0
    // with *position unchanged. window captures the mouse meanwhile.
    static int PickAttachmentPoint(QWidget *window, LcOpState *state, const LcOaPathLink *path,
                                   LcLPos3f *position);
    // 1 while PickAttachmentPoint waits for the click.
    static int IsPicking();

    QComboBox *GetCategoryBox() const { return m_categories; }
    QWidget *GetControl(int id) const;

    int m_edit_mode = 0;
    QString m_name;
    QString m_url;
    int m_attach_count = 0;
    LcOpState *m_state = nullptr;
    LcOaURLDef m_link;
    const LcOaPathLink *m_path = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Build();
    void FillCategories(int full);
    void EmptyCategories();
    void StoreCategory();

    QLineEdit *m_name_edit = nullptr;
    QLineEdit *m_url_edit = nullptr;
    QComboBox *m_categories = nullptr;
    QLineEdit *m_count_edit = nullptr;
    QPushButton *m_add_point = nullptr;
    QPushButton *m_clear_points = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
