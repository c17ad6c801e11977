// TkOpenURLDlg: the desktop programs' dialog that asks for an address to
// open, offering the addresses entered earlier in this run (newest first;
// an address is left out when an item already listed begins with it,
// letter case aside). OK with a non-empty address adds it to the run's
// history; Cancel changes nothing.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;

class TkOpenURLDlg : public QDialog
{
public:
    // The address box carries this id as its object name.
    static constexpr int kComboId = 13396;

    TkOpenURLDlg(const QString &title, QWidget *parent = nullptr);

    // The address OK left; empty before OK.
    QString m_url;

    // The list the combo box shows for a history (oldest first).
    static QStringList ListItems(const QStringList &history);
    // The run's history, oldest first.
    static QStringList &History();

    QComboBox *GetCombo() const { return m_combo; }
    void accept() override;

private:
    QComboBox *m_combo;
};
