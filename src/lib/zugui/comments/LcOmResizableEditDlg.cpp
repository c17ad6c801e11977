/*
 * Collects a comment's text and status in two phases: the constructor only records the values, and
 * OnInitDialog builds the controls and fills them. DoDataExchange is the one bridge between fields
 * and controls. OK copies the controls back before closing, while Cancel closes without copying,
 * so the getters then still return the values given at construction.
 */
#include "comments/LcOmResizableEditDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "comments/LcOmFindCommentList.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"

using namespace LcOmDlgItemEnum;

namespace
{

// The template's size and the height of its bottom row of controls.
constexpr int kTemplateWidth = 360;
constexpr int kTemplateHeight = 220;
constexpr int kRowHeight = 24;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 80;
// The number of status values the drop list offers.
constexpr int kStatusCount = 4;

QString Wide(const LcUWideStringBuffer &text)
{
    return text.IsNull() ? QString()
                         : QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()),
                                              qsizetype(text.GetLength()));
}

} // namespace

LcOmResizableEditDlg::LcOmResizableEditDlg(int templateId, const char *text, LcOpComment::EStatus status,
                                           QWidget *parent)
    : LcOmResizableDialog("Message", templateId, parent), m_status(status)
{
    // Without a text the title stays empty, and OnInitDialog then leaves the window title alone.
    if (text) {
        m_text = QString::fromUtf8(text);
        LcUWideStringBuffer fallback, title;
        fallback.SetFromUTF8String(kTitleDefault);
        title.SetString(LcUResource::FindString(kTitleKey, fallback.GetString()));
        m_title = Wide(title);
    }
    setObjectName(QStringLiteral("LcOmResizableEditDlg"));
}

LcOmResizableEditDlg::~LcOmResizableEditDlg() = default;

int LcOmResizableEditDlg::OnInitDialog()
{
    const int w = kTemplateWidth, h = kTemplateHeight;
    resize(w, h);
    auto place = [](QWidget *control, int id, const QRect &rect) {
        LcOmDesktopResourceModule::SetControlId(control, id);
        control->setGeometry(rect);
    };
    // The row starts at 220 - 8 - 24 = 188, and the edit spans y 8 to 180, which leaves one margin
    // between them.
    const int rowTop = h - kMargin - kRowHeight;
    m_edit = new QPlainTextEdit(this);
    place(m_edit, kTextId, QRect(kMargin, kMargin, w - 2 * kMargin, rowTop - 2 * kMargin));
    m_status_label = new QLabel(QStringLiteral("Status:"), this);
    place(m_status_label, kStatusLabelId, QRect(kMargin, rowTop, 50, kRowHeight));
    m_status_box = new QComboBox(this);
    place(m_status_box, kStatusId, QRect(kMargin + 54, rowTop, 110, kRowHeight));
    m_status_label->setBuddy(m_status_box);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    // The buttons are placed from the right edge: OK covers x 184 to 264 and Cancel 272 to 352.
    place(m_ok, kOkId, QRect(w - 2 * (kButtonWidth + kMargin), rowTop, kButtonWidth, kRowHeight));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(m_cancel, kCancelId, QRect(w - kButtonWidth - kMargin, rowTop, kButtonWidth, kRowHeight));
    // Enter in the text starts a new line; OK is the button's.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    QObject::connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });

    // The controls are named by id here, so place must have run first. The rules are in the order
    // left, right, top, bottom; an edge with eRT_NONE follows its opposite edge at a constant
    // size.
    AddControl(kTextId, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR);
    AddControl(kStatusLabelId, eRT_ANCHOR, eRT_NONE, eRT_NONE, eRT_ANCHOR);
    AddControl(kStatusId, eRT_ANCHOR, eRT_NONE, eRT_NONE, eRT_ANCHOR);
    AddControl(kOkId, eRT_NONE, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR);
    AddControl(kCancelId, eRT_NONE, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR);
    if (!m_title.isEmpty())
        setWindowTitle(m_title);
    for (int status = 0; status < kStatusCount; ++status) {
        LcUWideStringBuffer text;
        LcOmFindCommentList::GetStatusText(status, &text);
        m_status_box->addItem(Wide(text));
    }
    const int started = LcOmResizableDialog::OnInitDialog();
    // Comes after the drop list is filled, since an index can be selected only once its entry
    // exists.
    DoDataExchange(0);
    m_edit->setFocus();
    return started;
}

void LcOmResizableEditDlg::DoDataExchange(int save)
{
    // Before OnInitDialog there are no controls, and the fields stay as they are.
    if (!m_edit || !m_status_box)
        return;
    if (save) {
        m_text = m_edit->toPlainText();
        const int index = m_status_box->currentIndex();
        // Nothing chosen keeps the status the dialog was given.
        if (index >= 0)
            m_status = LcOpComment::EStatus(index);
        return;
    }
    m_edit->setPlainText(m_text);
    const int status = int(m_status);
    // A status outside 0 to 3 selects index -1, which the save branch ignores: a status of 7 comes
    // back as 7 if nothing is chosen.
    m_status_box->setCurrentIndex(status >= 0 && status < kStatusCount ? status : -1);
}

void LcOmResizableEditDlg::OnOK()
{
    DoDataExchange(1);
    // Closes through done because accept is overridden to call OnOK and would recurse.
    done(QDialog::Accepted);
}
