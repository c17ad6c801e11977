#pragma once
// LcOmFindTagDlg: asks for the number of a redline tag. The edit's text is
// read as an unsigned 64-bit decimal number; text that is not one (empty,
// signed, with other characters, or too large for 64 bits) reads as 0, the
// number no tag is found by unless a tag carries it.

#include <QDialog>
#include <cstdint>

class QLineEdit;

class LcOmFindTagDlg : public QDialog
{
public:
    static constexpr unsigned kTemplate = 13158;
    static constexpr unsigned kEditId = 13229;

    explicit LcOmFindTagDlg(QWidget *parent = nullptr);

    // Only when saving: the edit's text into the id.
    void DoDataExchange(int save);
    std::uint64_t GetId() const { return m_id; }
    QLineEdit *GetEdit() const { return m_edit; }

    // The number the text spells in decimal digits alone, else 0.
    static std::uint64_t ScanId(const QString &text);

    void accept() override;

private:
    QLineEdit *m_edit;
    std::uint64_t m_id = 0;
};
