/*
 * Edits a set-valued argument through a modal check list opened from a button row. A click reaches
 * RunDialog by way of the base row, which builds a fresh dialog; DoModal fills the list from the
 * argument and runs it, and accept writes the checked entries back as one list. Fill has to
 * succeed before accept can run, because it creates the list widget that accept reads. The
 * dialog's result goes back to the base row, which decides from it whether the parent is told.
 */
#include "SubWidgets/LcShdrBitfieldEdit.h"

#include "Api/LcApplication.h"
#include "Api/LcPrompter.h"
#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LfArgControl.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "limemman.h"
#include "sn_shidx.h"

#include <QCollator>
#include <QDialogButtonBox>
#include <QFont>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <new>
#include <string>

namespace
{
constexpr int kTitle = 9320, kCancelText = 9321, kOkText = 9322;

std::string Text(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return text;
}
} // namespace

LcShdrBitfieldEditDlg::LcShdrBitfieldEditDlg(_LtEntity *entity, unsigned short argument, QWidget *parent)
    : QDialog(parent), m_entity(entity), m_argument(argument)
{}

// On false there is nothing to show, and DoModal answers Rejected without opening the dialog. Call
// it once per dialog, since it creates the layout and the list each time.
bool LcShdrBitfieldEditDlg::Fill()
{
    const char *label = LiShaderIndexGetString(m_argument);
    const std::string format = Text(kTitle);
    const QString name = QString::fromUtf8(label ? label : "");
    // A title text with "%s" gets the argument's label in its place; one without it is used as it
    // stands.
    setWindowTitle(format.find("%s") != std::string::npos
                       ? QString::fromStdString(format).replace(QStringLiteral("%s"), name)
                       : QString::fromStdString(format));
    LtData current{};
    // Bit 2 of a status means failure. A type 38 value carries a counted array of 16-bit entry
    // numbers.
    if ((LfShaderArgGet(m_entity, m_argument, kArgQueryValue, current) & 2) || current.type != 38)
        return false;
    LtNat32 count = 0;
    const uint16_t *choices = nullptr;
    if ((LiShaderEnumGetIndices(m_argument, &count, &choices) & 2) || !choices || count == 0)
        return false;
    // What is checked now, copied before the kit's record can change.
    std::vector<uint16_t> on;
    std::vector<uint16_t> all;
    try {
        // A null array is taken as an empty set, so every box starts unchecked.
        const auto *held = static_cast<const uint16_t *>(current.value.arr.elements);
        if (held)
            on.assign(held, held + current.value.arr.count);
        all.assign(choices, choices + count);
    } catch (const std::bad_alloc &) {
        // Running out of memory ends as an ordinary refusal, before any widget is made.
        return false;
    }
    // Sorted by label as the user's language orders words.
    QCollator collator;
    // The sort is stable, so choices with equal labels keep the order the argument lists them in;
    // a missing label sorts as empty text.
    std::stable_sort(all.begin(), all.end(), [&collator](uint16_t a, uint16_t b) {
        const char *ta = LiShaderIndexGetString(a);
        const char *tb = LiShaderIndexGetString(b);
        return collator.compare(QString::fromUtf8(ta ? ta : ""), QString::fromUtf8(tb ? tb : "")) < 0;
    });
    m_shown = all;
    auto *layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("c%1").arg(kListId));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (uint16_t choice : m_shown) {
        const char *text = LiShaderIndexGetString(choice);
        auto *item = new QListWidgetItem(QString::fromUtf8(text ? text : ""), m_list);
        // The entry number travels with its item, so accept needs no mapping from rows or labels
        // back to entries.
        item->setData(Qt::UserRole, choice);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // An entry that is held but is not among the choices gets no row, so it cannot be in the
        // list that OK writes.
        const bool checked = std::find(on.begin(), on.end(), choice) != on.end();
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QString::fromStdString(Text(kOkText)), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromStdString(Text(kCancelText)), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    if (LcApplication *app = LfApp())
        if (const QFont *font = static_cast<const QFont *>(app->GetFont()))
            setFont(*font);
    return true;
}

int LcShdrBitfieldEditDlg::DoModal()
{
    if (!Fill())
        return QDialog::Rejected;
    LcPrompter::Get().RunModal(this);
    // The result is what accept, reject or done(kFailed) left behind.
    return result();
}

// Collects the checked entries from top to bottom and writes them as one array. With rows for
// entries 12, 5 and 9 and the first and last checked, the array is 12, 9 with a count of 2, in
// four bytes.
void LcShdrBitfieldEditDlg::accept()
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    std::vector<uint16_t> checked;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            checked.push_back(static_cast<uint16_t>(m_list->item(i)->data(Qt::UserRole).toUInt()));
    LtData value{};
    value.type = 38;
    uint16_t *entries = nullptr;
    // With nothing checked, no memory is taken and the argument is set to a count of 0 with a null
    // array.
    if (!checked.empty()) {
        entries = static_cast<uint16_t *>(LiAllocate(checked.size() * sizeof(uint16_t)));
        if (!entries) {
            // Closing with a negative result makes the row's open message answer 2, and the parent
            // gets no change message.
            done(kFailed);
            return;
        }
        std::copy(checked.begin(), checked.end(), entries);
    }
    value.value.arr.count = static_cast<uint32_t>(checked.size());
    value.value.arr.elements = entries;
    // The kit takes the list's bits and keeps no pointer to the entries:
    // they are ours to free.
    LfShaderArgSet(m_entity, m_argument, value);
    m_written.swap(checked);
    if (entries)
        LiDeallocate(entries);
    QDialog::accept();
}

LcShdrBitfieldEdit::LcShdrBitfieldEdit(QWidget *parent) : LcShdrButtonRow(kOpenMessage, parent) {}

unsigned LcShdrBitfieldEdit::Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument,
                                        int rowHeight, unsigned editorWord, int rowTop, void *font)
{
    (void)editorWord;
    // A failed read and a value of another type both end in the same answer, since Prepare tells
    // them apart no further.
    return Prepare(nextChildId, entity, argument, rowHeight, rowTop, font) ? 0 : LcShdrEditBase::kWrongType;
}

int LcShdrBitfieldEdit::RunDialog()
{
    // The dialog lives for one run only, so each opening reads the argument again.
    LcShdrBitfieldEditDlg dialog(m_entity, m_argument, this);
    return dialog.DoModal();
}
