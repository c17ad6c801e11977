/*
 * Asks for a URL in an editable combo box, built from the host's template or, failing that, from a
 * fixed layout. The first show fills the box from a list shared by all instances in the process.
 * OK goes through accept, which stores the text and extends that list before the dialog closes;
 * Cancel reaches neither.
 */
#include "dialog/LcOmOpenURLDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmWin32BasicString.h"

namespace
{

// The layout when the host has no template: the box with its label across
// the top, the buttons below it at the right.
constexpr int kWidth = 420;
constexpr int kHeight = 76;
constexpr int kMargin = 8;
constexpr int kRowHeight = 24;
constexpr int kButtonWidth = 80;
constexpr int kLabelWidth = 60;

} // namespace

QStringList &LcOmOpenURLDlg::History()
{
    static QStringList history;
    return history;
}

// Walks the history backwards and tests each entry against those already taken. For the history
// a.com, a.com/x, b.com the result is b.com, a.com/x: a.com is dropped because a.com/x begins with
// it. Entered the other way round, both stay.
QStringList LcOmOpenURLDlg::ListItems(const QStringList &history)
{
    QStringList items;
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
        bool listed = false;
        for (const QString &item : items)
            if (item.startsWith(*it, Qt::CaseInsensitive)) {
                listed = true;
                break;
            }
        if (!listed)
            items.push_back(*it);
    }
    return items;
}

LcOmOpenURLDlg::LcOmOpenURLDlg(QWidget *parent, const LcOmDesktopResourceModule *module) : QDialog(parent)
{
    setObjectName(QStringLiteral("LcOmOpenURLDlg"));
    if (module && module->BuildDialog(kTemplate, this))
        m_combo = qobject_cast<QComboBox *>(LcOmDesktopResourceModule::FindControl(this, kComboId));
    // Also reached when the template was built but its control is missing or not a combo box,
    // since the cast then gives null.
    if (!m_combo) {
        resize(kWidth, kHeight);
        m_combo = new QComboBox(this);
        LcOmDesktopResourceModule::SetControlId(m_combo, kComboId);
        // The box's label, whose mnemonic takes the keyboard to it.
        auto *label = new QLabel(QStringLiteral("&Address:"), this);
        label->setGeometry(kMargin, kMargin, kLabelWidth, kRowHeight);
        label->setBuddy(m_combo);
        // The box runs from x = 76 for 336 pixels and ends at 412, level with the right edge of
        // Cancel (332 + 80).
        m_combo->setGeometry(2 * kMargin + kLabelWidth, kMargin, kWidth - 3 * kMargin - kLabelWidth,
                             kRowHeight);
        const int buttonTop = kHeight - kMargin - kRowHeight;
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        LcOmDesktopResourceModule::SetControlId(ok, kOkId);
        ok->setGeometry(kWidth - 2 * (kButtonWidth + kMargin), buttonTop, kButtonWidth, kRowHeight);
        ok->setDefault(true);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
        LcOmDesktopResourceModule::SetControlId(cancel, kCancelId);
        cancel->setGeometry(kWidth - kButtonWidth - kMargin, buttonTop, kButtonWidth, kRowHeight);
        QObject::connect(ok, &QPushButton::clicked, this, [this] { accept(); });
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
        setFixedSize(kWidth, kHeight);
    }
    m_combo->setEditable(true);
    // Return in the box must not add an item; the entries come from History() alone.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // The text is what was typed: no offered URL completes it behind the
    // user's back (a typed folder would open the document in it).
    m_combo->setCompleter(nullptr);
    const LcOmResourceModule *texts = module ? module : LcOmWin32GetGResourceHandle();
    if (texts)
        if (const unsigned short *title = texts->FindString(kTemplate))
            setWindowTitle(QString::fromUtf16(reinterpret_cast<const char16_t *>(title)));
}

LcOmOpenURLDlg::~LcOmOpenURLDlg() = default;

void LcOmOpenURLDlg::DoDataExchange(int save)
{
    if (save) {
        const std::u16string text = m_combo->currentText().toStdU16String();
        m_url.SetString(reinterpret_cast<const unsigned short *>(text.c_str()), int(text.size()));
        // Repeats are stored as they come; ListItems filters them when the box is filled.
        if (!text.empty())
            History().push_back(m_combo->currentText());
        return;
    }
    m_combo->clear();
    m_combo->addItems(ListItems(History()));
    // Adding items to an empty combo box selects the first one, so the selection and the text are
    // cleared afterwards.
    m_combo->setCurrentIndex(-1);
    m_combo->setEditText(QString());
}

void LcOmOpenURLDlg::setVisible(bool visible)
{
    // Later shows skip this and keep the text left in the box.
    if (visible && !m_initialised) {
        m_initialised = 1;
        DoDataExchange(0);
        m_combo->setFocus();
    }
    QDialog::setVisible(visible);
}

void LcOmOpenURLDlg::accept()
{
    // Must precede the base call, which closes the dialog and signals acceptance, so that GetURL
    // is already set for whoever reacts.
    DoDataExchange(1);
    QDialog::accept();
}
