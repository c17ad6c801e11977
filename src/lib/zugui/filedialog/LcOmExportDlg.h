#pragma once
// LcOmExportDlg: the modal dialog that asks for an image file name, its size
// and its anti-aliasing level, and keeps them per file type in the
// application profile (section "<extension> Settings": "path", "width",
// "height", "size selection", "anti-alias").
//
// The filter text holds one format's pair, "JPEG (*.jpeg)|*.jpeg|"; its
// extension is the pattern's text after the first ".", whatever its length.
// The file name gets that extension after the name's last "." (or appended
// when the name has none), and the folder is what comes before the last "/"
// or "\", so "view", "a.jpeg" and "my.folder/view" all keep their names.
//
// Sizes stay at most kMaxSize pixels a side; with the view's aspect kept
// (size selection 1) the height gives the width.

#include <QDialog>
#include <QString>

class LcOmDesktopResourceModule;
class LcOpState;
class QComboBox;
class QLineEdit;

class LcOmExportDlg : public QDialog
{
public:
    // Control ids of the dialog's template.
    enum Control
    {
        eIDOK = 1,
        eIDCANCEL = 2,
        eFileNameEdit = 1003,
        eBrowseButton = 13125,
        eHeightEdit = 13136,
        eWidthEdit = 13137,
        eSizeCombo = 13142,
        eAntiAliasCombo = 13145
    };
    // Largest width or height of an exported image, in pixels.
    static constexpr int kMaxSize = 2000;
    static constexpr int kMaxAntiAlias = 6;
    // Texts of the host's module: the question after an existing file's name,
    // the size selections and the anti-alias levels.
    static constexpr unsigned kExistsString = 13108;
    static constexpr unsigned kSizeStrings[3] = {13341, 13342, 13343};
    static constexpr unsigned kAntiAliasStrings[7] = {13283, 13277, 13278, 13279, 13280, 13281, 13282};

    // The dialog's controls come from the module's template of that id, else
    // from BuildTemplate. module may be null (no texts, the built-in template).
    LcOmExportDlg(LcOpState *state, unsigned templateId, const QString &filter, const QString &fileName,
                  QWidget *parent = nullptr, const LcOmDesktopResourceModule *module = nullptr);

    // The controls of the export dialog, each with its id; hosts register it
    // as their template.
    static void BuildTemplate(QWidget *dialog);

    void SetState(LcOpState *state) { m_state = state; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    QString GetFilename() const { return m_fileName; }
    int GetAANum() const { return 1 << m_antiAlias; }

    // 1 (OK) or 2 (cancel); initialises the dialog first.
    int DoModal();

    void OnInitDialog();
    void OnSizeSelect();
    void OnAASelect();
    void OnChangeWidth();
    void OnChangeHeight();
    void OnBrowse();
    void OnOK();

    // The rules of file names, folders and sections, for the dialog and its tests.
    static QString ExtensionOfFilter(const QString &filter);
    static QString ApplyExtension(const QString &fileName, const QString &extension);
    static void SplitPath(const QString &path, QString *folder, QString *name);
    static QString JoinPath(const QString &folder, const QString &name);
    static QString SectionName(const QString &extension);
    // A typed height within the limits for aspect (0: free); the width that
    // goes with it when aspect is positive.
    static int LimitHeight(int height, double aspect);
    static int LimitWidth(int width);
    static int WidthForHeight(int height, double aspect);

private:
    QString Text(unsigned id) const;
    int EditValue(int id) const;
    void SetEditValue(int id, int value);
    void ViewSize(int *width, int *height) const;

    LcOpState *m_state;
    const LcOmDesktopResourceModule *m_module;
    QString m_filter;
    QString m_fileName;
    double m_aspect = 0;
    int m_sizeSelection = 0;
    int m_antiAlias = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_initialised = false;
    bool m_updating = false;
};
