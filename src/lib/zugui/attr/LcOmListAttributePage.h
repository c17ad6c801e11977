#pragma once
// LcOmListAttributePage: the attribute page that shows a category as a list
// of properties and values (LcOmAttributeListCtrl, control 13301), and,
// when the category is editable, lets the user edit it. Columns are made at
// the page's first activation with their remembered widths ("Properties",
// "Tabs", "Attributes.<category>", values "Property" and "Value"); changes
// in a batch fill the list once; a units change while the page has no
// window yet is applied when it is next shown.
//
// Rows are dragged with the mouse captured by the page and a picture that
// follows the pointer (no platform drag and drop); dropped on another row
// of the list, the property moves there.

#include <QImage>
#include <vector>

#include "attr/LcOmAttributePage.h"

class LcOmAttributeListCtrl;
class LcOpState;
class QLabel;

class LcOmListAttributePage : public LcOmAttributePage
{
public:
    static constexpr unsigned kTemplate = 13136;
    static constexpr int kListId = 13301;
    // Column headings.
    static constexpr unsigned kStringProperty = 13182;
    static constexpr unsigned kStringValue = 13183;
    // Drag pictures and their masks.
    static constexpr unsigned kDragImages = 13107;
    static constexpr unsigned kDragImagesMask = 13108;
    static constexpr int kImageWidth = 16;
    static constexpr int kImageHeight = 15;
    // Remembered column widths: the default, and the range a stored width
    // must lie in to be taken.
    static constexpr int kDefaultWidth = 100;
    static constexpr int kMinWidth = 1;
    static constexpr int kMaxWidth = 999;
    // The column the drag hit-tests rows at.
    static constexpr int kDragHitX = 5;

    LcOmListAttributePage(LcOpState *state, LcOmAttributeSheet *sheet, const char *classUserName);
    LcOmListAttributePage(LcOpState *state, LcOmAttributeSheet *sheet, const QString &classUserName);
    ~LcOmListAttributePage() override;

    void AddProperties(const LcOaPropertyVector &properties) override;
    void ClearProperties() override;
    void BeginChange() override;
    void EndChange() override;
    void UnitsChanged() override;
    int OnInitDialog() override;
    int OnSetActive() override;
    int OnKillActive() override;

    LcOmAttributeListCtrl *GetList() const { return m_list; }
    const LcOaPropertyVector &GetProperties() const;
    int AreColumnsCreated() const { return m_columns_created; }
    int IsRefreshPending() const { return m_refresh_pending; }
    int IsDragging() const { return m_dragging; }

    // The remembered width of a column (0 Property, 1 Value).
    int ReadColumnWidth(int column) const;
    void SaveColumnWidths() const;
    // The settings section of the column widths of this category.
    QByteArray ColumnSection() const;

    // A drag of a row begins at a point of the screen.
    void OnBeginDrag(int row, const QPoint &globalPoint);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void EndDragging();
    // The list's row under a point of the screen; -1 when the point is not
    // over the list's rows.
    int ListRowAt(const QPoint &globalPoint, bool *overList) const;

    LcOmAttributeListCtrl *m_list;
    int m_columns_created = 0;
    int m_change_depth = 0;
    int m_refresh_pending = 0;
    int m_dragging = 0;
    int m_drag_source = -1;
    std::vector<QImage> m_images;
    QLabel *m_drag_picture = nullptr;
};
