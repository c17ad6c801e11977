#pragma once
// LcShdrStrEdit: a string argument (most often a file name) in a text box
// beside its label, with a browse button after it (LcShdrBrowseButt).
// Typed text is written on Enter or when the box loses the focus, and only
// when it differs from the stored string. The text is written whole; when
// the kit refuses it, the box shows the stored string again and the user
// is told. A browse asks the prompter for a file and changes the argument
// only on a confirmed choice.
#include "Api/LcKitAllocated.h"
#include "CWidgets/LcMsgMap.h"
#include "SubWidgets/LcEdit.h"
#include "lisystem.h"

#include <QPushButton>

class LcStatic;
class LcShdrStrEdit;
struct _LtEntity;

class LcShdrBrowseButt : public QPushButton, public LcMsgMap, public LcKitAllocated
{
public:
    static constexpr unsigned kBrowseMessage = 0xC00FA;

    LcShdrBrowseButt(LcShdrStrEdit *owner, void *font, QWidget *parent);
    QWidget *Window() override { return this; }
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

protected:
    bool event(QEvent *event) override;

private:
    LcShdrStrEdit *m_owner;
};

class LcShdrStrEdit : public LcEdit, public LcMsgMap
{
public:
    // The commit messages the box sends itself.
    static constexpr unsigned kCommitMessage = 0xC00C8, kCommitMessageAlso = 0x1C00C8;
    // The message shown when the kit refuses a text.
    static constexpr int kRefusedText = 8741;

    explicit LcShdrStrEdit(QWidget *parent = nullptr);
    ~LcShdrStrEdit() override;

    // 0, or 0x40000102 when the argument is no string (nothing is made).
    unsigned Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument, int rowHeight,
                        unsigned editorWord, int rowTop, void *font);
    void Refresh();
    void Layout(int enabled);
    // Writes the box's text when it differs from the stored string.
    void CommitText();
    // Asks for a file name and writes a confirmed choice.
    void Browse();

    LcStatic *GetLabel() const { return m_label; }
    LcShdrBrowseButt *GetBrowseButton() const { return m_browse; }
    QWidget *Window() override { return this; }
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;
    unsigned LFM_ParentNotify(unsigned kind) override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The stored string: true when the argument holds one (text set).
    bool ReadStored(QString &text) const;

    LcStatic *m_label = nullptr;
    LcShdrBrowseButt *m_browse = nullptr;
    unsigned m_valueType = 0;
    _LtEntity *m_entity = nullptr;
    unsigned short m_argument = 0;
    int m_rowTop = 0, m_rowHeight = 0;
    int m_autoLayout = 1;
    bool m_busy = false;
};
