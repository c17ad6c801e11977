// The links options page.

#include "options/LcOmLinkOpts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "comment/LcOpCommentPlugin.h"
#include "findcache/LcOpCategoryCache.h"
#include "name/LcOaName.h"
#include "name/LcOaNameVoidPtrDict.h"
#include "options/LcOmDataExchange.h"
#include "options/LcOpHyperlinkCategoryProp.h"
#include "plugindb/LcOpDB.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmString.h"

namespace
{

// Edits how link and comment icons are drawn, working on a copy of the record in m_values. General
// settings pass through DoDataExchange, while category settings are written straight into m_values
// by the click handlers. The category list exists only while the page is active: OnSetActive fills
// it, and OnKillActive empties it after a successful save. Each list item owns one reference to
// its name, which EmptyList releases. The document state has to be set before the page is
// activated for document categories to appear.
LcOmPropertyPage *Make()
{
    return new LcOmLinkOpts;
}

// The category name an item of the list carries (one reference of its own).
LcOaName *NameOf(const QListWidgetItem *item)
{
    return item ? static_cast<LcOaName *>(item->data(Qt::UserRole).value<void *>()) : nullptr;
}

// The text is zero-terminated UTF-16; null gives an empty string.
QString Wide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

} // namespace

const LcOmPageClass LcOmLinkOpts::kClass("LcOmLinkOpts", &LcOmPropertyPage::kClass, Make);

LcOmLinkOpts::LcOmLinkOpts() : LcOmPropertyPage(eTEMPLATE)
{
    setWindowTitle(QStringLiteral("Links"));
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        // The type is checked first because the static_cast does no check of its own. The pointers
        // are borrowed, and the set is gathered once, when the page is constructed.
        if (plugin && plugin->GetType() == LcOpPlugin::ePLUGIN_COMMENT)
            m_comment_plugins.push_back(static_cast<LcOpCommentPlugin *>(plugin));
    }
}

// Deleting the list widget would not release the name references its items carry. The list is
// still there at this point, since child widgets are destroyed later, by the QWidget base
// destructor.
LcOmLinkOpts::~LcOmLinkOpts()
{
    EmptyList();
}

QListWidget *LcOmLinkOpts::List() const
{
    return qobject_cast<QListWidget *>(GetDlgItem(eIDC_CATEGORIES));
}

void LcOmLinkOpts::SetValues(const LcOpHyperlinkProps &current, const LcOpHyperlinkProps &defaults,
                             const LcOaGlobalProps &globals)
{
    m_values = current;
    m_defaults = defaults;
    // The globals go in before UpdateData, whose exchange needs the unit to print the cull radius.
    m_globals = globals;
    UpdateData(0);
}

// Copies the working record as it stands. Text still in the edits is included only after an
// UpdateData(1), such as the one in OnKillActive.
void LcOmLinkOpts::GetValues(LcOpHyperlinkProps *out) const
{
    if (out)
        *out = m_values;
}

void LcOmLinkOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("&3-D icons"), this), eIDC_3D_MODE), 0, 0, 1,
                      3);
    layout->addWidget(
        LcOmWithId(new QCheckBox(QStringLiteral("Icons &avoid each other"), this), eIDC_ANTI_COLLISION), 1, 0,
        1, 3);
    // Each entry makes one grid row of label, edit and spin box. The exchange reads the edit; the
    // spin box is paired with it and limited to the given range.
    const struct
    {
        int m_edit;
        int m_spin;
        const char *m_text;
        int m_low;
        int m_high;
    } numbers[] = {
        {eIDC_MAX_ICONS, eIDC_MAX_ICONS_SPIN, "&Most icons:", 0, kMaxIcons},
        {eIDC_LEADER_X, eIDC_LEADER_X_SPIN, "Leader &x offset:", -kMaxLeaderOffset, kMaxLeaderOffset},
        {eIDC_LEADER_Y, eIDC_LEADER_Y_SPIN, "Leader &y offset:", -kMaxLeaderOffset, kMaxLeaderOffset}};
    int row = 2;
    for (const auto &n : numbers) {
        layout->addWidget(new QLabel(QString::fromUtf8(n.m_text), this), row, 0);
        auto *edit = LcOmWithId(new QLineEdit(this), n.m_edit);
        layout->addWidget(edit, row, 1);
        auto *spin = LcOmWithId(new QSpinBox(this), n.m_spin);
        spin->setRange(n.m_low, n.m_high);
        layout->addWidget(spin, row++, 2);
        LcOmPairSpin(edit, spin);
    }
    layout->addWidget(LcOmWithId(new QLabel(QStringLiteral("C&ull radius (%s):"), this), eIDC_RADIUS_LABEL),
                      row, 0);
    layout->addWidget(LcOmWithId(new QLineEdit(this), eIDC_CULL_RADIUS), row++, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Categories:"), this), row++, 0, 1, 3);
    auto *list = LcOmWithId(new QListWidget(this), eIDC_CATEGORIES);
    layout->addWidget(list, row++, 0, 1, 3);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("&Visible"), this), eIDC_VISIBLE), row, 0);
    layout->addWidget(LcOmWithId(new QRadioButton(QStringLiteral("&Image"), this), eIDC_ICON_IMAGE), row, 1);
    layout->addWidget(LcOmWithId(new QRadioButton(QStringLiteral("&Text"), this), eIDC_ICON_TEXT), row++, 2);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("&Hide icons without comments"), this),
                                 eIDC_HIDE_WITHOUT_COMMENTS),
                      row++, 0, 1, 3);
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("&Defaults"), this), eIDC_DEFAULTS);
    layout->addWidget(defaults, row, 2);
    connect(list, &QListWidget::currentRowChanged, this, [this] { OnSelChange(); });
    // These handlers use clicked, which setChecked does not emit, so OnSelChange can load the
    // boxes without writing back to the category.
    connect(qobject_cast<QCheckBox *>(GetDlgItem(eIDC_VISIBLE)), &QCheckBox::clicked, this,
            [this] { OnVisible(); });
    connect(qobject_cast<QRadioButton *>(GetDlgItem(eIDC_ICON_IMAGE)), &QRadioButton::clicked, this,
            [this] { OnIconType(1); });
    connect(qobject_cast<QRadioButton *>(GetDlgItem(eIDC_ICON_TEXT)), &QRadioButton::clicked, this,
            [this] { OnIconType(0); });
    connect(qobject_cast<QCheckBox *>(GetDlgItem(eIDC_HIDE_WITHOUT_COMMENTS)), &QCheckBox::clicked, this,
            [this] { OnHideWithoutComments(); });
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
}

int LcOmLinkOpts::OnInitDialog()
{
    QString unit;
    LcOmString::GetUserLinearUnitAbbreviation(&unit, &m_globals);
    // The unit comes from m_globals, so SetValues should have run before the page opens.
    LcOmString::RewriteLabel(this, eIDC_RADIUS_LABEL, unit.toUtf8().constData());
    return LcOmPropertyPage::OnInitDialog();
}

void LcOmLinkOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    exchange->Check(eIDC_3D_MODE, &m_values.m_3d_mode);
    exchange->Check(eIDC_ANTI_COLLISION, &m_values.m_anti_collision);
    exchange->Text(eIDC_MAX_ICONS, &m_values.m_max_icons);
    // Checks the number that the line above has just read.
    exchange->MinMax(eIDC_MAX_ICONS, m_values.m_max_icons, kMinIcons, kMaxIcons);
    exchange->Text(eIDC_LEADER_X, &m_values.m_leader_x);
    exchange->MinMax(eIDC_LEADER_X, m_values.m_leader_x, -kMaxLeaderOffset, kMaxLeaderOffset);
    exchange->Text(eIDC_LEADER_Y, &m_values.m_leader_y);
    exchange->MinMax(eIDC_LEADER_Y, m_values.m_leader_y, -kMaxLeaderOffset, kMaxLeaderOffset);
    // A field that failed earlier ends the exchange here and leaves the stored radius untouched.
    auto *radius = qobject_cast<QLineEdit *>(exchange->GetControl(eIDC_CULL_RADIUS));
    if (!radius || exchange->HasFailed())
        return;
    const LcOaUnit::Linear unit = m_globals.m_unit_props.m_linear_unit;
    if (exchange->IsSaving()) {
        // Converts from the user's unit to metres: with feet as the unit, 10 is stored as 3.048.
        // The other branch prints the stored metres in the user's unit.
        m_values.m_cull_radius =
            LcOmString::ReadLocalisedNumber(radius->text().toUtf8().constData(), LcOaUnit::eMETRES, unit);
    } else {
        QString text;
        LcOmString::PrintLocalisedNumber(&text, m_values.m_cull_radius, LcOaUnit::eMETRES, m_globals, 0);
        radius->setText(text);
    }
}

void LcOmLinkOpts::FillList()
{
    QListWidget *list = List();
    // A list that is already filled is kept, so a repeated activation adds no duplicate items and
    // takes no further references.
    if (!list || list->count() > 0)
        return;
    {
        // Holds back currentRowChanged so that OnSelChange cannot run on a half-built list, before
        // m_document_items is set.
        const QSignalBlocker block(list);
        LcOaNameVoidPtrDict categories;
        if (m_state)
            LcOpCategoryCache::AddAllCategoriesToDict(m_state, &categories, 1);
        for (LcOaNameVoidPtrDictIt it = categories.Begin(); it.IsValid(); it.Next()) {
            LcOaName *name = it.GetKey();
            auto *item = new QListWidgetItem(Wide(name->GetUserNameA()), list);
            // The item's own reference keeps the name usable after the local dictionary has gone.
            name->Ref();
            item->setData(Qt::UserRole, QVariant::fromValue<void *>(name));
            // Gives each listed category an entry in the working record, and leaves an existing
            // entry as it is.
            if (!m_values.m_categories.FindProp(name))
                m_values.m_categories.EnterProp(name, new LcOpHyperlinkCategoryProp);
        }
        // Marks where the plug-in rows begin: with three document categories, rows 0 to 2 are
        // theirs and row 3 is the first plug-in.
        m_document_items = list->count();
        for (LcOpCommentPlugin *plugin : m_comment_plugins) {
            LcUWideStringBuffer user;
            plugin->GetUserString(&user);
            auto *name = new LcOaName(plugin->GetName(), user.GetString());
            name->Ref();
            auto *item = new QListWidgetItem(Wide(user.GetString()), list);
            item->setData(Qt::UserRole, QVariant::fromValue<void *>(name));
            if (!m_values.m_categories.FindProp(name))
                m_values.m_categories.EnterProp(name, new LcOpHyperlinkCategoryProp);
        }
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
    // Called directly as well, because setCurrentRow sends no signal when the row is already
    // current.
    OnSelChange();
}

void LcOmLinkOpts::EmptyList()
{
    QListWidget *list = List();
    if (!list)
        return;
    // Taking items out can move the current row, which would otherwise call OnSelChange during the
    // removal.
    const QSignalBlocker block(list);
    while (list->count() > 0) {
        // takeItem hands the item over to the caller. The name is released first because its
        // pointer is stored in the item deleted below.
        QListWidgetItem *item = list->takeItem(0);
        if (LcOaName *name = NameOf(item))
            name->Unref();
        delete item;
    }
    m_document_items = 0;
}

int LcOmLinkOpts::OnSetActive()
{
    FillList();
    return 1;
}

int LcOmLinkOpts::OnKillActive()
{
    // A failed exchange returns 0 and leaves the list filled, so the user can correct the entry on
    // the same page.
    if (!UpdateData(1))
        return 0;
    EmptyList();
    return 1;
}

LcOpHyperlinkCategoryProp *LcOmLinkOpts::SelectedProp()
{
    QListWidget *list = List();
    LcOaName *name = list ? NameOf(list->currentItem()) : nullptr;
    if (!name)
        return nullptr;
    LcOpHyperlinkCategoryProp *prop = m_values.m_categories.FindProp(name);
    if (!prop) {
        // The entry is put into m_values, so changes made through the returned pointer reach
        // GetValues. The handlers look it up afresh each time, as OnDefaults replaces the whole
        // record.
        prop = new LcOpHyperlinkCategoryProp;
        m_values.m_categories.EnterProp(name, prop);
    }
    return prop;
}

void LcOmLinkOpts::OnSelChange()
{
    auto *visible = qobject_cast<QCheckBox *>(GetDlgItem(eIDC_VISIBLE));
    auto *image = qobject_cast<QRadioButton *>(GetDlgItem(eIDC_ICON_IMAGE));
    auto *text = qobject_cast<QRadioButton *>(GetDlgItem(eIDC_ICON_TEXT));
    auto *hide = qobject_cast<QCheckBox *>(GetDlgItem(eIDC_HIDE_WITHOUT_COMMENTS));
    LcOpHyperlinkCategoryProp *prop = SelectedProp();
    if (!visible || !image || !text || !hide || !prop)
        return;
    visible->setChecked(prop->m_visible != 0);
    // Qt does not let the checked button of an exclusive group be unchecked directly. Going from
    // image to text, this call changes nothing and the next one makes the switch.
    image->setChecked(prop->m_icon_type == 1);
    text->setChecked(prop->m_icon_type == 0);
    // Hiding icons without comments applies to plug-in rows. For a document category the box is
    // cleared and disabled, but the stored flag is not changed.
    const bool plugin = List()->currentRow() >= m_document_items;
    hide->setEnabled(plugin);
    hide->setChecked(plugin && prop->m_hide_icons_without_comments);
}

void LcOmLinkOpts::OnVisible()
{
    if (LcOpHyperlinkCategoryProp *prop = SelectedProp())
        prop->m_visible = qobject_cast<QCheckBox *>(GetDlgItem(eIDC_VISIBLE))->isChecked();
}

void LcOmLinkOpts::OnIconType(int type)
{
    // Type 1 is the image and 0 the text, the same values that OnSelChange tests.
    const int id = type == 1 ? eIDC_ICON_IMAGE : eIDC_ICON_TEXT;
    if (LcOpHyperlinkCategoryProp *prop = SelectedProp();
        prop && qobject_cast<QRadioButton *>(GetDlgItem(id))->isChecked())
        prop->m_icon_type = type;
}

void LcOmLinkOpts::OnHideWithoutComments()
{
    if (LcOpHyperlinkCategoryProp *prop = SelectedProp())
        prop->m_hide_icons_without_comments =
            qobject_cast<QCheckBox *>(GetDlgItem(eIDC_HIDE_WITHOUT_COMMENTS))->isChecked();
}

void LcOmLinkOpts::OnDefaults()
{
    m_values = m_defaults;
    UpdateData(0);
    // The exchange does not cover the category controls, so they are reloaded separately. The list
    // stays, and SelectedProp enters a new setting if the defaults have none for the selected
    // category.
    OnSelChange();
}
