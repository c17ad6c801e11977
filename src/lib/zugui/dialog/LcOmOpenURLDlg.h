#pragma once
// LcOmOpenURLDlg: the small dialog that asks for a URL and remembers the
// URLs entered while the process runs, for host programs to open.
//
// An editable drop-down box across the top takes the URL; OK and Cancel sit
// at the bottom right. The box offers the URLs entered earlier in this run,
// newest first, leaving out an older URL when an entry already offered
// begins with it, letter case aside (so an equal one too). OK with a text
// that is not empty adds it to the run's history; Cancel changes nothing.
// The history is not saved. The dialog's controls come from the given
// resource module's template 13153 when the host registered one, else from
// the layout here; its title is the module's string 13153 (the process's
// resource module without one). GUI thread only.

#include <QDialog>
#include <QStringList>

#include "string/LcUWideStringBuffer.h"

class LcOmDesktopResourceModule;
class QComboBox;

class LcOmOpenURLDlg : public QDialog
{
public:
    static constexpr unsigned kTemplate = 13153;
    // The URL box and the buttons.
    static constexpr int kComboId = 13396;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;

    explicit LcOmOpenURLDlg(QWidget *parent = nullptr, const LcOmDesktopResourceModule *module = nullptr);
    ~LcOmOpenURLDlg() override;

    // save 1: the box's text becomes the URL and, when not empty, the
    // newest entry of the history. 0: the box offers the history.
    void DoDataExchange(int save);

    // The URL OK left; empty before OK.
    const LcUWideStringBuffer &GetURL() const { return m_url; }
    QComboBox *GetCombo() const { return m_combo; }

    // The entries the box offers for a history (oldest first).
    static QStringList ListItems(const QStringList &history);
    // The run's history, oldest first.
    static QStringList &History();

    void accept() override;
    void setVisible(bool visible) override;

private:
    LcUWideStringBuffer m_url;
    QComboBox *m_combo = nullptr;
    int m_initialised = 0;
};
