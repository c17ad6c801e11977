/*
 * Turns the categories of one node into tab pages and writes edited categories back to the model.
 * Update reads the node and either refills the pages shown or rebuilds them; it does not choose
 * the front tab, which is left to ReselectPage. Activating a page records its name as the user's
 * choice through OnSetActive, so Start, Clear, Update and the fallback in ReselectPage hold that
 * name in a Restore while they swap pages. The name is read from the registry in OnInitDialog and
 * written back by the destructor.
 */
#include "attr/LcOmAttributeSheet.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <cstring>

#include "app/LcOmWaitCursor.h"
#include "attr/LcOmAttributeDialog.h"
#include "attr/LcOmAttributePage.h"
#include "attr/LcOmListAttributePage.h"
#include "attr/LcOmTextAttributePage.h"
#include "dialog/LcOmDlgItemResizer.h"
#include "error/LcUError.h"
#include "name/LcOaName.h"
#include "override/LcOaPropOverrideCatVec.h"
#include "override/LcOaPropOverrideCategory.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "property/LcOaPropertyVector.h"
#include "registry/LcUSysRegistry.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"

namespace
{

constexpr const char *kSection = "Properties";
constexpr const char *kLastTab = "Last Tab";
// The user's section, falling back to older versions' values, writing the
// default when absent.
constexpr LcUSysRegistry::Mode kMode = 11;
// The tab control's frame around a page.
constexpr int kPageInset = 2;


// Keeps a value and puts it back when the scope ends.
template <class T>
class Restore
{
public:
    // Keeps a reference, so the value must outlive the scope; whatever is assigned to it in
    // between is lost.
    explicit Restore(T &value) : m_value(value), m_saved(value) {}
    ~Restore() { m_value = m_saved; }
    Restore(const Restore &) = delete;
    Restore &operator=(const Restore &) = delete;

private:
    T &m_value;
    T m_saved;
};

QString FromWide(const unsigned short *text)
{
    // The text must end in a zero unit, since no length is passed; null gives an empty string.
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// Equal pointers match at once, otherwise the internal names are compared byte by byte. A null
// name matches nothing, not even another null.
bool SameName(const LcOaName *a, const LcOaName *b)
{
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    const char *x = a->GetInternalName();
    const char *y = b->GetInternalName();
    return x && y && std::strcmp(x, y) == 0;
}

bool IsWideText(const LcOaProperty *property, const LcOaName *name)
{
    return property && SameName(property->GetName(), name) && property->GetValue().IsWideString();
}

} // namespace

LcOmAttributeSheet::LcOmAttributeSheet(LcOpState *state, LcOmAttributeDialog *bar, QWidget *parent)
    : LcOmResizablePropertySheet("attributes", 0, parent), m_node(state, nullptr, 0), m_bar(bar),
      m_state(state)
{
    // The sheet lives inside the bar: a child without the buttons of a
    // dialog sheet.
    setWindowFlags(Qt::Widget);
    for (int id : {int(eIDOK), int(eIDCANCEL), int(eIDAPPLY), int(eIDHELP)})
        if (QWidget *button = LcOmDlgItemResizer::FindControl(this, id))
            button->hide();
    Start();
}

LcOmAttributeSheet::~LcOmAttributeSheet()
{
    // Without OnInitDialog the name was never read, and writing it would replace the stored choice
    // with an empty one. It is written before the pages are taken out because a page activated on
    // the way would change it.
    if (m_settings_read) {
        const QByteArray name = m_last_page_name.toUtf8();
        LcUSysRegistry::SetString(kSection, kLastTab, name.constData(), kMode);
    }
    ++m_building;
    m_active_page = nullptr;
    for (int i = GetPageCount() - 1; i >= 0; --i)
        Destroy(static_cast<LcOmAttributePage *>(TakePage(i)));
}

void LcOmAttributeSheet::Start()
{
    m_header_flags |= kHasHelp;
    LcUWideStringBuffer title;
    if (LcOmWin32BasicString::LoadResString(kStringTitle, &title) > 0)
        setWindowTitle(FromWide(title.GetString()));
    else
        setWindowTitle(QStringLiteral("Attributes"));
    // Adding the placeholder may activate it, which would make its name the remembered one.
    Restore<QString> keep(m_last_page_name);
    ++m_building;
    AddPage(new LcOmListAttributePage(m_state, this, kPlaceholderName), QString::fromUtf8(kPlaceholderName));
    --m_building;
}

int LcOmAttributeSheet::OnInitDialog()
{
    LcOmResizablePropertySheet::OnInitDialog();
    // The sheet follows the bar's size, whatever the base set.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    LcUStringBuffer name;
    LcUSysRegistry::GetString(kSection, kLastTab, "", &name, kMode);
    m_last_page_name = QString::fromUtf8(name.GetString() ? name.GetString() : "");
    // From here on the destructor may write the name back.
    m_settings_read = 1;
    LayOut();
    return 1;
}

LcOmAttributePage *LcOmAttributeSheet::GetAttributePage(int index) const
{
    // The cast is unchecked, so only pages derived from LcOmAttributePage may be added to this
    // sheet.
    return static_cast<LcOmAttributePage *>(GetPage(index));
}

int LcOmAttributeSheet::GetPageIndex(const LcOmAttributePage *page) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i) == page)
            return i;
    return -1;
}

bool LcOmAttributeSheet::NameBefore(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // Plain char may be signed, which would put bytes from 0x80 up before ASCII. Compared
    // unsigned, "é" (0xC3 0xA9) comes after "z" (0x7A). A name that is a prefix of another comes
    // first.
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
        return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
    });
}

LcOmAttributePage *LcOmAttributeSheet::FindPage(const QString &name) const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        LcOmAttributePage *page = GetAttributePage(i);
        if (page && page->GetClassUserName() == name)
            return page;
    }
    return nullptr;
}

void LcOmAttributeSheet::SetLastUserSelectedPage(const QString &name)
{
    m_last_page_name = name;
}

void LcOmAttributeSheet::OnPageActivated(int index)
{
    LcOmAttributePage *page = GetAttributePage(index);
    // The old page is looked up by pointer before it is called, so one that has already left the
    // sheet is not touched.
    if (m_active_page && m_active_page != page && GetPageIndex(m_active_page) >= 0)
        m_active_page->OnKillActive();
    m_active_page = page;
    if (page) {
        LayOut();
        page->OnSetActive();
    }
}

void LcOmAttributeSheet::Destroy(LcOmAttributePage *page)
{
    if (!page)
        return;
    // A busy page still has its own command on the call stack; deleteLater leaves it alive until
    // control is back in the event loop.
    if (page->IsBusy())
        page->deleteLater();
    else
        delete page;
}

void LcOmAttributeSheet::Clear()
{
    Restore<QString> keep(m_last_page_name);
    ++m_building;
    if (m_active_page)
        m_active_page->OnKillActive();
    m_active_page = nullptr;
    // Going from the last page down keeps the remaining indices valid.
    for (int i = GetPageCount() - 1; i >= 0; --i) {
        auto *page = static_cast<LcOmAttributePage *>(TakePage(i));
        // Taking out the page above may have activated this one through OnPageActivated, so the
        // pointer is dropped before the page is destroyed.
        if (page == m_active_page)
            m_active_page = nullptr;
        Destroy(page);
    }
    m_active_page = nullptr;
    --m_building;
}

void LcOmAttributeSheet::Update(const LcOaPathLink *path)
{
    LcOmWaitCursor wait;
    if (!path) {
        hide();
        return;
    }
    const LcOaAttribute::WhichProps which = LcOpPropertyNode::WhichPropsFromState(m_state);
    m_node.SetPath(path, which);
    int n = m_node.GetNumAttribs();
    // Internal categories count towards the limit too: of 60 categories the first 50 are looked
    // at, and the internal ones among them are still skipped.
    if (n > kMaxCategories) {
        LcUError::Post(LcUError::eWARNING, static_cast<const LcUComponent *>(nullptr),
                       "Attempted to display %d categories, limited to %d\n", n, kMaxCategories);
        n = kMaxCategories;
    }
    // Indexed by category number, so the slots of internal categories stay empty.
    std::vector<QString> names(size_t(std::max(n, 0)));
    LcUWideStringBuffer wide;
    int shown = 0;
    for (int j = 0; j < n; ++j) {
        if (m_node.IsAttribInternal(j))
            continue;
        m_node.GetAttribClassUserName(j, &wide);
        // Copied out at once, because the same buffer receives the next category's name.
        names[size_t(j)] = FromWide(wide.GetString());
        ++shown;
    }
    // Pages are kept when the counts agree and each name has a page. With pages A and B, a node
    // with A and C passes the count (2 and 2) but finds no page for C, so everything is rebuilt.
    bool keep = shown == GetPageCount();
    for (int j = 0; keep && j < n; ++j)
        if (!m_node.IsAttribInternal(j) && !FindPage(names[size_t(j)]))
            keep = false;

    Restore<QString> remember(m_last_page_name);
    ++m_building;
    if (!keep)
        Clear();
    std::vector<LcOmAttributePage *> created;
    for (int j = 0; j < n; ++j) {
        if (m_node.IsAttribInternal(j))
            continue;
        const QString &name = names[size_t(j)];
        LcOaPropertyVector properties;
        m_node.GetAttribProps(j, &properties, 1);
        LcOmAttributePage *page = nullptr;
        if (keep) {
            page = FindPage(name);
        } else {
            const LcOaName *text = m_node.GetStdTextText();
            const LcOaName *userName = m_node.GetStdUserName();
            // The order matters: a lone text, or a user name followed by a text, makes a text
            // page; a text followed by a user name makes a list page.
            const bool isText = (properties.Size() == 1 && IsWideText(properties[0], text)) ||
                                (properties.Size() == 2 && IsWideText(properties[1], text) &&
                                 IsWideText(properties[0], userName));
            if (isText)
                page = new LcOmTextAttributePage(this, name);
            else
                page = new LcOmListAttributePage(m_state, this, name);
            created.push_back(page);
        }
        if (!page)
            continue;
        page->BeginChange();
        page->ClearProperties();
        // Set before the properties arrive, so the page already knows whether they may be edited
        // when it refills.
        page->SetEditable(m_node.CanEdit(j));
        page->AddProperties(properties);
        page->EndChange();
    }
    if (!keep) {
        // The first category that is not internal keeps its place and only the rest are sorted: B,
        // D, C becomes B, C, D. Equal names stay in node order. The size test also keeps begin() +
        // 1 valid when nothing was created.
        if (created.size() > 1)
            std::stable_sort(created.begin() + 1, created.end(),
                             [](const LcOmAttributePage *a, const LcOmAttributePage *b) {
                                 return NameBefore(a->GetClassUserName(), b->GetClassUserName());
                             });
        for (LcOmAttributePage *page : created)
            AddPage(page, page->GetClassUserName());
    }
    QTabWidget *tabs = GetTabControl();
    for (int i = 0; i < GetPageCount() && i < tabs->count(); ++i)
        if (LcOmAttributePage *page = GetAttributePage(i); page && !page->GetClassUserName().isEmpty())
            tabs->setTabText(i, page->GetClassUserName());
    --m_building;
    show();
    LayOut();
    // The node gets a path only for the length of this call; the pages work from the properties
    // handed to them.
    m_node.SetPath(nullptr, which);
}

void LcOmAttributeSheet::ReselectPage()
{
    QTabWidget *tabs = GetTabControl();
    const int count = std::min(GetPageCount(), tabs->count());
    for (int i = 0; i < count; ++i) {
        LcOmAttributePage *page = GetAttributePage(i);
        if (page && !page->GetClassUserName().isEmpty() && page->GetClassUserName() == m_last_page_name) {
            // Nothing is done when the remembered page is already in front.
            if (GetActiveIndex() != i)
                SetActivePage(i);
            return;
        }
    }
    // With "C" remembered and tabs A and B, A is shown and "C" stays remembered. When A is in
    // front already there is no switch to make, so OnSetActive is called directly.
    if (count > 0) {
        Restore<QString> keep(m_last_page_name);
        if (GetActiveIndex() != 0)
            SetActivePage(0);
        else if (LcOmAttributePage *page = GetAttributePage(0))
            page->OnSetActive();
    }
}

void LcOmAttributeSheet::UnitsChanged()
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (LcOmAttributePage *page = GetAttributePage(i))
            page->UnitsChanged();
}

// Collects the editable list pages into one set of categories and hands it to the model in a
// single call. The page given as except is left out of that set, and in that case the bar's
// notifications stay on, so the bar can still hear of the change.
void LcOmAttributeSheet::UpdateElementData(LcOmAttributePage *except)
{
    const LcOpSelection *selection = m_state ? m_state->GetSelection() : nullptr;
    const LcOaPathLink *path =
        selection && !selection->IsNoneSelected() ? selection->GetSelectedPath() : nullptr;
    LcOaPropOverrideCatVec categories;
    for (int i = 0; i < GetPageCount(); ++i) {
        // The cast gives null for a text page, which is therefore skipped.
        auto *page = dynamic_cast<LcOmListAttributePage *>(GetAttributePage(i));
        if (!page || page == except || !page->GetEditable())
            continue;
        auto *category = new LcOaPropOverrideCategory;
        // utf16() points into the page's own string, so it stays valid here as long as the page is
        // not renamed.
        category->SetUserName(reinterpret_cast<const unsigned short *>(page->GetClassUserName().utf16()));
        const LcOaPropertyVector &properties = page->GetProperties();
        for (int p = 0; p < properties.Size(); ++p)
            if (properties[p])
                category->EditProperties().PushBackCopy(*properties[p]);
        categories.Append(category);
    }
    // With no state or nothing selected there is no node to write to, and the collected set is
    // dropped.
    if (!m_state || !path)
        return;
    const bool quiet = !except && m_bar;
    if (quiet)
        m_bar->SetEnableNotify(0);
    LcOpPropertyOverrideElement::SetCategories(m_state, path, categories);
    if (quiet)
        m_bar->SetEnableNotify(1);
}

void LcOmAttributeSheet::resizeEvent(QResizeEvent *event)
{
    LcOmResizablePropertySheet::resizeEvent(event);
    LayOut();
}

void LcOmAttributeSheet::LayOut()
{
    QTabWidget *tabs = GetTabControl();
    tabs->setGeometry(rect());
    const int barHeight = tabs->tabBar()->sizeHint().height();
    // A 300 by 200 sheet with a tab bar 24 high puts the pages at (2, 26), 296 wide and 172 high.
    // The lower bound of 1 keeps the size positive when the sheet is smaller than its frame.
    const QRect place(kPageInset, barHeight + kPageInset, std::max(width() - 2 * kPageInset, 1),
                      std::max(height() - barHeight - 2 * kPageInset, 1));
    for (int i = 0; i < GetPageCount(); ++i)
        if (QWidget *page = GetPage(i); page && page->geometry() != place)
            page->setGeometry(place);
}
