// ZurenderImageExportDialog: the rendered image export's dialog, placed as
// "Vistrel Image Export": the output file with a browse button, the width
// and height, the size mode and the format, over the rules of a
// ZurenderImageExportChoice. Its controls carry the template's numbers as
// object names ("15176" the file name ... "15182" the format list).
#pragma once

#include "dialog/LcOmResizableDialog.h"
#include "export/ZurenderImageExportChoice.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class ZurenderImageExportDialog : public LcOmResizableDialog
{
public:
    enum Control
    {
        eFILE_NAME = 15176,
        eBROWSE = 15177,
        eWIDTH = 15178,
        eHEIGHT = 15179,
        eSIZE_MODE = 15180,
        eFRAME = 15181,
        eFORMAT = 15182
    };

    // view: the viewer's window size; the dialog starts with the file name,
    // the size and the format.
    ZurenderImageExportDialog(int viewWidth, int viewHeight, const std::string &fileName, int width,
                              int height, int format, QWidget *parent = nullptr);

    ZurenderImageExportChoice &Choice() { return m_choice; }
    // Takes the typed file name, width and height into the choice; the
    // dialog's OK.
    void TakeTyped();

private:
    void Show();
    void OnBrowse();

    ZurenderImageExportChoice m_choice;
    QLineEdit *m_file = nullptr;
    QLineEdit *m_width = nullptr;
    QLineEdit *m_height = nullptr;
    QComboBox *m_size = nullptr;
    QComboBox *m_format = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_ok = nullptr;
};
