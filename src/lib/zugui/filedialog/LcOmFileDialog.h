#pragma once
// LcOmFileDialog: the open and save dialog of the desktop layer, a Qt file
// dialog of its own (not the desktop's), with a file name whose extension
// follows the chosen filter and a hook to confirm a name whose extension
// differs from the filter's.
//
// The filter is the filter text of LcOmFileDialogFilter ("name|pattern|...");
// patterns list several extensions with ";". Switching the filter to one of
// a single extension puts that extension on the typed name (view.bmp and
// view become view.jpg under *.jpg); accepting a name whose extension is
// not the filter's asks ConfirmFileExtension first (report.txt under *.avi
// asks with "txt"). Filters of "*" or of several extensions never change the
// name and never ask.

#include <QFileDialog>
#include <QString>

#include <utility>
#include <vector>

class QLineEdit;

class LcOmFileDialog : public QFileDialog
{
public:
    // Size of the file-name buffer: the longest file name (UTF-8 bytes,
    // terminator included) the dialog starts with.
    static constexpr int kFileNameBufferSize = 65535;
    // Flags the dialog honours.
    static constexpr unsigned long kOverwritePrompt = 0x2;
    static constexpr unsigned long kHideReadOnly = 0x4;
    static constexpr unsigned long kAllowMultiSelect = 0x200;

    LcOmFileDialog(int open, const QString &defaultExtension, const QString &fileName, unsigned long flags,
                   const QString &filter, QWidget *parent = nullptr);

    // 1 (OK) or 2 (cancel).
    int DoModal();

    // Empties both; 0 for index 0, an index past the list or an empty pattern.
    // Else the filter's name and its pattern after the first "." (the whole
    // pattern without one): *.avi gives avi, *.* gives *, *.jpg;*.jpeg gives
    // jpg;*.jpeg. The index counts from 1.
    int GetFilterNameAndExtension(unsigned long filterIndex, QString &name, QString &extension) const;
    // The 1-based index of the chosen filter (0 when none).
    unsigned long GetFilterIndex() const;

    // The name in the file-name box, and the chosen path after OK.
    QString GetTypedFileName() const;
    QString GetPathName() const;

    // Asked before a name whose extension differs from the filter's is taken;
    // 0 keeps the dialog open. Accepts (1) unless a derived dialog asks.
    virtual int ConfirmFileExtension(const QString &chosenExtension, const QString &filterName);

    // Nonzero keeps the dialog open (the name is refused).
    int OnFileNameOK();
    // After the user picked another filter.
    void OnTypeChange();

    void accept() override;

private:
    QLineEdit *FileNameBox() const;
    static QString ExtensionOf(const QString &fileName);

    unsigned long m_flags;
    // The name as it was when the user began to pick another filter, before
    // the Qt dialog put its own idea of the extension on it.
    QString m_nameBeforeTypeChange;
    bool m_typeChanging = false;
    std::vector<std::pair<QString, QString>> m_filters;
};
