#pragma once
// LcOmURLAttributeDialog: edits the list of hyperlinks of one model item in
// a grid of name, address, category and number of attachment points. New
// and changed links are edited one at a time in the link dialog
// (LcOmEditLinkDialog); rows are deleted, moved by commands or dragged.
//
// The caller fills the links before running the dialog modally; OK hands
// the rows' links, in row order, to the links and enters every category
// the global properties do not list yet among the hyperlink categories.
// LcOmEditHyperlinks runs it for an item and writes the result back.

#include <QLabel>
#include <QPoint>

#include "attrdlg/LcOmHyperlinkCellEdit.h"
#include "attrdlg/LcOmHyperlinkListCtrl.h"
#include "dialog/LcOmResizableDialog.h"
#include "hyperlink/LcOaURLDefVector.h"

class LcOaPathLink;
class LcOmEditLinkDialog;
class LcOpState;
class QPushButton;

class LcOmURLAttributeDialog : public LcOmResizableDialog
{
public:
    enum
    {
        eTEMPLATE = 13140,
        eIDC_GRID = 13341,
        eIDC_CELL_EDIT = 13165,
        eIDC_OK = 13342,
        eIDC_CANCEL = 13343
    };
    enum Command : unsigned
    {
        eCMD_EDIT = 43326,
        eCMD_OPEN = 43327,
        eCMD_NEW = 43328,
        eCMD_DELETE = 43329,
        eCMD_TOP = 43330,
        eCMD_UP = 43331,
        eCMD_DOWN = 43332
    };
    // Column headings and the section of the grid's column widths.
    static constexpr unsigned kNameHeading = 13261;
    static constexpr unsigned kURLHeading = 13262;
    static constexpr unsigned kCategoryHeading = 13272;
    static constexpr unsigned kAttachHeading = 13276;
    static constexpr const char *kColumnSection = "Hyperlinks";
    // The drag image's hot spot.
    static constexpr int kDragHotSpot = 8;
    // Pointer x (viewport pixels) at or left of which a drag scrolls left.
    static constexpr int kDragScrollMargin = 5;

    explicit LcOmURLAttributeDialog(LcOpState *state, QWidget *parent = nullptr);
    ~LcOmURLAttributeDialog() override;

    int OnInitDialog() override;
    void OnOK();
    void accept() override { OnOK(); }

    // The commands (the current row is the grid's).
    void OnCommand(unsigned id);
    void OnNew();
    void OnEdit();
    void OnOpen();
    void OnDelete();
    void OnMove(unsigned id);
    // The grid's rows changed: empty rows go, the buttons follow the
    // selected row, which is selected again as a cell.
    void OnItemChanged();

    // Runs a link dialog already filled; 1 on OK. Hosts and tests see it
    // as the active modal window.
    int RunLinkDialog(LcOmEditLinkDialog *dialog);

    LcOmHyperlinkListCtrl *GetGrid() { return &m_grid; }
    LcOmHyperlinkCellEdit *GetCellEdit() { return &m_cell_edit; }
    QPushButton *GetButton(unsigned id) const;
    int IsDragging() const { return m_dragging; }

    LcOaURLDefVector m_links;
    LcOpState *m_state;
    const LcOaPathLink *m_path = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Build();
    void EndDrag(const QPoint &viewportPoint, int drop);

    LcOmHyperlinkListCtrl m_grid;
    LcOmHyperlinkCellEdit m_cell_edit;
    int m_dragging = 0;
    int m_drag_source = -1;
    QPoint m_press_point;
    int m_press_row = -1;
    QLabel *m_drag_image = nullptr;
};
