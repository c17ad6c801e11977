/*
 * Collects message text and shows it either in a modeless window during a job or in a modal one at
 * its end. Start builds and shows the modeless window, AddText and the progress calls update it,
 * and End runs DoModal if text came in. The low 16 bits of m_flags describe appearance and are
 * applied by Layout, while the bits above them record whether a window exists and how it is run.
 * Those state bits decide how accept and reject close the dialog and whether WindowGone deletes
 * it.
 */
#include "Dialogs/LcNoticeDlg.h"

#include "Api/LcApplication.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfTexts.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace
{
constexpr int kCaption = 9231, kOk = 9232, kLabel = 9234, kDetails = 9235;

QString Message(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return QString::fromStdString(text);
}

// Dialog units to pixels at the dialog's font (a unit is a quarter of the
// average character width across, an eighth of its height down).
QRect Units(const QFontMetrics &metrics, int x, int y, int w, int h)
{
    // Multiplying before dividing keeps the rounding small. With an average width of 6 and a
    // height of 16, units 7, 7, 272, 70 become pixels 10, 14, 408, 140.
    const int cx = std::max(1, metrics.averageCharWidth()), cy = std::max(1, metrics.height());
    return QRect(x * cx / 4, y * cy / 8, w * cx / 4, h * cy / 8);
}
} // namespace

LcNoticeDlg::LcNoticeDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName("LcNoticeDlg");
}

LcNoticeDlg::~LcNoticeDlg() = default;

void LcNoticeDlg::Build()
{
    if (m_edit)
        return;
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName("50010");
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_ok = new QPushButton(Message(kOk), this);
    m_ok->setObjectName("1");
    connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("50011");
    m_progress->setRange(0, 100);
    m_label = new QLabel(Message(kLabel), this);
    m_label->setObjectName("50012");
    m_details = new QPushButton(Message(kDetails), this);
    m_details->setObjectName("50014");
    setWindowTitle(m_caption.isEmpty() ? Message(kCaption) : m_caption);
    // The font has to be set before Layout runs, since Layout turns dialog units into pixels with
    // this font's metrics.
    if (LcApplication *app = LfApp(); app && app->GetFont())
        LfSetDialogFont(this, static_cast<const QFont *>(app->GetFont()), 1);
    m_flags |= kWindowExists;
    Layout(0xFFFF);
    ShowText();
}

void LcNoticeDlg::Layout(unsigned changed)
{
    if (!m_edit)
        return;
    const QFontMetrics metrics(font());
    m_edit->setGeometry(Units(metrics, 7, 7, 272, 70));
    const bool progress = m_flags & kProgressShown;
    m_progress->setVisible(progress);
    m_label->setVisible(progress);
    m_details->setVisible(progress);
    // The progress part needs room: it moves the OK button from 80 to 88 units and raises the
    // dialog from 112 to 127.
    int row = 80, height = 112;
    if (progress) {
        m_details->setEnabled(!(m_flags & kButtonDisabled));
        m_progress->setGeometry(Units(metrics, 13, 91, 150, 11));
        m_label->setGeometry(Units(metrics, 7, 81, 217, 27));
        m_details->setGeometry(Units(metrics, 169, 90, 50, 14));
        row = 88, height = 127;
    }
    m_ok->setGeometry(Units(metrics, 229, row, 50, 14));
    m_ok->setEnabled(!(m_flags & kOkDisabled));
    resize(Units(metrics, 0, 0, 286, height).size());
    // This follows the resize because the move uses the new size to find the middle.
    if (m_flags & kCentreAlways) {
        const QRect area = parentWidget() ? parentWidget()->window()->geometry()
                           : screen()     ? screen()->availableGeometry()
                                          : QRect(0, 0, 640, 480);
        move(area.center() - rect().center());
    }
    if (changed & kTopmost)
        setWindowFlag(Qt::WindowStaysOnTopHint, (m_flags & kTopmost) != 0);
}

void LcNoticeDlg::ShowText()
{
    if (m_edit) {
        QString shown = m_text;
        shown.replace("\r\n", "\n");
        m_edit->setPlainText(shown);
    }
}

unsigned LcNoticeDlg::AddText(const char *text, const char *prefix)
{
    // Without a window the prefix is dropped, but the text itself is kept and appears once Build
    // runs, even though the call returns 2.
    if (m_flags & kWindowExists) {
        if (prefix) {
            if (!m_text.isEmpty())
                m_text += "\r\n";
            m_text += QString::fromUtf8(prefix);
        }
    }
    QString added = QString::fromUtf8(text ? text : "");
    // Going to "\n" first keeps an existing "\r\n" from turning into "\r\r\n".
    added.replace("\r\n", "\n");
    added.replace("\n", "\r\n");
    m_text += added;
    if (!(m_flags & kWindowExists))
        return 2;
    ShowText();
    return 0;
}

void LcNoticeDlg::SetFlags(unsigned flags)
{
    const unsigned before = m_flags;
    if (flags & kAddBits)
        m_flags |= flags & ~kAddBits;
    else if (flags & 0x80000000u)
        m_flags &= ~(flags & 0x7FFFFFFFu);
    else
        m_flags = (m_flags & 0xFFFF0000u) | (flags & 0xFFFFu);
    // With flags 0x10005, the argument 0x80000004 leaves 0x10001 and changed is 0x4, so the layout
    // is redone. Changes in the state bits alone do not cause one.
    const unsigned changed = (before ^ m_flags) & 0xFFFFu;
    if (changed && (m_flags & kWindowExists))
        Layout(changed);
}

int LcNoticeDlg::DoModal()
{
    if (!(m_flags & kWindowExists)) {
        // Set before the dialog runs, this bit makes accept and reject end exec and keeps
        // WindowGone from deleting the dialog.
        m_flags |= kOrdinaryModal;
        Build();
        return exec() == QDialog::Accepted ? 1 : 2;
    }
    // A modeless notice window turns modal over its owner.
    m_flags |= kOwnModal;
    // OK may have been disabled while the job ran; it is enabled again so that the user can
    // confirm the modal window.
    SetFlags(0x80000000u | kOkDisabled);
    Layout(0xFFFF);
    // The shown window is hidden and run again as a modal one.
    hide();
    const int result = exec() == QDialog::Accepted ? 1 : 2;
    // The result is already saved, as this schedules the deletion of the dialog. The caller must
    // not use it after control returns to the event loop.
    WindowGone();
    return result;
}

void LcNoticeDlg::accept()
{
    // Under exec the base class has to end the modal loop. A modeless window has no such loop and
    // is simply taken down.
    if (m_flags & (kOrdinaryModal | kOwnModal)) {
        QDialog::accept();
        return;
    }
    WindowGone();
}

void LcNoticeDlg::reject()
{
    if (m_flags & (kOrdinaryModal | kOwnModal)) {
        QDialog::reject();
        return;
    }
    WindowGone();
}

void LcNoticeDlg::WindowGone()
{
    hide();
    m_flags &= ~kWindowExists;
    // Not run as an ordinary modal dialog: the dialog goes with its window.
    if (!(m_flags & kOrdinaryModal))
        deleteLater();
}

unsigned LcNoticeDlg::Start(QWidget *parent, int style)
{
    if (style != 2)
        return kRefused;
    // The window flags are passed along because setParent without them would turn the dialog into
    // a child embedded in the parent.
    if (parent && parent != parentWidget())
        setParent(parent, windowFlags());
    Build();
    show();
    return 0;
}

unsigned LcNoticeDlg::End()
{
    // Text gathered without a window is shown too, as DoModal then builds one.
    if (!m_text.isEmpty())
        DoModal();
    else if (m_flags & kWindowExists)
        accept();
    return 0;
}

unsigned LcNoticeDlg::SetTitle(const char *text)
{
    m_caption = QString::fromUtf8(text ? text : "");
    if (m_flags & kWindowExists)
        setWindowTitle(m_caption);
    return 0;
}

unsigned LcNoticeDlg::SetSubText(const char *text)
{
    // The label exists only after Build, so earlier sub texts are refused and not stored.
    if (!m_label)
        return kRefused;
    m_label->setText(QString::fromUtf8(text ? text : ""));
    return 0;
}

unsigned LcNoticeDlg::SetPercent(double percent)
{
    // The first percentage reveals the progress part. Before Build only the flag is kept and the
    // value is lost. Fractions are cut, so 42.9 shows as 42.
    if (!(m_flags & kProgressShown))
        SetFlags(kAddBits | kProgressShown);
    if (m_progress)
        m_progress->setValue(static_cast<int>(percent));
    return 0;
}

unsigned LcNoticeDlg::DisableCancel(int disable)
{
    // The bit acts on m_details, whose state Layout updates only while the progress part is shown.
    SetFlags(disable ? (kAddBits | kButtonDisabled) : (0x80000000u | kButtonDisabled));
    return 0;
}

unsigned LcNoticeDlg::Centre()
{
    if (!(m_flags & kWindowExists))
        return kRefused;
    const QRect area = parentWidget() ? parentWidget()->window()->geometry()
                       : screen()     ? screen()->availableGeometry()
                                      : QRect(0, 0, 640, 480);
    move(area.center() - rect().center());
    return 0;
}
