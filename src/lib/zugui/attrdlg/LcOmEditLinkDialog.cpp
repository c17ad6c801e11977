/*
 * Edits one hyperlink: its name, address, category and attachment points. The constructor builds
 * the controls, OnInitDialog fills them from the link, and DoDataExchange carries the plain fields
 * between controls and members. Entries of the category box hold counted pointers to names, so the
 * box may only be emptied through EmptyCategories, and the choice must be read before that.
 * Attachment points are picked in a local event loop that waits for a click and turns the hit into
 * the picked item's own coordinates.
 */
#include "attrdlg/LcOmEditLinkDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <vector>

#include "app/LcOmApp.h"
#include "attrdlg/LcOmAttrDlgText.h"
#include "doc/LcOmDoc.h"
#include "filedialog/LcOmFileDialog.h"
#include "findcache/LcOpCategoryCache.h"
#include "fragment/LcOaFragment.h"
#include "name/LcOaName.h"
#include "name/LcOaNameVoidPtrDict.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "plugindb/LcOpDB.h"
#include "state/LcOpState.h"
#include "text/LcOmUtils.h"
#include "text/LcOmWin32Cursor.h"
#include "text/LcOmWin32BasicString.h"
#include "tool/LcOmWin32HyperlinkTool.h"
#include "transform/LcLTransform3f.h"
#include "value/LcOaData.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "window/LcOmWindow.h"

using namespace LcOmDlgItemEnum;
using lcomattrdlg::ResourceText;
using lcomattrdlg::ToQString;

namespace
{

// The template's size and rows.
constexpr int kWidth = 360;
constexpr int kHeight = 176;
constexpr int kRow = 26;

// Set while a pick's loop runs. It is shared by all dialogs of the process, so one pick at a time
// is possible.
int g_picking = 0;

std::u16string Str(const unsigned short *text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : std::u16string();
}

// The patterns of a list split at the separator; empty ones left out.
std::vector<std::u16string> SplitPatterns(const std::u16string &list, char16_t separator)
{
    // With ';' as separator, "*.a;;*.b" gives "*.a" and "*.b". A zero separator leaves the whole
    // list as one pattern.
    std::vector<std::u16string> out;
    std::u16string current;
    for (char16_t c : list) {
        if (separator && c == separator) {
            if (!current.empty())
                out.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

std::u16string Join(const std::vector<std::u16string> &parts, const std::u16string &with)
{
    std::u16string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += with;
        out += parts[i];
    }
    return out;
}

// Ends the pick's local loop: the left button's release gives the point
// (screen coordinates); a window closing or the application quitting
// gives none. Presses and releases of the left button go no further, so
// the click reaches no view or tool.
class PickWatch : public QObject
{
public:
    explicit PickWatch(QEventLoop *loop) : m_loop(loop) {}

    // Installed on the application, so it sees events of every object in the main thread.
    // Returning true swallows an event, false lets it go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // The release of another button is swallowed too, but the pick goes on.
            if (mouse->button() != Qt::LeftButton)
                return true;
            // Whichever comes first, release, close or quit, decides the result; a later one can't
            // change the point or the hit flag.
            if (!m_ended) {
                m_ended = 1;
                m_hit = 1;
                m_point = mouse->globalPosition().toPoint();
                m_loop->quit();
            }
            return true;
        }
        case QEvent::Close:
            // Closing a child widget does not count. Both top-level widgets and native QWindow
            // objects do, and the close itself still proceeds.
            if ((watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) ||
                watched->isWindowType())
                End();
            return false;
        case QEvent::Quit:
            End();
            return false;
        default:
            return false;
        }
    }
    void End()
    {
        if (!m_ended) {
            m_ended = 1;
            m_loop->quit();
        }
    }

    QEventLoop *m_loop;
    int m_ended = 0;
    int m_hit = 0;
    QPoint m_point{-1, -1};
};

} // namespace

LcOmEditLinkDialog::LcOmEditLinkDialog(QWidget *parent) : LcOmResizableDialog("AddEditURL", eTEMPLATE, parent)
{
    setObjectName(QStringLiteral("LcOmEditLinkDialog"));
    Build();
}

// Gives back the names' references when the dialog goes without OK or Cancel. After either of them
// the box is already empty and nothing is released twice.
LcOmEditLinkDialog::~LcOmEditLinkDialog()
{
    EmptyCategories();
}

void LcOmEditLinkDialog::Build()
{
    setWindowTitle(QStringLiteral("Add Hyperlink"));
    resize(kWidth, kHeight);
    // The id is what GetControl and the resize registration in OnInitDialog find a control by.
    auto place = [](QWidget *control, int id, const QRect &rect) {
        LcOmUtils::SetDlgCtrlID(control, id);
        control->setGeometry(rect);
    };
    // The fields start at 88 and are 360 - 88 - 96 - 16 = 160 wide, so they end at 248, 8 pixels
    // before the buttons at 256.
    const int labelWidth = 80, left = 8 + labelWidth, buttons = 96;
    const int fieldWidth = kWidth - left - buttons - 16;
    const char *labels[] = {"&Name:", "&URL:", "&Category:", "&Points:"};
    QLabel *label[4];
    for (int row = 0; row < 4; ++row) {
        label[row] = new QLabel(QString::fromUtf8(labels[row]), this);
        label[row]->setGeometry(8, 8 + row * kRow, labelWidth, 22);
    }
    m_name_edit = new QLineEdit(this);
    place(m_name_edit, eIDC_NAME, QRect(left, 8, fieldWidth, 22));
    m_url_edit = new QLineEdit(this);
    place(m_url_edit, eIDC_URL, QRect(left, 8 + kRow, fieldWidth, 22));
    m_categories = new QComboBox(this);
    m_categories->setEditable(true);
    // Pressing Enter must not add the typed text as an entry: it would carry no name pointer and
    // pass for the "search all" entry. StoreCategory deals with typed text.
    m_categories->setInsertPolicy(QComboBox::NoInsert);
    place(m_categories, eIDC_CATEGORY, QRect(left, 8 + 2 * kRow, fieldWidth, 22));
    m_count_edit = new QLineEdit(this);
    m_count_edit->setReadOnly(true);
    place(m_count_edit, eIDC_ATTACH_COUNT, QRect(left, 8 + 3 * kRow, fieldWidth, 22));
    // The buddies make the labels' & shortcuts move the focus to the fields.
    label[0]->setBuddy(m_name_edit);
    label[1]->setBuddy(m_url_edit);
    label[2]->setBuddy(m_categories);
    label[3]->setBuddy(m_count_edit);

    const int bx = kWidth - buttons - 8;
    m_browse = new QPushButton(QStringLiteral("&Browse..."), this);
    place(m_browse, eIDC_BROWSE, QRect(bx, 8 + kRow, buttons, 24));
    m_add_point = new QPushButton(QStringLiteral("&Add Point"), this);
    place(m_add_point, eIDC_ADD_POINT, QRect(bx, 8 + 3 * kRow - 14, buttons, 24));
    m_clear_points = new QPushButton(QStringLiteral("C&lear Points"), this);
    place(m_clear_points, eIDC_CLEAR_POINTS, QRect(bx, 8 + 4 * kRow - 12, buttons, 24));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    place(m_ok, eIDC_OK, QRect(kWidth - 2 * 84 - 8, kHeight - 32, 80, 24));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(m_cancel, eIDC_CANCEL, QRect(kWidth - 84 - 4, kHeight - 32, 80, 24));

    connect(m_add_point, &QPushButton::clicked, this, [this] { OnAddAttachmentPoint(); });
    connect(m_clear_points, &QPushButton::clicked, this, [this] { OnClearAttachmentPoints(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // The signal comes only from a choice by the user, so setting the index in FillCategories does
    // not lead back into the handler.
    connect(m_categories, &QComboBox::activated, this, [this](int) { OnCategoryCloseUp(); });
}

QWidget *LcOmEditLinkDialog::GetControl(int id) const
{
    return LcOmUtils::GetDlgItem(this, id);
}

void LcOmEditLinkDialog::showEvent(QShowEvent *event)
{
    LcOmResizableDialog::showEvent(event);
    OnUpdateClearAttachmentPoints();
}

int LcOmEditLinkDialog::OnInitDialog()
{
    if (m_edit_mode)
        setWindowTitle(ResourceText(kEditCaptionString, "Edit Hyperlink"));
    for (int id : {eIDC_NAME, eIDC_URL, eIDC_CATEGORY, eIDC_ATTACH_COUNT})
        AddControl(id, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_NONE);
    for (int id : {eIDC_BROWSE, eIDC_ADD_POINT, eIDC_CLEAR_POINTS})
        AddControl(id, eRT_NONE, eRT_ANCHOR, eRT_ANCHOR, eRT_NONE);
    for (int id : {eIDC_OK, eIDC_CANCEL})
        AddControl(id, eRT_NONE, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR);
    LcOmResizableDialog::OnInitDialog();
    FillCategories(0);
    // The count has to be read from the link before the exchange below, which writes it to the
    // read-only field.
    m_attach_count = m_link.GetNumAttachmentPoints();
    DoDataExchange(false);
    OnUpdateClearAttachmentPoints();
    return 1;
}

// With save true the controls go to the members, otherwise the members go to the controls. The
// second direction rewrites all three fields, so handlers save first to keep what the user has
// typed. A count that does not parse leaves the old one.
void LcOmEditLinkDialog::DoDataExchange(bool save)
{
    if (save) {
        m_name = m_name_edit->text();
        m_url = m_url_edit->text();
        bool ok = false;
        const int count = m_count_edit->text().toInt(&ok);
        if (ok)
            m_attach_count = count;
    } else {
        m_name_edit->setText(m_name);
        m_url_edit->setText(m_url);
        m_count_edit->setText(QString::number(m_attach_count));
    }
}

// Expects an empty box, since entry i must belong to name i of the order. With full at 0 the first
// search may be incomplete; the categories of the current path are then added, and so is an entry
// offering the full search.
void LcOmEditLinkDialog::FillCategories(int full)
{
    LcOaNameVoidPtrDict names;
    int complete = 1;
    if (m_state) {
        complete =
            LcOpCategoryCache::AddAllCategoriesToDict(m_state, &names, full ? kFullFillMode : kFirstFillMode);
        if (!complete)
            LcOpCategoryCache::AddCategoriesForPathToDict(m_state, &names, m_path);
    }
    std::vector<LcOaName *> order;
    for (LcOaNameVoidPtrDictIt it = names.Begin(); it.IsValid(); it.Next())
        order.push_back(it.GetKey());
    // A category the model does not know yet (one typed for another link of
    // the open list) is listed too, so OK keeps it rather than the first.
    if (LcOaName *own = m_link.GetCategory()) {
        bool listed = false;
        for (const LcOaName *name : order)
            listed = listed || *name == *own;
        if (!listed)
            order.push_back(own);
    }
    for (LcOaName *name : order)
        m_categories->addItem(ToQString(name->GetUserNameA()));
    // This entry comes after the names and keeps the data value 0, which is how OnCategoryCloseUp
    // recognises it.
    if (!complete)
        m_categories->addItem(ResourceText(kMoreString, "(search all...)"), QVariant::fromValue<quintptr>(0));
    for (size_t i = 0; i < order.size(); ++i) {
        // Each entry takes its own reference, because the pointer is used long after the local
        // dictionary is gone. EmptyCategories gives it back.
        order[i]->Ref();
        m_categories->setItemData(int(i),
                                  QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(order[i])));
    }
    // The link's category is found by its exact display text; without a match the first entry is
    // selected.
    int chosen = 0;
    if (const LcOaName *category = m_link.GetCategory()) {
        const int found = m_categories->findText(ToQString(category->GetUserNameA()), Qt::MatchExactly);
        if (found >= 0)
            chosen = found;
    }
    if (m_categories->count() > 0)
        m_categories->setCurrentIndex(chosen);
}

void LcOmEditLinkDialog::EmptyCategories()
{
    if (!m_categories)
        return;
    // Entries with the value 0 hold no reference and are skipped. Clearing afterwards leaves no
    // stale pointer and makes a repeated call do nothing.
    for (int i = 0; i < m_categories->count(); ++i)
        if (auto *name = reinterpret_cast<LcOaName *>(m_categories->itemData(i).value<quintptr>()))
            name->Unref();
    m_categories->clear();
}

// Reads pointers from the entries, so it has to run before EmptyCategories.
void LcOmEditLinkDialog::StoreCategory()
{
    const int index = m_categories->currentIndex();
    // An entry is chosen while the box shows its text; any other text was
    // typed.
    if (index >= 0 && m_categories->currentText() == m_categories->itemText(index)) {
        // For the "search all" entry the pointer is null, and the link ends up without a category.
        m_link.SetCategory(reinterpret_cast<LcOaName *>(m_categories->itemData(index).value<quintptr>()));
        return;
    }
    const QString typed = m_categories->currentText();
    if (typed.isEmpty()) {
        m_link.SetCategory(nullptr);
        return;
    }
    LcUWideStringBuffer user;
    lcomattrdlg::ToWide(typed, &user);
    const char *internal = LcOaName::StandardInternalName(LcOaName::eURL_CATEGORY_USER_DEFINED);
    // A name the state already knows is reused; a new one is made only when the lookup fails or
    // there is no state. Both paths use the same internal name, which marks the category as user
    // defined.
    LcOaName *name = m_state ? m_state->FindName(user.GetString(), internal) : nullptr;
    if (name) {
        m_link.SetCategory(name);
    } else {
        name = new LcOaName(user.GetString(), internal);
        m_link.SetCategory(name);
    }
}

void LcOmEditLinkDialog::OnCategoryCloseUp()
{
    const int index = m_categories->currentIndex();
    // Goes on only for the "search all" entry; an ordinary name has a pointer and needs nothing
    // here.
    if (index < 0 || m_categories->itemData(index).value<quintptr>() != 0)
        return;
    // The old entries must go before the refill, or their references and the new indexes would no
    // longer match. The list is then opened again for the user to choose from.
    EmptyCategories();
    FillCategories(1);
    m_categories->setFocus();
    m_categories->showPopup();
}

void LcOmEditLinkDialog::OnAddAttachmentPoint()
{
    // Saves the typed name and address first, since the exchange after a successful pick writes
    // every field again.
    DoDataExchange(true);
    LcLPos3f point(0.0, 0.0, 0.0);
    if (PickAttachmentPoint(this, m_state, m_path, &point)) {
        m_link.AddAttachmentPoint(point);
        // The count is taken from the link itself and not just increased, so the field agrees with
        // the stored points.
        m_attach_count = m_link.GetNumAttachmentPoints();
        DoDataExchange(false);
    }
    OnUpdateClearAttachmentPoints();
}

void LcOmEditLinkDialog::OnClearAttachmentPoints()
{
    DoDataExchange(true);
    m_link.ClearAttachmentPoints();
    m_attach_count = 0;
    DoDataExchange(false);
    OnUpdateClearAttachmentPoints();
}

// Runs after each change of the count and when the dialog is shown, so the button is enabled only
// while there are points to clear.
void LcOmEditLinkDialog::OnUpdateClearAttachmentPoints()
{
    if (m_clear_points)
        m_clear_points->setEnabled(m_attach_count > 0);
}

// Builds a list of zero-ended pairs from numbered strings: k names a file type and 100 + k lists
// its patterns. With ';' as separator, "Web" and "*.htm;*.html" become "Web (*.htm, *.html)", a
// zero, "*.htm;*.html" and a zero. The first number without a description ends the search, so
// numbering must have no gaps.
std::u16string LcOmEditLinkDialog::MakeFilter()
{
    const char *table = LcOmWin32HyperlinkTool::kTableName;
    const std::u16string separators = Str(LcOpDB::LookupResourceString(table, 0, 1));
    // Only the first character of the separator string is used.
    const char16_t separator = separators.empty() ? u'\0' : separators[0];
    std::u16string filter;
    for (int k = 1;; ++k) {
        const std::u16string description = Str(LcOpDB::LookupResourceString(table, k, 1));
        if (description.empty())
            break;
        const std::vector<std::u16string> patterns =
            SplitPatterns(Str(LcOpDB::LookupResourceString(table, 100 + k, 1)), separator);
        filter += description + u" (" + Join(patterns, u", ") + u")";
        filter.push_back(u'\0');
        filter += Join(patterns, u";");
        filter.push_back(u'\0');
    }
    // One more zero closes a list that has entries; an empty list stays empty.
    if (!filter.empty())
        filter.push_back(u'\0');
    return filter;
}

const std::u16string &LcOmEditLinkDialog::GetFilter()
{
    static std::u16string filter;
    // A filter that is not empty is built once and kept; an empty result is tried again at the
    // next call.
    if (filter.empty())
        filter = MakeFilter();
    return filter;
}

// The fields "A" and "*.a", each with its zero, and the closing zero become "A|*.a|". The closing
// zero is met where a field would start, and the loop stops there.
QString LcOmEditLinkDialog::ToDialogFilter(const std::u16string &filter)
{
    QString out;
    // Each zero ends a field; the final extra zero ends the list.
    size_t start = 0;
    for (size_t i = 0; i < filter.size(); ++i) {
        if (filter[i] != u'\0')
            continue;
        if (i == start)
            break;
        out += QString::fromUtf16(filter.data() + start, qsizetype(i - start));
        out += u'|';
        start = i + 1;
    }
    return out;
}

void LcOmEditLinkDialog::OnBrowse()
{
    const std::u16string &filter = GetFilter();
    LcOmFileDialog dialog(1, QString(), QString(),
                          LcOmFileDialog::kHideReadOnly | LcOmFileDialog::kOverwritePrompt,
                          ToDialogFilter(filter), this);
    dialog.setWindowTitle(ResourceText(kBrowseTitleString, "Choose the Linked File"));
    LcOaData index;
    int filterIndex = 0;
    // The preset filter counts from 1. A string that is missing or not an integer leaves 0, and
    // the check below ignores 0 and numbers beyond the list, so the dialog keeps its own choice.
    if (const unsigned short *text =
            LcOpDB::LookupResourceString(LcOmWin32HyperlinkTool::kTableName, kFilterIndexKey, 1))
        if (index.FromString(text, LcOaData::eTYPE_INT32) && index.IsInt32())
            filterIndex = index.GetInt32();
    const QStringList filters = dialog.nameFilters();
    if (filterIndex > 0 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters[filterIndex - 1]);
    if (dialog.DoModal() != 1)
        return;
    // The save keeps a name typed before browsing; only then does the chosen path replace the
    // address.
    DoDataExchange(true);
    m_url = dialog.GetPathName();
    DoDataExchange(false);
}

void LcOmEditLinkDialog::OnOK()
{
    DoDataExchange(true);
    // Must come before the box is emptied, as the chosen entry's pointer is lost with it.
    StoreCategory();
    EmptyCategories();
    QDialog::accept();
}

void LcOmEditLinkDialog::OnCancel()
{
    StoreCategory();
    EmptyCategories();
    QDialog::reject();
}

int LcOmEditLinkDialog::IsPicking()
{
    return g_picking;
}

// Blocks until the user clicks or a window closes, though events are still handled meanwhile.
// Returns 1 only for a hit on something within path; otherwise it returns 0 and leaves position as
// it was.
int LcOmEditLinkDialog::PickAttachmentPoint(QWidget *window, LcOpState *state, const LcOaPathLink *path,
                                            LcLPos3f *position)
{
    // Handlers can run inside the local loop, so a second pick may be asked for while one is
    // waiting; it is refused.
    if (!position || g_picking)
        return 0;
    QEventLoop loop;
    PickWatch watch(&loop);
    // The window can be deleted while the loop runs. The guarded pointer turns null then, and the
    // mouse release below is skipped.
    QPointer<QWidget> capture(window);
    const QCursor cursor = LcOmWin32Cursor::LoadCursor(LcOmWin32GetGResourceHandle(), kPickCursor);
    if (capture)
        capture->grabMouse(cursor.pixmap().isNull() ? QCursor(Qt::CrossCursor) : cursor);
    // The filter sits on the application because the click can fall on any of its windows, not
    // just the dialog.
    qApp->installEventFilter(&watch);
    g_picking = 1;
    loop.exec();
    g_picking = 0;
    qApp->removeEventFilter(&watch);
    if (capture)
        capture->releaseMouse();
    // A pick ended by a close or quit has no point to test.
    if (!watch.m_hit || !state || !path)
        return 0;
    QMainWindow *main = LcOmApp::GetMainWnd();
    if (!main)
        return 0;
    // The view class has no meta-object of its own, so the children are
    // told apart by their C++ type.
    for (QWidget *child : main->findChildren<QWidget *>()) {
        auto *view = dynamic_cast<LcOmView *>(child);
        LcOmDoc *document = view ? view->GetDocument() : nullptr;
        // Only a view of the same state can show the item that path leads to.
        if (!document || document->GetState() != state || !view->GetRenderWnd() || !view->GetViewer())
            continue;
        LcOmWindow *render = view->GetRenderWnd()->GetWindow();
        if (!render || !render->isExposed())
            continue;
        const QPoint local = render->mapFromGlobal(watch.m_point);
        const int width = render->GetClientWidth(), height = render->GetClientHeight();
        if (local.x() < 0 || local.y() < 0 || local.x() > width || local.y() > height)
            continue;
        LcLPos3f hit(0.0, 0.0, 0.0);
        // Rows are handed over counted from the bottom: in a window 400 high, a click at y 0
        // becomes 399 and one at 399 becomes 0.
        LcOaFragment *fragment =
            view->GetViewer()->PickPixel(local.x(), height - local.y() - 1, 1.0, 1, &hit, 0, 16);
        const LcOaFragPath *picked = fragment ? fragment->GetFragPath() : nullptr;
        // A hit on something outside path does not end the search; the remaining views are still
        // tried.
        if (!picked || !path->Contains(picked))
            continue;
        LcLTransform3f toWorld;
        int reverses = 0;
        // The inverse takes the hit from world to the picked item's coordinates. If the matrix
        // only shifts by (10, 0, 0), a hit at (12, 3, 0) is returned as (2, 3, 0).
        picked->LocalToWorldMatrix(&toWorld, &reverses);
        *position = hit * toWorld.Inverse();
        return 1;
    }
    return 0;
}
