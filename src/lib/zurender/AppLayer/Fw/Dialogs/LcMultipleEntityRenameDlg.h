#pragma once
// LcMultipleEntityRenameDlg: finds a text in the names of several entities
// and replaces it. Replace (50003) renames every entity whose name holds
// the text and keeps the dialog open; Close (50000) ends it. Enter does
// not close it.
//
// Names come from documents: a find text that is empty changes nothing,
// and a replacement that holds the find text is not searched again.
#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;
struct _LtEntityRef;

class LcMultipleEntityRenameDlg : public QDialog
{
public:
    LcMultipleEntityRenameDlg(_LtEntityRef *entities, QWidget *parent);

    QLineEdit *FindEdit() const { return m_find; }
    QLineEdit *ReplaceEdit() const { return m_replace; }
    QPushButton *ReplaceButton() const { return m_replaceButton; }
    QPushButton *CloseButton() const { return m_close; }
    // What the last replace renamed.
    int Changed() const { return m_changed; }

    // Replaces every occurrence of find in name, left to right, never
    // searching inside a replacement: whether name changed.
    static bool ReplaceAll(std::string &name, const std::string &find, const std::string &replacement);
    // Renames each entity of the chain whose name holds find; entities whose
    // names cannot be read or set are skipped. The number renamed.
    static int RenameEntities(_LtEntityRef *entities, const std::string &find,
                              const std::string &replacement);

    void accept() override {}

private:
    void OnReplace();

    _LtEntityRef *m_entities;
    QLineEdit *m_find = nullptr;
    QLineEdit *m_replace = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_close = nullptr;
    int m_changed = 0;
};
