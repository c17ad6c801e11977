/*
 * Shows one category's properties as a two-column table, name and value, and carries out the edits
 * made on it. Row i of the table stands for m_properties[i], so inserts, deletions and moves
 * change both before anything is written. Mouse events lead to the context menu, a value edit or a
 * drag; menu choices go through OnCommand. A property edit changes the list first, then the cells,
 * and WriteBack hands the result to the sheet.
 */
#include "attr/LcOmAttributeListCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include <clocale>
#include <locale.h>

#include "attr/LcOmAttributeSheet.h"
#include "attr/LcOmListAttributePage.h"
#include "dialog/LcOmWin32LocaleDlgCreator.h"
#include "doc/LcOmEditHyperlinks.h"
#include "error/LcUError.h"
#include "hyperlink/LcOaURLDef.h"
#include "hyperlink/LcOaURLDefVector.h"
#include "name/LcOaName.h"
#include "override/LcOaPropOverrideCategory.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "partition/LcOaPartition.h"
#include "selection/LcOpSelection.h"
#include "options/LcOpGlobalProps.h"
#include "state/LcOpState.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmString.h"
#include "text/LcOmWin32BasicString.h"
#include "tool/LcOmWin32HyperlinkTool.h"
#include "unit/LcOaGlobalProps.h"

namespace
{

// The pointer borrows the QString's own buffer. It is valid only while that string lives
// unchanged, so a temporary may be used only within the same full expression.
const unsigned short *U(const QString &text)
{
    return reinterpret_cast<const unsigned short *>(text.utf16());
}

QString FromWide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// A numbered text of the host's module, or the shipped English one.
QString Text(unsigned id, const char *fallback)
{
    LcUWideStringBuffer text;
    // A text that is missing or empty gives no positive length, and the English fallback is used.
    if (LcOmWin32BasicString::LoadResString(id, &text) > 0)
        return FromWide(text.GetString());
    return QString::fromUtf8(fallback);
}


struct MenuEntry
{
    // Stored as the action's data, from where OnContextMenu reads it back as the command for
    // OnCommand.
    unsigned id; // 0: separator
    const char *text;
};

// The menus as the host's module ships them, for a host without them.
const MenuEntry kMenuEntries[] = {
    {43545, "&Edit Value..."},      {43554, "&Rename Property"},
    {43544, "&Delete Property"},    {0, nullptr},
    {43302, "&Copy Value"},         {43306, "Copy Name and &Value"},
    {43307, "Copy &All"},           {0, nullptr},
    {43305, "Edit &Hyperlinks..."}, {43310, "&Open Hyperlink"},
    {43309, "Delete H&yperlinks"},  {0, nullptr},
    {43542, "&New Category"},       {43555, "Rena&me Category..."},
    {43543, "De&lete Category"},
};
const MenuEntry kTypeEntries[] = {
    {43547, "&Text"},
    {43548, "&Yes/No"},
    {43549, "&Number"},
    {43550, "&Integer"},
};
const MenuEntry kBooleanEntries[] = {
    {43551, "&Yes"},
    {43552, "&No"},
};

template <size_t N>
void AddEntries(QMenu *menu, const MenuEntry (&entries)[N])
{
    for (const MenuEntry &entry : entries) {
        if (!entry.id) {
            menu->addSeparator();
            continue;
        }
        menu->addAction(QString::fromUtf8(entry.text))->setData(entry.id);
    }
}

// The first popup of a menu resource into menu; its text in title.
template <size_t N>
void LoadPopup(const LcOmDesktopResourceModule *module, unsigned number, QMenu *menu, QString *title,
               const char *fallbackTitle, const MenuEntry (&fallback)[N])
{
    LcOmDesktopResourceModule::Menu resource;
    // The resource counts only if its first item is a popup, because that popup's children are the
    // menu wanted. Otherwise the built-in entries fill the menu, so it is not left empty.
    if (module && module->LoadMenu(number, &resource) && !resource.items.empty() && resource.items[0].popup) {
        LcOmDesktopResourceModule::BuildMenu(resource.items[0].items, menu);
        if (title)
            *title = resource.items[0].text;
        return;
    }
    AddEntries(menu, fallback);
    if (title)
        *title = QString::fromUtf8(fallbackTitle);
}

QAction *FindAction(const QMenu *menu, unsigned id)
{
    // Looks at this menu's own actions and not into submenus. Separators and submenu titles are
    // skipped, as they carry no command to match.
    for (QAction *action : menu->actions())
        if (!action->isSeparator() && !action->menu() && action->data().toUInt() == id)
            return action;
    return nullptr;
}

void RemoveAction(QMenu *menu, unsigned id)
{
    // An id that is absent is ignored, so BuildContextMenu can remove the same command under
    // several conditions. removeAction only detaches the action, hence the delete.
    if (QAction *action = FindAction(menu, id)) {
        menu->removeAction(action);
        delete action;
    }
}

// The user's numeric locale as the environment names it now, for reading
// what the user typed.
class TypedNumberLocale
{
public:
    TypedNumberLocale()
    {
        // The empty name makes newlocale read the environment; under a German setting the decimal
        // separator is a comma. If that locale is not installed, the "C" locale with its point is
        // used.
        m_locale = newlocale(LC_NUMERIC_MASK, "", locale_t(0));
        if (!m_locale)
            m_locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
        // uselocale changes the calling thread only, so number formatting on other threads is not
        // disturbed. The value returned is what the destructor puts back.
        m_previous = uselocale(m_locale);
    }
    ~TypedNumberLocale()
    {
        // The old locale is restored before the new one is freed, because freeing a locale still
        // in use is undefined.
        uselocale(m_previous);
        if (m_locale)
            freelocale(m_locale);
    }
    TypedNumberLocale(const TypedNumberLocale &) = delete;
    TypedNumberLocale &operator=(const TypedNumberLocale &) = delete;

private:
    locale_t m_locale = locale_t(0);
    locale_t m_previous = locale_t(0);
};

// A counted name with that user name and the same text as internal name.
LcOaName *NameFromText(const QString &text)
{
    // The internal name is the same text in UTF-8. No reference is taken here: the caller calls
    // Ref before passing the name on and Unref afterwards.
    const QByteArray internal = text.toUtf8();
    return new LcOaName(U(text), internal.constData());
}

} // namespace

LcOmAttributeListCtrl::LcOmAttributeListCtrl(LcOpState *state, LcOmAttributeSheet *sheet,
                                             LcOmListAttributePage *page, QWidget *parent)
    : QTableWidget(parent), m_state(state), m_sheet(sheet), m_page(page)
{
    setColumnCount(2);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own cell editors stay off because a value needs a typed prompt and a name its own line
    // edit; EditValue and EditLabel provide these. Qt's drag and drop is off too, as
    // mouseMoveEvent hands drags to the page.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    setShowGrid(false);
}

LcOmAttributeListCtrl::~LcOmAttributeListCtrl()
{
    // The editor is a child of the viewport, but its event filter and its handler use this object.
    // Deleting it here ends it while the members they read still exist.
    delete m_label_edit;
    m_label_edit = nullptr;
}

QString LcOmAttributeListCtrl::NameText(const LcOaProperty &property) const
{
    return FromWide(property.GetUserNameNotNull());
}

QString LcOmAttributeListCtrl::ValueText(const LcOaProperty &property) const
{
    const LcOaPartition *partition = m_state ? m_state->GetPartition() : nullptr;
    // The partition's units decide how angles and lengths read. Without a state or partition the
    // value is still printed, with radians and linear unit 0.
    const LcOaUnit::Angular angular =
        partition ? LcOaUnit::Angular(partition->GetAngularUnits()) : LcOaUnit::eRADIANS;
    const LcOaUnit::Linear linear =
        partition ? LcOaUnit::Linear(partition->GetLinearUnits()) : LcOaUnit::Linear(0);
    // Static, so the fallback settings are built once and remain valid for the reference passed to
    // PrettyPrint.
    static const LcOaGlobalProps kDefaults;
    const LcOaGlobalProps *props = m_state ? m_state->GetGlobalProps() : nullptr;
    LcUWideStringBuffer text;
    LcOmString::PrettyPrint(property.GetValue(), &text, angular, linear, props ? *props : kDefaults, 0);
    return FromWide(text.GetString());
}

QString LcOmAttributeListCtrl::RowName(int row) const
{
    const QTableWidgetItem *cell = item(row, 0);
    return cell ? cell->text() : QString();
}

QString LcOmAttributeListCtrl::RowValue(int row) const
{
    const QTableWidgetItem *cell = item(row, 1);
    return cell ? cell->text() : QString();
}

void LcOmAttributeListCtrl::SetRowTexts(int row, const QString &name, const QString &value)
{
    for (int column = 0; column < 2; ++column) {
        auto *cell = new QTableWidgetItem(column == 0 ? name : value);
        // The flags leave out ItemIsEditable, so a cell can be selected but not typed into.
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The table takes ownership of the item and deletes the one it replaces, so this serves
        // new and existing rows alike.
        setItem(row, column, cell);
    }
}

void LcOmAttributeListCtrl::FillList(int changeDepth)
{
    // Depth 0 makes this call switch painting off and on again itself. Any other depth leaves
    // painting alone; switching it on here would end an outer suspension too early.
    if (changeDepth == 0)
        setUpdatesEnabled(false);
    // Going through zero rows drops all old items, so no text of the previous list survives.
    setRowCount(0);
    setRowCount(m_properties.Size());
    for (int i = 0; i < m_properties.Size(); ++i)
        SetRowTexts(i, NameText(*m_properties[i]), ValueText(*m_properties[i]));
    if (rowCount() > 0)
        scrollToItem(item(rowCount() - 1, 0));
    if (changeDepth == 0)
        setUpdatesEnabled(true);
}

void LcOmAttributeListCtrl::PrintRow(int row)
{
    // Both sizes are checked because the row indexes the list and the table. Only the value cell
    // is rewritten, from the stored value and not from what the user typed.
    if (row < 0 || row >= m_properties.Size() || row >= rowCount())
        return;
    if (QTableWidgetItem *cell = item(row, 1))
        cell->setText(ValueText(*m_properties[row]));
}

void LcOmAttributeListCtrl::WriteBack()
{
    // Null means an ordinary write of the edited pages; eCMD_DELETE_CATEGORY passes this list's
    // page instead.
    if (m_sheet)
        m_sheet->UpdateElementData(nullptr);
}

const LcOaPathLink *LcOmAttributeListCtrl::SelectedPath() const
{
    const LcOpSelection *selection = m_state ? m_state->GetSelection() : nullptr;
    // An empty selection gives null, which callers treat as no node to act on.
    return selection && !selection->IsNoneSelected() ? selection->GetSelectedPath() : nullptr;
}

int LcOmAttributeListCtrl::HitRow(const QPoint &viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    // A point below the last row gives -1, which BuildContextMenu takes as "no row" and
    // InsertProperty as "append".
    return index.isValid() ? index.row() : -1;
}

int LcOmAttributeListCtrl::EditValue(int row)
{
    if (row < 0 || row >= m_properties.Size())
        return 0;
    LcOmAttributePage::BusyScope busy(m_page);
    LcOaProperty *property = m_properties[row];
    LcOaData &value = property->EditValue();
    // A Boolean needs no prompt, as its edit is a flip: 0 becomes 1, and any other value becomes
    // 0.
    if (value.IsBoolean()) {
        value.SetBoolean(value.GetBoolean() ? 0 : 1);
    } else {
        const QString prompt = Text(kStringValuePrompt, "Value:");
        const LcUWideString typed = LcOmWin32LocaleDlgCreator::DoInputBox(
            LcOmWin32GetGResourceHandle(), U(prompt), U(RowValue(row)), nullptr);
        // An empty entry is treated like Cancel, so the property keeps its value and nothing is
        // written.
        if (typed.IsNull() || typed.GetLength() == 0)
            return 0;
        switch (value.GetType()) {
        case LcOaData::eTYPE_FLOAT: {
            double number = 0;
            int read = 0;
            {
                // The scope is closed before a message box can open, so the user's numeric locale
                // covers the parsing alone.
                TypedNumberLocale locale;
                read = LcUWideStringBuffer::ReadLocalizedFloat(typed.GetString(), &number);
            }
            // Unreadable text leaves the stored value untouched. The return value 0 tells the
            // caller that no edit took place.
            if (!read) {
                LcOmString::AfxMessageBox(U(Text(kStringBadFloat, "Please enter a number.")),
                                          LcUError::eMB_OK);
                return 0;
            }
            value.SetFloat(number);
            break;
        }
        case LcOaData::eTYPE_INT32: {
            int number = 0;
            int read = 0;
            {
                TypedNumberLocale locale;
                read = LcUWideStringBuffer::ReadLocalizedInt(typed.GetString(), &number);
            }
            if (!read) {
                LcOmString::AfxMessageBox(U(Text(kStringBadInt, "Please enter a whole number.")),
                                          LcUError::eMB_OK);
                return 0;
            }
            value.SetInt32(number);
            break;
        }
        case LcOaData::eTYPE_WIDE_STRING:
            value.SetWideString(typed.GetString());
            break;
        default:
            break;
        }
    }
    // The stored value is printed afresh, so the cell shows it in the list's own format, whatever
    // form the user typed.
    PrintRow(row);
    WriteBack();
    return 1;
}

int LcOmAttributeListCtrl::EditLabel(int row)
{
    if (!m_page || !m_page->GetEditable() || row < 0 || row >= rowCount())
        return 0;
    // One editor is made on first use and then reused for whichever row is renamed, so its
    // connection is made only once.
    if (!m_label_edit) {
        m_label_edit = new QLineEdit(viewport());
        m_label_edit->installEventFilter(this);
        connect(m_label_edit, &QLineEdit::editingFinished, this, [this] {
            // editingFinished comes on Enter and also on loss of focus, which hiding the editor
            // causes. The visibility test stops that second signal from ending the edit twice.
            if (!m_label_edit || !m_label_edit->isVisible())
                return;
            // Row and text are taken before the editor is hidden and the row reset, so
            // EndLabelEdit gets the values of this edit.
            const int labelRow = m_label_row;
            const QString text = m_label_edit->text();
            m_label_edit->hide();
            m_label_row = -1;
            EndLabelEdit(labelRow, text);
        });
    }
    // Scrolling comes before visualRect, whose rectangle is relative to the viewport; measured
    // earlier, the editor could cover the wrong row.
    scrollToItem(item(row, 0));
    m_label_row = row;
    m_label_edit->setText(RowName(row));
    m_label_edit->setGeometry(visualRect(model()->index(row, 0)));
    m_label_edit->selectAll();
    // Shown before it gets the focus, since a hidden widget cannot take keyboard input.
    m_label_edit->show();
    m_label_edit->setFocus();
    return 1;
}

bool LcOmAttributeListCtrl::eventFilter(QObject *watched, QEvent *event)
{
    // The key is caught ahead of the line edit. Resetting the row before hiding means that even a
    // late editingFinished would carry row -1, which EndLabelEdit rejects.
    if (watched == m_label_edit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Escape ends the edit without a text.
        m_label_row = -1;
        m_label_edit->hide();
        setFocus();
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

void LcOmAttributeListCtrl::EndLabelEdit(int row, const QString &text)
{
    // An empty name is no rename, and the row may no longer exist if the list was refilled during
    // the edit.
    if (text.isEmpty() || row < 0 || row >= m_properties.Size())
        return;
    LcOmAttributePage::BusyScope busy(m_page);
    if (QTableWidgetItem *cell = item(row, 0))
        cell->setText(text);
    LcOaName *name = NameFromText(text);
    // The reference keeps the name alive across SetName; Unref then gives up this method's share.
    name->Ref();
    m_properties[row]->SetName(name);
    name->Unref();
    WriteBack();
}

void LcOmAttributeListCtrl::InsertProperty(unsigned command, int row)
{
    // Taking the focus ends a label edit still open, so its text is saved under the row number it
    // had before the insert shifts the rows.
    setFocus();
    LcOmAttributePage::BusyScope busy(m_page);
    LcOaData value;
    // The command fixes the type of the new property through its start value. Any other command
    // returns before the list is touched.
    switch (command) {
    case eCMD_INSERT_STRING:
        value.SetWideString(reinterpret_cast<const unsigned short *>(u""));
        break;
    case eCMD_INSERT_BOOLEAN:
        value.SetBoolean(0);
        break;
    case eCMD_INSERT_FLOAT:
        value.SetFloat(0.0);
        break;
    case eCMD_INSERT_INT:
        value.SetInt32(0);
        break;
    default:
        return;
    }
    auto *name = new LcOaName(reinterpret_cast<const unsigned short *>(kNewPropertyName),
                              LcOaPropOverrideCategory::GetInternalPropName());
    name->Ref();
    LcOaProperty property(name, value);
    name->Unref();
    // The new property goes in front of the given row. With three properties, row 1 inserts at 1
    // and pushes the old one to 2, while row -1 appends at 3.
    const int at = row >= 0 && row < m_properties.Size() ? row : m_properties.Size();
    // If the list refuses the copy, the table is left alone too, so the two stay the same length.
    if (!m_properties.InsertCopy(m_properties.Begin() + at, property))
        return;
    insertRow(at);
    SetRowTexts(at, QString(), ValueText(property));
    scrollToItem(item(at, 0));
    // Written before the name editor opens, so the property is in place even if the user abandons
    // the naming.
    WriteBack();
    EditLabel(at);
}

void LcOmAttributeListCtrl::MoveProperty(int source, int target)
{
    // The smaller count bounds both indices, so they are valid in the list as well as in the
    // table.
    const int rows = std::min(rowCount(), m_properties.Size());
    if (source < 0 || source >= rows || target < 0 || target >= rows)
        return;
    LcOmAttributePage::BusyScope busy(m_page);
    // Texts and property are copied first, because removing the row deletes its cells and Erase
    // drops the property.
    const QString name = RowName(source);
    const QString value = RowValue(source);
    const LcOaProperty copy(*m_properties[source]);
    removeRow(source);
    m_properties.Erase(m_properties.Begin() + source);
    // The target is the index wanted after the move, so it needs no correction for the removal.
    // Moving 0 to 2 in A, B, C, D leaves B, C, D and then gives B, C, A, D. A target on the last
    // row becomes an append.
    m_properties.InsertCopy(m_properties.Begin() + target, copy);
    insertRow(target);
    SetRowTexts(target, name, value);
    scrollToItem(item(target, 0));
    WriteBack();
}

// Starts from the full menu, adds the submenus that fit and then strips commands that cannot
// apply. The caller owns the menu and must delete it.
QMenu *LcOmAttributeListCtrl::BuildContextMenu(int row) const
{
    auto *menu = new QMenu();
    const LcOmDesktopResourceModule *module = m_sheet ? m_sheet->GetResourceModule() : nullptr;
    LoadPopup(module, kMenu, menu, nullptr, "", kMenuEntries);
    const bool editable = m_page && m_page->GetEditable();
    if (editable) {
        auto *types = new QMenu(menu);
        QString title;
        LoadPopup(module, kTypeMenu, types, &title, "&Insert Property", kTypeEntries);
        types->setTitle(title);
        // The delete entry serves as the anchor for the insert submenu, so this has to run before
        // the removals further down. If the entry is missing, insertMenu appends at the end.
        QAction *before = FindAction(menu, eCMD_DELETE_PROPERTY);
        menu->insertMenu(before, types);
        const LcOaProperty *property = row >= 0 && row < m_properties.Size() ? m_properties[row] : nullptr;
        // A Boolean gets a Yes/No submenu in place of the edit entry. The submenu is inserted
        // first, because the entry marks its position.
        if (property && property->GetValue().IsBoolean()) {
            auto *values = new QMenu(menu);
            LoadPopup(module, kBooleanMenu, values, &title, "&Set Value", kBooleanEntries);
            values->setTitle(title);
            menu->insertMenu(FindAction(menu, eCMD_EDIT_VALUE), values);
            RemoveAction(menu, eCMD_EDIT_VALUE);
            const int on = property->GetValue().GetBoolean();
            for (unsigned id : {unsigned(eCMD_SET_TRUE), unsigned(eCMD_SET_FALSE)})
                if (QAction *action = FindAction(values, id)) {
                    action->setCheckable(true);
                    // Exactly one of the two is ticked: with on = 0 the test is false for
                    // eCMD_SET_TRUE and true for eCMD_SET_FALSE.
                    action->setChecked((id == eCMD_SET_TRUE) == (on != 0));
                }
        }
    } else {
        // A page that cannot be edited keeps the copy, hyperlink and new-category commands, which
        // leave its own properties alone.
        for (unsigned id : {eCMD_RENAME_PROPERTY, eCMD_DELETE_PROPERTY, eCMD_EDIT_VALUE, eCMD_DELETE_CATEGORY,
                            eCMD_RENAME_CATEGORY})
            RemoveAction(menu, id);
    }
    // A click on empty space has no row for these commands. The insert submenu stays, as
    // InsertProperty then appends.
    if (row < 0)
        for (unsigned id :
             {eCMD_COPY_ROW, eCMD_COPY_VALUE, eCMD_DELETE_PROPERTY, eCMD_EDIT_VALUE, eCMD_RENAME_PROPERTY})
            RemoveAction(menu, id);
    const LcOaPathLink *path = SelectedPath();
    const LcOaURLDefVector *links =
        path ? LcOpHyperlinksOverrideElement::GetHyperlinks(m_state, path, 1) : nullptr;
    // Opening and deleting need at least one link. The edit command stays, so a node without links
    // can be given its first.
    if (!links || links->Size() == 0)
        for (unsigned id : {eCMD_OPEN_HYPERLINK, eCMD_DELETE_HYPERLINKS})
            RemoveAction(menu, id);
    if (!path || !LcOpPropertyOverrideElement::GetCategories(m_state, path))
        RemoveAction(menu, eCMD_DELETE_CATEGORY);
    return menu;
}

void LcOmAttributeListCtrl::OnContextMenu(const QPoint &viewportPoint)
{
    // The row is fixed before the menu opens, so the command acts on the row clicked even if the
    // selection is another.
    const int row = HitRow(viewportPoint);
    QMenu *menu = BuildContextMenu(row);
    QAction *chosen = menu->exec(viewport()->mapToGlobal(viewportPoint));
    // The command is read before the menu is deleted, since its actions go with it. Dismissing the
    // menu gives null and so command 0, which runs nothing.
    const unsigned command = chosen ? chosen->data().toUInt() : 0;
    delete menu;
    if (command)
        OnCommand(command, row);
}

void LcOmAttributeListCtrl::CopyToClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

void LcOmAttributeListCtrl::OnCommand(unsigned command, int row)
{
    LcOmAttributePage::BusyScope busy(m_page);
    // Conditions are tested again here, so a command that arrives without passing through the menu
    // cannot index outside the list or the table.
    const bool hasRow = row >= 0 && row < m_properties.Size() && row < rowCount();
    const LcOaPathLink *path = SelectedPath();
    switch (command) {
    case eCMD_COPY_VALUE:
        if (hasRow)
            CopyToClipboard(RowValue(row));
        break;
    case eCMD_COPY_ROW:
        if (hasRow)
            CopyToClipboard(RowName(row) + QLatin1Char(':') + RowValue(row));
        break;
    case eCMD_COPY_ALL: {
        QString all;
        // Each row becomes name, colon, value and a line end, the last row included: "Width:2.5"
        // and "Height:4" give two complete lines.
        for (int i = 0; i < rowCount(); ++i)
            all += RowName(i) + QLatin1Char(':') + RowValue(i) + QStringLiteral("\r\n");
        CopyToClipboard(all);
        break;
    }
    case eCMD_EDIT_HYPERLINKS:
        LcOmEditHyperlinks(m_state, path);
        break;
    case eCMD_DELETE_HYPERLINKS:
        if (path)
            LcOpHyperlinksOverrideElement::DeleteHyperlinks(m_state, path);
        break;
    case eCMD_OPEN_HYPERLINK:
        if (path) {
            const LcOaURLDefVector *links = LcOpHyperlinksOverrideElement::GetHyperlinks(m_state, path, 1);
            // Only the first link is opened, whatever the number of links on the node.
            if (links && links->Size() > 0 && links->Get(0))
                LcOmWin32HyperlinkTool::Shell_Execute(links->Get(0)->GetURL(), m_state, path);
        }
        break;
    case eCMD_NEW_CATEGORY:
        // The category is appended to the selected node directly and not through WriteBack, so it
        // does not depend on this page being editable.
        if (path) {
            LcOaPropOverrideCategory category;
            const QString name = Text(kStringNewCategory, "New Category");
            category.SetUserName(U(name));
            LcOpPropertyOverrideElement::AppendCategory(m_state, path, category);
        }
        break;
    case eCMD_DELETE_CATEGORY:
        // Passing the page singles it out, where WriteBack passes null.
        if (m_sheet)
            m_sheet->UpdateElementData(m_page);
        break;
    case eCMD_DELETE_PROPERTY:
        if (hasRow && m_page && m_page->GetEditable()) {
            // List entry and table row go together before the write, so later rows keep matching
            // their properties.
            m_properties.Erase(m_properties.Begin() + row);
            removeRow(row);
            WriteBack();
        }
        break;
    case eCMD_EDIT_VALUE:
        if (hasRow && m_page && m_page->GetEditable())
            EditValue(row);
        break;
    case eCMD_INSERT_STRING:
    case eCMD_INSERT_BOOLEAN:
    case eCMD_INSERT_FLOAT:
    case eCMD_INSERT_INT:
        if (m_page && m_page->GetEditable())
            InsertProperty(command, row);
        break;
    case eCMD_SET_TRUE:
    case eCMD_SET_FALSE:
        // The type is checked because SetBoolean on a number or text would replace its value.
        // Unlike EditValue, this sets the chosen state and does not flip it, so choosing the
        // ticked entry again leaves the value as it is.
        if (hasRow && m_page && m_page->GetEditable() && m_properties[row]->GetValue().IsBoolean()) {
            m_properties[row]->EditValue().SetBoolean(command == eCMD_SET_TRUE ? 1 : 0);
            PrintRow(row);
            WriteBack();
        }
        break;
    case eCMD_RENAME_PROPERTY:
        if (hasRow) {
            // Taking the focus closes an editor open on another row and saves its name before the
            // shared editor moves here. EditLabel itself refuses pages that are not editable.
            setFocus();
            EditLabel(row);
        }
        break;
    case eCMD_RENAME_CATEGORY:
        if (m_page && m_page->GetEditable()) {
            const QString prompt = Text(kStringCategoryPrompt, "Category name:");
            const LcUWideString typed = LcOmWin32LocaleDlgCreator::DoInputBox(
                LcOmWin32GetGResourceHandle(), U(prompt), U(m_page->GetClassUserName()), nullptr);
            // A cancelled or empty entry keeps the category's name and writes nothing.
            if (!typed.IsNull() && typed.GetLength() > 0) {
                m_page->UpdateClassUserName(FromWide(typed.GetString()));
                WriteBack();
            }
        }
        break;
    default:
        break;
    }
}

void LcOmAttributeListCtrl::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        OnContextMenu(at);
        // The base class does not see a right click, so the click opens the menu without moving
        // the selection.
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // Position and row are kept as a possible start of a drag; the press still reaches the
        // base class, which selects the row.
        m_press_at = at;
        m_press_row = HitRow(at);
    }
    QTableWidget::mousePressEvent(event);
}

void LcOmAttributeListCtrl::mouseMoveEvent(QMouseEvent *event)
{
    // A drag begins only once the pointer has moved far enough, so a shaky click stays a click.
    // With a start distance of 10, a move of 6 across and 5 down counts as 11 and begins one. A
    // press on empty space has row -1 and cannot drag.
    if ((event->buttons() & Qt::LeftButton) && m_press_row >= 0 &&
        (event->position().toPoint() - m_press_at).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = m_press_row;
        // Cleared before the page is called, so one press begins at most one drag, even if more
        // move events arrive meanwhile.
        m_press_row = -1;
        if (m_page)
            m_page->OnBeginDrag(row, event->globalPosition().toPoint());
        return;
    }
    QTableWidget::mouseMoveEvent(event);
}

void LcOmAttributeListCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    // A release before the drag distance is reached cancels the drag, so later moves cannot begin
    // one from an old press.
    m_press_row = -1;
    QTableWidget::mouseReleaseEvent(event);
}

void LcOmAttributeListCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only the value column of an editable page opens the value edit; a double click elsewhere is
    // left to the base class.
    if (event->button() == Qt::LeftButton && m_page && m_page->GetEditable() && index.isValid() &&
        index.column() == 1) {
        setFocus();
        // The row is selected before EditValue runs, so the highlight shows which property the
        // prompt is about.
        selectRow(index.row());
        EditValue(index.row());
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
}
