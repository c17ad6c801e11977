// The image export dialog: file name, size and anti-aliasing per file type.
#include "filedialog/LcOmExportDlg.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "filedialog/LcOmFileDialog.h"
#include "filedialog/LcOmFileDialogFilter.h"
#include "registry/LcUSysRegistry.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "viewer/LcOaViewer.h"

namespace
{

// The message box's yes/no buttons, warning icon, no help, and its "yes"
// (LcUError::MessageBoxA's codes).
constexpr int kYesNoButtons = 5;
constexpr int kWarningIcon = 3;
constexpr int kNoHelp = -1;
constexpr int kYesAnswer = 10;

// The cast gives null when the control found has another class. The callers test the pointer, so a
// template can leave a control out and the rest of the dialog still works.
template <typename T>
T *ControlOf(const QWidget *dialog, int id)
{
    return qobject_cast<T *>(LcOmDesktopResourceModule::FindControl(dialog, id));
}

} // namespace

// The controls have to be in place before the connects, because those look them up by id at this
// point and skip the ones not found. The built-in template steps in when there is no module or
// when its BuildDialog reports failure. The file name is kept as given here; OnInitDialog puts the
// extension on it.
LcOmExportDlg::LcOmExportDlg(LcOpState *state, unsigned templateId, const QString &filter,
                             const QString &fileName, QWidget *parent,
                             const LcOmDesktopResourceModule *module)
    : QDialog(parent), m_state(state), m_module(module), m_filter(filter), m_fileName(fileName)
{
    if (!m_module || !m_module->BuildDialog(templateId, this))
        BuildTemplate(this);
    if (auto *button = ControlOf<QPushButton>(this, eBrowseButton))
        connect(button, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so
    // OnInitDialog can fill the combo without running this handler. That is why it calls
    // OnSizeSelect itself at its end.
    if (auto *combo = ControlOf<QComboBox>(this, eSizeCombo))
        connect(combo, &QComboBox::activated, this, [this] { OnSizeSelect(); });
    if (auto *combo = ControlOf<QComboBox>(this, eAntiAliasCombo))
        connect(combo, &QComboBox::activated, this, [this] { OnAASelect(); });
    // QLineEdit emits textEdited for typing and not for setText. The handlers can therefore
    // rewrite the fields through SetEditValue without calling each other in a loop.
    if (auto *edit = ControlOf<QLineEdit>(this, eWidthEdit))
        connect(edit, &QLineEdit::textEdited, this, [this] { OnChangeWidth(); });
    if (auto *edit = ControlOf<QLineEdit>(this, eHeightEdit))
        connect(edit, &QLineEdit::textEdited, this, [this] { OnChangeHeight(); });
    if (auto *button = ControlOf<QPushButton>(this, eIDOK))
        connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto *button = ControlOf<QPushButton>(this, eIDCANCEL))
        connect(button, &QPushButton::clicked, this, &QDialog::reject);
}

// The ids given here are the ones the constructor and the handlers search for, so a control added
// without its id would be shown but stay without effect.
void LcOmExportDlg::BuildTemplate(QWidget *dialog)
{
    auto *grid = new QGridLayout(dialog);
    auto add = [&](QWidget *control, int id, int row, int column, int span = 1) {
        LcOmDesktopResourceModule::SetControlId(control, id);
        grid->addWidget(control, row, column, 1, span);
    };
    grid->addWidget(new QLabel(QStringLiteral("File:"), dialog), 0, 0);
    add(new QLineEdit(dialog), eFileNameEdit, 0, 1, 2);
    add(new QPushButton(QStringLiteral("..."), dialog), eBrowseButton, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Size:"), dialog), 1, 0);
    add(new QComboBox(dialog), eSizeCombo, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Width:"), dialog), 2, 0);
    add(new QLineEdit(dialog), eWidthEdit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height:"), dialog), 2, 2);
    add(new QLineEdit(dialog), eHeightEdit, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Anti-aliasing:"), dialog), 3, 0);
    add(new QComboBox(dialog), eAntiAliasCombo, 3, 1, 3);
    auto *ok = new QPushButton(QStringLiteral("OK"), dialog);
    // Return pressed in one of the edit fields then acts as OK.
    ok->setDefault(true);
    add(ok, eIDOK, 4, 2);
    add(new QPushButton(QStringLiteral("Cancel"), dialog), eIDCANCEL, 4, 3);
}

// For "JPEG (*.jpeg)|*.jpeg|" the split gives the name, "*.jpeg" and an empty tail, and the result
// is "jpeg". The result also names the profile section, so a changed rule here would lose the
// settings stored under the old name.
QString LcOmExportDlg::ExtensionOfFilter(const QString &filter)
{
    // The pattern is the pair's second field; a bare pattern is taken whole.
    const QStringList parts = filter.split(u'|');
    // Splitting an empty text gives one empty part, which has no dot and so ends in an empty
    // extension.
    QString pattern = parts.size() > 1 ? parts[1] : parts.value(0);
    qsizetype dot = pattern.indexOf(u'.');
    if (dot < 0)
        return QString();
    QString extension = pattern.mid(dot + 1);
    // A pattern of several extensions counts by its first: "*.jpg;*.jpeg" leaves "jpg;*.jpeg"
    // after the dot and is cut to "jpg".
    qsizetype end = extension.indexOf(u';');
    if (end >= 0)
        extension.truncate(end);
    return extension;
}

// Both separators count, whichever comes last. Without one, cut is -1, so the folder is empty and
// the name is the whole path. "/view" has cut 0 and gives "/" and "view". Either output may be
// null, as OnOK passes for the name.
void LcOmExportDlg::SplitPath(const QString &path, QString *folder, QString *name)
{
    qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // A name right below the root keeps the root as its folder.
    if (folder)
        *folder = cut > 0 ? path.left(cut) : cut == 0 ? path.left(1) : QString();
    if (name)
        *name = path.mid(cut + 1);
}

// Puts together what SplitPath took apart. A folder that already ends in a separator gets no
// second one, so "/" and "view" give "/view"; otherwise "/" is used, even after a folder written
// with backslashes.
QString LcOmExportDlg::JoinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder + name : folder + u'/' + name;
}

// The dot is searched in the name alone, so one in a folder is left as it is: "my.folder/view"
// with "jpeg" has cut 9, finds no dot in "view" and becomes "my.folder/view.jpeg". "a.b.png" loses
// just its last part and becomes "a.b.jpeg".
QString LcOmExportDlg::ApplyExtension(const QString &fileName, const QString &extension)
{
    if (extension.isEmpty())
        return fileName;
    const qsizetype cut = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    QString name = fileName.mid(cut + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return fileName.left(cut + 1) + name + u'.' + extension;
}

// OnInitDialog reads and OnOK writes under this name, for example "jpeg Settings". Both must build
// it here, or a stored choice would not be found again.
QString LcOmExportDlg::SectionName(const QString &extension)
{
    return extension + QStringLiteral(" Settings");
}

int LcOmExportDlg::LimitWidth(int width)
{
    return width > kMaxSize ? kMaxSize : width;
}

// aspect is width divided by height, and 0 switches the width test off because the product is then
// 0. With aspect 2 a height of 1500 would need a width of 3000, so the height becomes 2000 / 2 =
// 1000. With aspect 0.5 the height reaches the limit first and is cut to 2000.
int LcOmExportDlg::LimitHeight(int height, double aspect)
{
    if (height > kMaxSize || height * aspect > kMaxSize)
        return aspect > 1 ? int(std::ceil(kMaxSize / aspect)) : kMaxSize;
    return height;
}

// The fraction is dropped: height 333 at aspect 1.5 is 499.5 and gives 499.
int LcOmExportDlg::WidthForHeight(int height, double aspect)
{
    return int(height * aspect);
}

QString LcOmExportDlg::Text(unsigned id) const
{
    return LcOmDesktopResourceModule::FindText(m_module, id, QString::number(id));
}

// An empty field, text that is not a number, a number too large for int and a missing control all
// read as 0.
int LcOmExportDlg::EditValue(int id) const
{
    auto *edit = ControlOf<QLineEdit>(this, id);
    return edit ? edit->text().trimmed().toInt() : 0;
}

void LcOmExportDlg::SetEditValue(int id, int value)
{
    if (auto *edit = ControlOf<QLineEdit>(this, id))
        edit->setText(QString::number(value));
}

// Both sizes are 0 when there is no state or no viewer. OnSizeSelect relies on that to tell that
// no view can give an aspect.
void LcOmExportDlg::ViewSize(int *width, int *height) const
{
    *width = 0;
    *height = 0;
    const LcOaViewer *viewer = m_state ? m_state->GetViewer() : nullptr;
    if (viewer)
        viewer->GetWindowSize(width, height);
}

// The set-up runs once. A host that called OnInitDialog itself, or a second DoModal on the same
// object, keeps the values already in the fields.
int LcOmExportDlg::DoModal()
{
    if (!m_initialised)
        OnInitDialog();
    return exec() == QDialog::Accepted ? 1 : 2;
}

// The values are settled in layers: the view's size and the given name first, then what the
// profile holds, then the range checks. The controls are filled after that, so they show checked
// values.
void LcOmExportDlg::OnInitDialog()
{
    m_initialised = true;
    const QString extension = ExtensionOfFilter(m_filter);
    // The extension goes on before the path is split, so the name joined to the stored folder
    // already carries it.
    m_fileName = ApplyExtension(m_fileName, extension);
    ViewSize(&m_width, &m_height);

    const std::string section = SectionName(extension).toStdString();
    const char *s = section.c_str();
    const LcUSysRegistry::Mode mode = LcUSysRegistry::eUser;
    QString folder;
    QString name;
    SplitPath(m_fileName, &folder, &name);
    LcUStringBuffer path;
    LcUSysRegistry::GetString(s, "path", folder.toUtf8().constData(), &path, mode);
    // A stored folder replaces the folder of the given name, while the name itself is kept.
    m_fileName = JoinPath(path.IsNull() ? folder : QString::fromUtf8(path.GetString()), name);
    m_width = LcUSysRegistry::GetInt32(s, "width", m_width, mode);
    m_height = LcUSysRegistry::GetInt32(s, "height", m_height, mode);
    m_sizeSelection = LcUSysRegistry::GetInt32(s, "size selection", 0, mode);
    m_antiAlias = LcUSysRegistry::GetInt32(s, "anti-alias", 0, mode);
    // Values the profile may hold from elsewhere are brought into range.
    if (m_sizeSelection < 0 || m_sizeSelection > 2)
        m_sizeSelection = 0;
    // GetAANum shifts 1 by this level, so the top level 6 stands for 64. The bound also keeps the
    // index within the seven entries of the combo.
    if (m_antiAlias < 0 || m_antiAlias > kMaxAntiAlias)
        m_antiAlias = 0;
    m_width = std::clamp(m_width, 0, kMaxSize);
    m_height = std::clamp(m_height, 0, kMaxSize);

    if (auto *combo = ControlOf<QComboBox>(this, eSizeCombo)) {
        combo->clear();
        for (unsigned id : kSizeStrings)
            combo->addItem(Text(id));
        combo->setCurrentIndex(m_sizeSelection);
    }
    if (auto *combo = ControlOf<QComboBox>(this, eAntiAliasCombo)) {
        combo->clear();
        for (unsigned id : kAntiAliasStrings)
            combo->addItem(Text(id));
        combo->setCurrentIndex(m_antiAlias);
    }
    if (auto *edit = ControlOf<QLineEdit>(this, eFileNameEdit))
        edit->setText(m_fileName);
    SetEditValue(eWidthEdit, m_width);
    SetEditValue(eHeightEdit, m_height);
    // This comes last because it reads the combo's index and the height field, then sets the width
    // and which fields can be edited.
    OnSizeSelect();
}

// Selection 0 leaves both fields free, 1 derives the width from the height and locks the width,
// and 2 shows the view's size and locks both. m_aspect is above 0 in the second case alone, and
// OnChangeHeight takes that as its sign to update the width.
void LcOmExportDlg::OnSizeSelect()
{
    auto *combo = ControlOf<QComboBox>(this, eSizeCombo);
    auto *widthEdit = ControlOf<QLineEdit>(this, eWidthEdit);
    auto *heightEdit = ControlOf<QLineEdit>(this, eHeightEdit);
    if (combo)
        m_sizeSelection = std::max(0, combo->currentIndex());
    int vw = 0;
    int vh = 0;
    ViewSize(&vw, &vh);
    bool widthOn = true;
    bool heightOn = true;
    // Without a view, selection 1 ends in the last branch: the fields stay free, and no division
    // by a zero height takes place.
    if (m_sizeSelection == 1 && vw > 0 && vh > 0) {
        // A 1600 by 800 view has aspect 2. A height of 1200 would need 2400 pixels of width, so
        // the height is set to 1000 and the width to 2000.
        m_aspect = double(vw) / double(vh);
        int h = EditValue(eHeightEdit);
        if (h * m_aspect > kMaxSize) {
            h = int(std::ceil(kMaxSize / m_aspect));
            SetEditValue(eHeightEdit, h);
        }
        SetEditValue(eWidthEdit, WidthForHeight(h, m_aspect));
        widthOn = false;
    } else if (m_sizeSelection == 2) {
        m_aspect = 0;
        SetEditValue(eWidthEdit, vw);
        SetEditValue(eHeightEdit, vh);
        widthOn = heightOn = false;
    } else {
        m_aspect = 0;
    }
    if (widthEdit)
        widthEdit->setEnabled(widthOn);
    if (heightEdit)
        heightEdit->setEnabled(heightOn);
}

void LcOmExportDlg::OnAASelect()
{
    if (auto *combo = ControlOf<QComboBox>(this, eAntiAliasCombo))
        m_antiAlias = std::clamp(combo->currentIndex(), 0, kMaxAntiAlias);
}

// The field is rewritten just when the limit changes the number, because setText moves the cursor
// to the end and would disturb normal typing.
void LcOmExportDlg::OnChangeWidth()
{
    int width = EditValue(eWidthEdit);
    if (width != LimitWidth(width))
        SetEditValue(eWidthEdit, LimitWidth(width));
}

// The width is worked out from the limited height, not the typed one. At aspect 2, typing 1200
// puts 1000 in this field and 2000 in the width.
void LcOmExportDlg::OnChangeHeight()
{
    int height = EditValue(eHeightEdit);
    int limited = LimitHeight(height, m_aspect);
    if (limited != height)
        SetEditValue(eHeightEdit, limited);
    if (m_aspect > 0)
        SetEditValue(eWidthEdit, WidthForHeight(limited, m_aspect));
}

void LcOmExportDlg::OnBrowse()
{
    LcOmFileDialogFilter filter(m_module);
    filter.SetFilter(m_filter);
    QString text;
    // The 1 asks for the "all files" pair, which is added if the module has a name for it.
    filter.GetFilter(&text, 1);
    auto *edit = ControlOf<QLineEdit>(this, eFileNameEdit);
    QString typed = edit ? edit->text() : m_fileName;
    // A name the file system cannot hold starts the dialog with its
    // characters replaced.
    QString folder;
    QString name;
    SplitPath(typed, &folder, &name);
    LcUWideStringBuffer valid;
    // The name alone is checked, so the separators and the drive or root in the folder part are
    // not touched.
    if (LcUSysFile::MakeValidFilenameW(reinterpret_cast<const unsigned short *>(name.utf16()), &valid) &&
        valid.GetString())
        typed = JoinPath(folder, QString::fromUtf16(reinterpret_cast<const char16_t *>(valid.GetString())));
    // The first argument 0 makes it a save dialog. kOverwritePrompt is not passed, so the file
    // dialog takes an existing name without a question and OnOK asks it instead.
    LcOmFileDialog dialog(0, ExtensionOfFilter(m_filter), typed, LcOmFileDialog::kHideReadOnly, text, this);
    if (dialog.DoModal() == 1 && edit)
        edit->setText(dialog.GetPathName());
}

// The getters' size and name are brought up to date here from the fields, since typing does not
// change the members. Any answer but "yes" to the question leaves the dialog open with nothing
// stored.
void LcOmExportDlg::OnOK()
{
    m_width = EditValue(eWidthEdit);
    m_height = EditValue(eHeightEdit);
    if (auto *edit = ControlOf<QLineEdit>(this, eFileNameEdit))
        m_fileName = edit->text();
    if (QFileInfo::exists(m_fileName)) {
        const QString question = m_fileName + u' ' + Text(kExistsString);
        if (LcUError::MessageBoxA(reinterpret_cast<const unsigned short *>(question.utf16()), kYesNoButtons,
                                  kWarningIcon, kNoHelp) != kYesAnswer)
            return;
    }
    // The section follows the filter's extension, not the one typed in the name, so it is the same
    // section that OnInitDialog reads.
    const std::string section = SectionName(ExtensionOfFilter(m_filter)).toStdString();
    const char *s = section.c_str();
    QString folder;
    SplitPath(m_fileName, &folder, nullptr);
    // One batch: the next dialog finds the whole of this choice or the whole of the last.
    LcUSysRegistry::WriteBatch batch;
    batch.SetString(s, "path", folder.toUtf8().constData());
    batch.SetInt32(s, "width", m_width);
    batch.SetInt32(s, "height", m_height);
    batch.SetInt32(s, "size selection", m_sizeSelection);
    batch.SetInt32(s, "anti-alias", m_antiAlias);
    batch.Commit(LcUSysRegistry::eUser);
    // The dialog closes after the commit, so a caller that sees OK can also count on the batch
    // having been handed to the profile.
    accept();
}
