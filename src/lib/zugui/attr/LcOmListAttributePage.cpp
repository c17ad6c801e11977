/*
 * Shows one category's properties in a list control and remembers its two column widths per
 * category. The list control holds the properties; the page feeds it copies and decides when its
 * rows are rebuilt. Headings, widths and the first fill wait for the first activation, and later
 * activations only apply a refresh left pending. A change counter freezes repainting while a batch
 * runs. A row drag starts in OnBeginDrag, follows the captured mouse through the move handler and
 * ends in the release handler, which asks the list to move the property.
 */
#include "attr/LcOmListAttributePage.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "attr/LcOmAttributeListCtrl.h"
#include "attr/LcOmAttributeSheet.h"
#include "dialog/LcOmDlgItemResizer.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmWin32BasicString.h"

using namespace LcOmDlgItemEnum;

namespace
{

constexpr const char *kSection = "Properties";
constexpr const char *kTabs = "Tabs";
constexpr const char *kKeys[2] = {"Property", "Value"};
// The user's section, falling back to older versions' values, writing the
// default when absent.
constexpr LcUSysRegistry::Mode kMode = 11;
constexpr int kMargin = 7;

// A load result of zero or less selects the built-in UTF-8 fallback, so a heading is still there
// without the resource.
QString Text(unsigned id, const char *fallback)
{
    LcUWideStringBuffer text;
    if (LcOmWin32BasicString::LoadResString(id, &text) > 0)
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()));
    return QString::fromUtf8(fallback);
}

// A drag picture drawn for a module without the bitmap: a row with a
// pointer (0), a plain row (1), a refusal (2) and a copy mark (3).
QImage DrawnImage(int index)
{
    QImage image(LcOmListAttributePage::kImageWidth, LcOmListAttributePage::kImageHeight,
                 QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(index == 2 ? QColor(200, 40, 40) : QColor(250, 250, 250));
    if (index == 2)
        p.drawEllipse(2, 1, 11, 11);
    else
        p.drawRect(1, 4, 13, 7);
    if (index == 3)
        p.drawLine(7, 5, 7, 9);
    return image;
}

} // namespace

LcOmListAttributePage::LcOmListAttributePage(LcOpState *state, LcOmAttributeSheet *sheet,
                                             const char *classUserName)
    : LcOmListAttributePage(state, sheet, QString::fromUtf8(classUserName ? classUserName : ""))
{}

LcOmListAttributePage::LcOmListAttributePage(LcOpState *state, LcOmAttributeSheet *sheet,
                                             const QString &classUserName)
    : LcOmAttributePage(kTemplate, sheet, classUserName)
{
    m_list = new LcOmAttributeListCtrl(state, sheet, this, this);
    // OnInitDialog registers the list for resizing by this id, so the id has to be set before that
    // runs.
    LcOmDlgItemResizer::SetControlId(m_list, kListId);
}

LcOmListAttributePage::~LcOmListAttributePage()
{
    // A page destroyed in mid-drag must still give back the mouse it grabbed.
    if (m_dragging)
        EndDragging();
    // The picture is created without a parent, so Qt does not delete it with the page.
    delete m_drag_picture;
}

const LcOaPropertyVector &LcOmListAttributePage::GetProperties() const
{
    return m_list->GetProperties();
}

int LcOmListAttributePage::OnInitDialog()
{
    LcOmAttributePage::OnInitDialog();
    // The margins come off both sides, with a floor of 10 pixels: a page 20 wide gives 20 - 14 =
    // 6, so the list gets 10.
    m_list->setGeometry(kMargin, kMargin, std::max(width() - 2 * kMargin, 10),
                        std::max(height() - 2 * kMargin, 10));
    AddControl(kListId, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR);
    m_images.clear();
    const LcOmDesktopResourceModule *module = GetSheet() ? GetSheet()->GetResourceModule() : nullptr;
    std::vector<QImage> strip, mask;
    if (module && module->LoadBitmapStrip(kDragImages, kImageWidth, &strip)) {
        // The mask is applied only when it has as many pictures as the strip; otherwise the
        // pictures stay unmasked.
        if (module->LoadBitmapStrip(kDragImagesMask, kImageWidth, &mask) && mask.size() == strip.size())
            for (size_t i = 0; i < strip.size(); ++i) {
                QImage picture = strip[i].convertToFormat(QImage::Format_ARGB32);
                // Light mask pixels cut holes: a mask gray of 255 makes the picture's pixel
                // transparent, a gray of 0 keeps its colour. The loops stop at the smaller of the
                // two sizes.
                for (int y = 0; y < picture.height() && y < mask[i].height(); ++y)
                    for (int x = 0; x < picture.width() && x < mask[i].width(); ++x)
                        if (qGray(mask[i].pixel(x, y)) > 127)
                            picture.setPixel(x, y, qRgba(0, 0, 0, 0));
                strip[i] = picture;
            }
        m_images = strip;
    }
    // Indexes 0 to 3 exist after this. A strip of two pictures keeps them and gets drawn ones for
    // 2 and 3.
    while (m_images.size() < 4)
        m_images.push_back(DrawnImage(int(m_images.size())));
    return 1;
}

// A category named "Item" ends in the subsection "Attributes.Item", so each category name keeps
// its own widths. The result is a copy, as the buffers end with the call.
QByteArray LcOmListAttributePage::ColumnSection() const
{
    LcUStringBuffer tabs, page;
    LcUSysRegistry::MakeSubSection(&tabs, kSection, kTabs);
    const QByteArray sub = "Attributes." + GetClassUserName().toUtf8();
    LcUSysRegistry::MakeSubSection(&page, tabs.GetString(), sub.constData());
    return QByteArray(page.GetString());
}

// The index is masked to 0 or 1 and so stays inside the key table. A stored width of 999 is taken,
// while 0 or 1200 gives the default of 100.
int LcOmListAttributePage::ReadColumnWidth(int column) const
{
    const QByteArray section = ColumnSection();
    const int width = LcUSysRegistry::GetInt32(section.constData(), kKeys[column & 1], kDefaultWidth, kMode);
    return width >= kMinWidth && width <= kMaxWidth ? width : kDefaultWidth;
}

void LcOmListAttributePage::SaveColumnWidths() const
{
    // Before the first activation the list has no restored widths, and saving then would overwrite
    // the remembered ones.
    if (!m_columns_created)
        return;
    const QByteArray section = ColumnSection();
    for (int column = 0; column < 2; ++column)
        LcUSysRegistry::SetInt32(section.constData(), kKeys[column], m_list->columnWidth(column), kMode);
}

int LcOmListAttributePage::OnSetActive()
{
    EnsureCreated();
    LcOmAttributePage::OnSetActive();
    // This branch runs once in the page's life; the flag set at its end also permits saving the
    // widths.
    if (!m_columns_created) {
        m_list->setHorizontalHeaderLabels({Text(kStringProperty, "Property"), Text(kStringValue, "Value")});
        m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (int column = 0; column < 2; ++column)
            m_list->setColumnWidth(column, ReadColumnWidth(column));
        m_list->FillList(m_change_depth);
        m_columns_created = 1;
    } else if (m_refresh_pending) {
        UnitsChanged();
    }
    LcOmAttributePage::OnSetActive();
    return 1;
}

int LcOmListAttributePage::OnKillActive()
{
    SaveColumnWidths();
    return 1;
}

// Null entries are skipped and the others copied, so the list does not depend on the caller's
// vector. No row is made here; the rows come with the next fill.
void LcOmListAttributePage::AddProperties(const LcOaPropertyVector &properties)
{
    LcOaPropertyVector &own = m_list->EditProperties();
    for (int i = 0; i < properties.Size(); ++i)
        if (properties[i])
            own.PushBackCopy(*properties[i]);
}

void LcOmListAttributePage::ClearProperties()
{
    // The rows go first, so none is left showing a property that the next step removes.
    if (IsCreated())
        m_list->setRowCount(0);
    m_list->EditProperties().Clear();
}

// Calls nest: only the outermost one stops repainting, and each needs its own EndChange.
void LcOmListAttributePage::BeginChange()
{
    if (IsCreated() && m_change_depth == 0)
        m_list->setUpdatesEnabled(false);
    ++m_change_depth;
}

void LcOmListAttributePage::EndChange()
{
    if (m_change_depth > 0)
        --m_change_depth;
    // With two nested changes the first EndChange takes the depth from 2 to 1 and does nothing
    // more; the second reaches 0 and fills the list. Painting is switched on after the fill, so
    // half-built rows are not drawn.
    if (IsCreated() && m_change_depth == 0) {
        m_list->FillList(1);
        m_list->setUpdatesEnabled(true);
        m_list->viewport()->repaint();
    }
}

void LcOmListAttributePage::UnitsChanged()
{
    if (IsCreated()) {
        m_list->setRowCount(0);
        m_list->FillList(m_change_depth);
        m_refresh_pending = 0;
    } else {
        m_refresh_pending = 1;
    }
}

// Does nothing for a page that is not editable, for a negative row or while another drag runs.
void LcOmListAttributePage::OnBeginDrag(int row, const QPoint &globalPoint)
{
    if (!GetEditable() || row < 0 || m_dragging)
        return;
    if (!m_drag_picture) {
        m_drag_picture = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        // The picture lies under the pointer and must not take mouse events or activation from the
        // page.
        m_drag_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_drag_picture->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    if (!m_images.empty())
        m_drag_picture->setPixmap(QPixmap::fromImage(m_images[0]));
    m_drag_picture->adjustSize();
    // Shifting by 8 puts the pointer near the middle of the 16 by 15 picture: a pointer at (300,
    // 200) places it at (292, 192).
    m_drag_picture->move(globalPoint - QPoint(8, 8));
    m_drag_picture->show();
    m_drag_source = row;
    m_dragging = 1;
    // With the mouse grabbed, moves and the release reach this page even when the pointer is
    // outside it.
    grabMouse();
}

void LcOmListAttributePage::EndDragging()
{
    releaseMouse();
    if (m_drag_picture)
        m_drag_picture->hide();
}

// Rows are tested at a fixed x, so only the height of the pointer matters. overList separates a
// point outside the list from one inside it that hits no row, as both can give -1.
int LcOmListAttributePage::ListRowAt(const QPoint &globalPoint, bool *overList) const
{
    const QPoint at = m_list->viewport()->mapFromGlobal(globalPoint);
    *overList = m_list->viewport()->rect().contains(at);
    if (!*overList)
        return -1;
    return m_list->HitRow(QPoint(kDragHitX, at.y()));
}

void LcOmListAttributePage::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        const QPoint global = event->globalPosition().toPoint();
        // A move without the left button held means its release was not seen here; the drag ends
        // and nothing moves.
        if (!(event->buttons() & Qt::LeftButton)) {
            m_dragging = 0;
            EndDragging();
        } else {
            const bool inside = rect().contains(mapFromGlobal(global));
            if (m_drag_picture) {
                // The refusal picture shows while the pointer is outside the page.
                const size_t image = inside ? 0 : 2;
                if (image < m_images.size())
                    m_drag_picture->setPixmap(QPixmap::fromImage(m_images[image]));
                m_drag_picture->move(global - QPoint(8, 8));
            }
            bool overList = false;
            const int row = ListRowAt(global, &overList);
            if (row >= 0) {
                // Scrolling to the row above first keeps a neighbour in view, so a drag can go on
                // upwards: over row 5 the list shows row 4, then row 5. Row 0 has none above it.
                if (row > 0)
                    m_list->scrollToItem(m_list->item(row - 1, 0));
                m_list->scrollToItem(m_list->item(row, 0));
            }
        }
    }
    LcOmAttributePage::mouseMoveEvent(event);
}

void LcOmListAttributePage::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        EndDragging();
        bool overList = false;
        const int target = ListRowAt(event->globalPosition().toPoint(), &overList);
        if (overList) {
            m_dragging = 0;
            // A drop below the last row or on the source row ends the drag with the order
            // unchanged.
            if (target >= 0 && target != m_drag_source) {
                BusyScope busy(this);
                m_list->MoveProperty(m_drag_source, target);
            }
        }
    }
    LcOmAttributePage::mouseReleaseEvent(event);
}
