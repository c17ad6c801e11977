/*
 * Keeps the attribute bar in step with the state it watches. Init registers the watches, then
 * builds the sheet and the count label inside the client widget. Notifications lead to UpdateAll,
 * which reads the selection afresh and shows either the node's pages or the count; changes that
 * Notify and NotifyEvent see while the bar is hidden set a pending flag, which ApplyPending
 * settles on showing.
 */
#include "attr/LcOmAttributeDialog.h"

#include <QLabel>
#include <QMainWindow>

#include "app/LcOmApp.h"
#include "attr/LcOmAttributeSheet.h"
#include "dialog/LcOmDlgItemResizer.h"
#include "dialog/LcOmWin32LocaleText.h"
#include "error/LcUComponent.h"
#include "kernel/LcOpKernel.h"
#include "selection/LcOpSelection.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmString.h"
#include "text/LcOmWin32BasicString.h"

namespace
{

const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

QString FromWide(const unsigned short *text)
{
    // The text must end in a zero, since no length is passed; null gives a null QString.
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// The floating bar's first place.
constexpr QPoint kFloatAt(100, 100);

} // namespace

void LcOmAttributeDialog::StartParts()
{
    LcOmString::Initialise();
}

void LcOmAttributeDialog::StopParts()
{
    LcOmString::Terminate();
}

LcOmAttributeDialog::LcOmAttributeDialog() = default;

LcOmAttributeDialog::~LcOmAttributeDialog()
{
    // The watch ends first, so no notification can reach the sheet while it is being deleted.
    EndWatch();
    delete m_sheet;
    m_sheet = nullptr;
}

QSize LcOmAttributeDialog::ReadSize(unsigned widthString, unsigned heightString, QSize fallback)
{
    // Width and height are judged separately: a text of "250" sets that side, while a missing
    // text, a non-number, zero, a negative or a value above kMaxValidSize keeps the fallback's
    // side.
    QSize size = fallback;
    LcUWideStringBuffer text;
    bool ok = false;
    if (LcOmWin32BasicString::LoadResString(widthString, &text) > 0) {
        const int width = FromWide(text.GetString()).trimmed().toInt(&ok);
        if (ok && width > 0 && width <= kMaxValidSize)
            size.setWidth(width);
    }
    if (LcOmWin32BasicString::LoadResString(heightString, &text) > 0) {
        const int height = FromWide(text.GetString()).trimmed().toInt(&ok);
        if (ok && height > 0 && height <= kMaxValidSize)
            size.setHeight(height);
    }
    return size;
}

QString LcOmAttributeDialog::SelectedText(int count)
{
    // A translation is used only when it reads the shipped format's one
    // integer, so a stray conversion never reads an argument not passed.
    LcUWideStringBuffer format;
    // May later point into format's buffer, so format has to outlive the Format call below.
    const unsigned short *chosen = W(kSelectedFormat);
    if (LcOmWin32BasicString::LoadResString(kStringSelected, &format) > 0 &&
        LcOmWin32LocaleText::IsCompatible(format.GetString(), W(kSelectedFormat)))
        chosen = format.GetString();
    LcUWideStringBuffer text;
    // A failed format falls back to the shipped text; a count of 3 then reads "3 items selected".
    if (text.Format(chosen, count) < 0)
        text.Format(W(kSelectedFormat), count);
    return FromWide(text.GetString());
}

int LcOmAttributeDialog::Init(LcOpState *state)
{
    if (!state)
        return 0;
    m_state = state;
    BeginWatch(state, kWatchParts);
    // Only a state that is also a kernel has these events; a plain state is watched for parts and
    // elements alone.
    if (auto *kernel = dynamic_cast<LcOpKernel *>(state)) {
        AddWatch(reinterpret_cast<const LcOpStateEvent *>(kernel->GetUserPropertyEvent()));
        AddWatch(reinterpret_cast<const LcOpStateEvent *>(kernel->GetBeginEditEvent()));
        AddWatch(reinterpret_cast<const LcOpStateEvent *>(kernel->GetEndEditEvent()));
    }
    if (const LcOpElementClass *placement = LcOpShadNodeAttribsElement::GetClass())
        AddWatch(placement);
    setWindowTitle(LayerText(kStringTitle, "Attributes"));
    QWidget *client = GetClient();
    if (!client)
        return -1;
    m_sheet = new LcOmAttributeSheet(state, this, client);
    m_sheet->SetResourceModule(GetResourceModule());
    m_sheet->setGeometry(client->rect());
    m_sheet->show();
    // A child shown inside a visible bar must become visible, so this means failure. In a hidden
    // bar show() takes effect later, and the sheet is kept.
    if (!m_sheet->isVisible() && isVisible()) {
        delete m_sheet;
        m_sheet = nullptr;
        return -1;
    }
    m_label = new QLabel(SelectedText(0), client);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(false);
    LcOmDlgItemResizer::SetControlId(m_label, kLabelId);
    LcOmApp::SetDialogFont(m_label, this);
    PlaceLabel();
    m_label->show();
    // The bar shows the state as it is now: a review opened before the bar
    // was made sends no change, and the sheet's placeholder page must not
    // stand beside the count.
    UpdateAll();
    return 1;
}

void LcOmAttributeDialog::InitLayout(QMainWindow *frame)
{
    if (!frame)
        return;
    // The bar is docked before it floats so that the frame owns its layout. The move comes last
    // because a docked widget is placed by the frame.
    frame->addDockWidget(Qt::TopDockWidgetArea, this);
    setFloating(true);
    move(kFloatAt);
}

void LcOmAttributeDialog::PlaceLabel()
{
    QWidget *client = GetClient();
    if (!m_label || !client)
        return;
    // Centres a strip of fixed height: a client 300 high puts the top at (300 - 20) / 2 = 140.
    m_label->setGeometry(0, (client->height() - kLabelHeight) / 2, client->width(), kLabelHeight);
}

void LcOmAttributeDialog::OnClientSize()
{
    LcOmResizableControlBar::OnClientSize();
    if (m_sheet && GetClient())
        m_sheet->setGeometry(GetClient()->rect());
    PlaceLabel();
    if (m_label && m_label->isVisible())
        m_label->update();
}

void LcOmAttributeDialog::Update(const LcOaPathLink *path)
{
    if (m_sheet)
        m_sheet->Update(path);
}

void LcOmAttributeDialog::UpdateAll()
{
    if (!m_sheet)
        return;
    // Without a state or a selection the count is 0, and the bar shows the label.
    const LcOpSelection *selection = m_state ? m_state->GetSelection() : nullptr;
    const int count = selection ? selection->GetNumPaths() : 0;
    if (count == 1) {
        if (m_label)
            m_label->hide();
        m_sheet->Update(selection->GetSelectedPath());
        m_sheet->ReselectPage();
    } else {
        // A null path takes the last node's pages away before the label appears in their place.
        m_sheet->Update(nullptr);
        if (m_label) {
            m_label->setText(SelectedText(count));
            PlaceLabel();
            m_label->show();
        }
    }
}

void LcOmAttributeDialog::ApplyPending()
{
    if (!m_update_pending)
        return;
    // Cleared before the work, so that a nested call finds nothing left to apply.
    m_update_pending = 0;
    if (m_sheet)
        m_sheet->UnitsChanged();
    UpdateAll();
}

void LcOmAttributeDialog::DelayShow(int show)
{
    // Applied before the bar becomes visible, so it appears with current content; the showEvent
    // that follows then finds the flag cleared. showEvent covers bars shown by other ways.
    if (show)
        ApplyPending();
    setVisible(show != 0);
}

void LcOmAttributeDialog::showEvent(QShowEvent *event)
{
    LcOmResizableControlBar::showEvent(event);
    ApplyPending();
}

void LcOmAttributeDialog::Notify(unsigned parts, Access)
{
    if (!m_notify_enabled)
        return;
    // Which parts changed is not kept: the later ApplyPending refreshes units and selection alike.
    // While notifications are off, the check above returns first and nothing is marked.
    if (!isVisible()) {
        m_update_pending = 1;
        return;
    }
    // The two tests are independent. Parts of 0x4000 share no bit with kRebuildParts, so only the
    // units are refreshed; 0x30174000 does both, the rebuild first.
    if (parts & kRebuildParts)
        UpdateAll();
    if ((parts & kUnitsPart) && m_sheet)
        m_sheet->UnitsChanged();
}

void LcOmAttributeDialog::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access)
{
    if (!m_notify_enabled)
        return;
    // Both sides may be null when the class is not registered, so a null elementClass is ruled out
    // before the comparison.
    if (elementClass && elementClass == LcOpShadNodeAttribsElement::GetClass())
        UpdateAll();
}

void LcOmAttributeDialog::NotifyEvent(const LcOpStateEvent *event, Access)
{
    if (!m_notify_enabled)
        return;
    // The monitor decides whether this event calls for a rebuild, so several events of one edit
    // need not each cause one. The kernel passed is null when the state is not a kernel.
    if (m_event_monitor.NeedUpdate(dynamic_cast<LcOpKernel *>(m_state), event)) {
        if (isVisible())
            UpdateAll();
        else
            m_update_pending = 1;
    }
}
