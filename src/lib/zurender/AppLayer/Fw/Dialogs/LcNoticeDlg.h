#pragma once
// LcNoticeDlg: a dialog that collects the kit's notices (warnings and
// errors) as lines of text and shows them together, with an optional
// progress part. It serves as a progress interface of its own kind (567):
// started, it is a modeless window that gathers text; ended, it shows what
// it gathered modally, or closes at once when nothing came. A dialog that
// was not run as an ordinary modal dialog deletes itself once its window
// is gone.
#include "Utils/LcProgressInterface.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class LcNoticeDlg : public QDialog, public LcProgressInterface
{
public:
    // Flag bits.
    static constexpr unsigned kProgressShown = 0x1, kOkDisabled = 0x4, kButtonDisabled = 0x8;
    static constexpr unsigned kCentreAlways = 0x100, kTopmost = 0x200;
    static constexpr unsigned kWindowExists = 0x10000, kOrdinaryModal = 0x20000, kOwnModal = 0x40000;
    static constexpr unsigned kAddBits = 0x40000000;
    static constexpr unsigned kRefused = 0x20000012;

    explicit LcNoticeDlg(QWidget *parent = nullptr);
    ~LcNoticeDlg() override;

    int DoModal();
    // Appends text ("\n" becomes "\r\n"), after the prefix on a line of its
    // own while the window exists; 2 when there is no window to show it.
    unsigned AddText(const char *text, const char *prefix = nullptr);
    // An argument with 0x40000000 adds its bits, a negative one removes
    // them, any other replaces the low 16 bits.
    void SetFlags(unsigned flags);
    unsigned GetFlags() const { return m_flags; }
    const QString &CollectedText() const { return m_text; }

    int GetKind() override { return 567; }
    unsigned Start(QWidget *parent, int style) override;
    unsigned End() override;
    unsigned SetTitle(const char *text) override;
    unsigned SetSubText(const char *text) override;
    unsigned SetPercent(double percent) override;
    unsigned DisableCancel(int disable) override;
    unsigned Centre() override;

protected:
    void accept() override;
    void reject() override;

private:
    void Build();
    void Layout(unsigned changed);
    void ShowText();
    void WindowGone();

    QString m_caption;
    QString m_text;
    unsigned m_flags = 0;
    QPlainTextEdit *m_edit = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_label = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_details = nullptr;
};
