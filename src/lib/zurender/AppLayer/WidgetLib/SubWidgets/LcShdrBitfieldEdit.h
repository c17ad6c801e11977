#pragma once
// LcShdrBitfieldEdit: a bit-field argument (a set of the argument's
// enumerated choices) as a label and a "..." button. The button opens
// LcShdrBitfieldEditDlg, a list of every choice with a check box, sorted
// by label; OK writes the checked choices in the list's order.
#include "SubWidgets/LcShdrButtonRow.h"
#include "lisystem.h"

#include <QDialog>
#include <vector>

class QListWidget;
struct _LtEntity;

class LcShdrBitfieldEditDlg : public QDialog
{
public:
    // DoModal's answers beside QDialog's: the write could not be made.
    static constexpr int kFailed = -1;
    // The list's control identifier.
    static constexpr int kListId = 1002;

    LcShdrBitfieldEditDlg(_LtEntity *entity, unsigned short argument, QWidget *parent);

    // Fills the dialog and runs it through the prompter: Accepted after a
    // write, Rejected when cancelled or when the argument has no choices
    // (then it never shows), kFailed when the list could not be written.
    int DoModal();
    QListWidget *List() const { return m_list; }
    // The choices' entry numbers in the list's order.
    const std::vector<uint16_t> &Shown() const { return m_shown; }
    // The entries the last OK wrote, in the order written.
    const std::vector<uint16_t> &Written() const { return m_written; }

    // OK: the checked choices are written in the list's order.
    void accept() override;

private:
    bool Fill();

    _LtEntity *m_entity;
    unsigned short m_argument;
    QListWidget *m_list = nullptr;
    std::vector<uint16_t> m_shown;
    std::vector<uint16_t> m_written;
};

class LcShdrBitfieldEdit : public LcShdrButtonRow
{
public:
    static constexpr unsigned kOpenMessage = 0xC00FB;

    explicit LcShdrBitfieldEdit(QWidget *parent = nullptr);

    // 0, or 0x40000102 when the argument is no bit field (nothing is made).
    unsigned Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument, int rowHeight,
                        unsigned editorWord, int rowTop, void *font);
    // Nothing: the dialog reads the argument afresh.
    void Refresh() {}

protected:
    bool Accepts(const LtData &value) const override { return value.type == 38; }
    int RunDialog() override;
};
