// The memory and loading options page.

#include "options/LcOmPerformanceOpts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdint>
#include <string>

#include "file/LcUSysFile.h"
#include "options/LcOmDataExchange.h"
#include "paging/LcUPage.h"
#include "registry/LcUSysRegistry.h"
#include "scene/LcOpScene.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmUtils.h"

namespace
{

LcOmPropertyPage *Make()
{
    return new LcOmPerformanceOpts;
}

// The memory limit is read and written with kStoreMode. The merge switches are read with
// kMergeMode but written with kStoreMode.
constexpr int kStoreMode = 9;
constexpr int kMergeMode = 11;
// The bytes of one MB.
constexpr int kMBShift = 20;

// Each row ties a name in the settings store to its member. The names are the stored keys, so
// renaming one loses what users have saved. The order must match the id lists in CreateControls
// and DoDataExchange.
const struct
{
    const char *m_name;
    int LcOmPerformanceOpts::*m_value;
} kMerges[] = {{"On Load", &LcOmPerformanceOpts::m_merge_load},
               {"On Append", &LcOmPerformanceOpts::m_merge_append},
               {"On Load TKF", &LcOmPerformanceOpts::m_merge_file_set},
               {"On Save TKD", &LcOmPerformanceOpts::m_merge_save}};

QString FromWide(const unsigned short *text)
{
    // Null gives an empty string. Other text must end in a zero unit, since no length is passed.
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

unsigned ShownMB(uint64_t bytes)
{
    // Part megabytes are dropped and the result is capped: 1572864 bytes show as 1, and 16 GB,
    // which is 16384 MB, shows as 4096.
    return unsigned(std::min<uint64_t>(bytes >> kMBShift, LcOmPerformanceOpts::kMaxMemoryMB));
}

} // namespace

const LcOmPageClass LcOmPerformanceOpts::kClass("LcOmPerformanceOpts", &LcOmPropertyPage::kClass, Make);

LcOmPerformanceOpts::LcOmPerformanceOpts() : LcOmPropertyPage(eTEMPLATE)
{
    setWindowTitle(QStringLiteral("Performance"));
    // Runs before the default folder is known, so m_temp_folder starts empty; OnInitDialog looks
    // the folder up later.
    SetDefaults();
}

unsigned LcOmPerformanceOpts::AutomaticLimitMB()
{
    // The automatic figure is found by really switching the process to automatic (a limit of 0)
    // and reading the limit back. The mode and the old limit must both be read first, as the
    // switch replaces them. The limit of the whole process changes for that moment.
    const int wasAutomatic = LcUPage::IsProcessMemoryLimitAutomatic();
    const uint64_t previous = LcUPage::GetProcessMemoryLimit64();
    LcUPage::SetProcessMemoryLimit64(0);
    const uint64_t automatic = LcUPage::GetProcessMemoryLimit64();
    // Put back as it was: a set limit, or automatic mode (which follows
    // the machine) rather than its present figure frozen as a set one.
    LcUPage::SetProcessMemoryLimit64(wasAutomatic ? 0 : previous);
    return ShownMB(automatic);
}

unsigned LcOmPerformanceOpts::LimitOfMB(unsigned mb)
{
    // Widened before the shift, which would otherwise overflow 32 bits. 4095 MB gives 4293918720
    // and fits; 4096 MB gives 4294967296, one too many, and is held at 4294967295.
    const uint64_t bytes = uint64_t(mb) << kMBShift;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : unsigned(bytes);
}

QString LcOmPerformanceOpts::DefaultTempFolder()
{
    // The default is found by lifting the override, asking for a temporary file name and cutting
    // the name off its path. The override's text is copied first so that it can be put back
    // afterwards.
    const QString override = FromWide(LcUSysFile::GetOverrideTempDir());
    const std::u16string kept = override.toStdU16String();
    // The last argument is 0 here and when the override is put back, because the folder is not
    // really changing; GetValues passes 1.
    LcUSysFile::SetOverrideTempDir(nullptr, 0);
    LcUWideStringBuffer name;
    QString folder;
    if (LcUSysFile::MakeTempFileNameW(nullptr, reinterpret_cast<const unsigned short *>(u"prefix"),
                                      reinterpret_cast<const unsigned short *>(u"ext"), &name)) {
        LcUWideStringBuffer path;
        LcUSysFile::PopPathW(name.GetString(), &path);
        folder = FromWide(path.GetString());
    }
    // Reached even when no name could be made, so the override returns in that case too and the
    // answer is an empty string.
    LcUSysFile::SetOverrideTempDir(
        kept.empty() ? nullptr : reinterpret_cast<const unsigned short *>(kept.c_str()), 0);
    return folder;
}

void LcOmPerformanceOpts::SetDefaults()
{
    m_automatic = 1;
    m_memory_mb = AutomaticLimitMB();
    for (const auto &merge : kMerges)
        this->*merge.m_value = 1;
    m_use_default_folder = 0;
    m_temp_folder = m_default_folder;
    m_collapse = 1;
}

void LcOmPerformanceOpts::SetValues()
{
    // A missing entry reads as 0, which means automatic. The cast to unsigned recovers limits of
    // 2048 MB and more, which are negative in the signed store.
    const unsigned stored = unsigned(LcUSysRegistry::GetInt32(kMemorySection, "Memory Limit", 0, kStoreMode));
    m_automatic = stored == 0;
    // In automatic mode the figure comes from the running process, otherwise from the stored
    // bytes: 536870912 shows as 512.
    m_memory_mb = ShownMB(m_automatic ? LcUPage::GetProcessMemoryLimit64() : uint64_t(stored));
    for (const auto &merge : kMerges)
        this->*merge.m_value = LcUSysRegistry::GetBoolean(kMergeSection, merge.m_name, 1, kMergeMode);
    m_temp_folder = FromWide(LcUSysFile::GetOverrideTempDir());
    // The default folder counts as chosen exactly when no override is set.
    m_use_default_folder = m_temp_folder.isEmpty();
    m_collapse = LcOpScene::IsCollapseCompositeObjects();
    UpdateData(0);
}

void LcOmPerformanceOpts::GetValues()
{
    // 0 tells both the process and the store that the limit is automatic, whatever number the page
    // shows.
    const unsigned limit = m_automatic ? 0 : LimitOfMB(m_memory_mb);
    LcUPage::SetProcessMemoryLimit(limit);
    // The store holds a signed number, so 3072 MB, or 3221225472 bytes, is written as -1073741824;
    // SetValues casts it back.
    LcUSysRegistry::SetInt32(kMemorySection, "Memory Limit", int(limit), kStoreMode);
    for (const auto &merge : kMerges)
        LcUSysRegistry::SetBoolean(kMergeSection, merge.m_name, this->*merge.m_value, kStoreMode);
    // A folder that does not exist is not kept: the default serves instead.
    std::u16string folder;
    // The folder stays empty, meaning no override, when the default is ticked, the edit is empty
    // or the path does not exist.
    if (!m_use_default_folder) {
        const std::u16string typed = m_temp_folder.toStdU16String();
        if (!typed.empty() && LcUSysFile::ExistsW(reinterpret_cast<const unsigned short *>(typed.c_str())))
            folder = typed;
    }
    // Changing the folder clears this process's auto-delete folder, whose
    // files may be in use; a folder that stays the same is left alone.
    if (QString::fromStdU16String(folder) != FromWide(LcUSysFile::GetOverrideTempDir()))
        LcUSysFile::SetOverrideTempDir(
            folder.empty() ? nullptr : reinterpret_cast<const unsigned short *>(folder.c_str()), 1);
    LcOpScene::SetCollapseCompositeObjects(m_collapse);
}

void LcOmPerformanceOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(
        LcOmWithId(new QCheckBox(QStringLiteral("&Automatic memory limit"), this), eIDC_AUTOMATIC), 0, 0, 1,
        3);
    layout->addWidget(new QLabel(QStringLiteral("Memory &limit (MB):"), this), 1, 0);
    layout->addWidget(LcOmWithId(new QLineEdit(this), eIDC_MEMORY), 1, 1, 1, 2);
    const char *mergeTexts[] = {"Merge duplicate geometry on l&oad", "Merge duplicate geometry on a&ppend",
                                "Merge duplicate geometry on loading a file &set",
                                "Merge duplicate geometry on sa&ving a document"};
    // Same order as the texts above. The four boxes fill rows 2 to 5, which is why the next
    // control starts at row 6.
    const int mergeIds[] = {eIDC_MERGE_LOAD, eIDC_MERGE_APPEND, eIDC_MERGE_FILE_SET, eIDC_MERGE_SAVE};
    for (int i = 0; i < 4; ++i)
        layout->addWidget(LcOmWithId(new QCheckBox(QString::fromUtf8(mergeTexts[i]), this), mergeIds[i]),
                          2 + i, 0, 1, 3);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("Use the &default temporary folder"), this),
                                 eIDC_DEFAULT_FOLDER),
                      6, 0, 1, 3);
    layout->addWidget(LcOmWithId(new QLineEdit(this), eIDC_TEMP_FOLDER), 7, 0, 1, 2);
    auto *browse = LcOmWithId(new QPushButton(QStringLiteral("&Browse..."), this), eIDC_BROWSE);
    layout->addWidget(browse, 7, 2);
    layout->addWidget(
        LcOmWithId(new QCheckBox(QStringLiteral("&Collapse composite objects"), this), eIDC_COLLAPSE), 8, 0,
        1, 3);
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("De&faults"), this), eIDC_DEFAULTS);
    layout->addWidget(defaults, 9, 2);
    layout->setRowStretch(10, 1);
    // The clicked signal comes from the user and not from setChecked, so the UpdateData(0) inside
    // a handler does not set the handler off again.
    connect(qobject_cast<QCheckBox *>(GetDlgItem(eIDC_AUTOMATIC)), &QCheckBox::clicked, this,
            [this] { OnAutomatic(); });
    connect(qobject_cast<QCheckBox *>(GetDlgItem(eIDC_DEFAULT_FOLDER)), &QCheckBox::clicked, this,
            [this] { OnDefaultFolder(); });
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
}

int LcOmPerformanceOpts::OnInitDialog()
{
    m_default_folder = DefaultTempFolder();
    // Settled before the base class initialises the page, because DoDataExchange is the only place
    // that writes m_temp_folder to its edit.
    if (m_use_default_folder)
        m_temp_folder = m_default_folder;
    LcOmPropertyPage::OnInitDialog();
    UpdateEnabling();
    return 1;
}

void LcOmPerformanceOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    // Exchanged first, since the new state of this box decides whether the limit below is checked
    // against its range.
    exchange->Check(eIDC_AUTOMATIC, &m_automatic);
    int mb = int(m_memory_mb);
    exchange->Text(eIDC_MEMORY, &mb);
    // Only a limit the user sets is checked: the automatic one is shown
    // as it is (held at the top of the range).
    if (!m_automatic)
        exchange->MinMax(eIDC_MEMORY, mb, int(kMinMemoryMB), int(kMaxMemoryMB));
    // The number passes through a signed local, and the member takes it only after a successful
    // read, so a rejected entry leaves the earlier limit in place.
    if (exchange->IsSaving() && !exchange->HasFailed())
        m_memory_mb = unsigned(mb);
    for (const auto &merge : kMerges) {
        static const int ids[] = {eIDC_MERGE_LOAD, eIDC_MERGE_APPEND, eIDC_MERGE_FILE_SET, eIDC_MERGE_SAVE};
        // The row's distance from the start of the table picks the id: "On Load TKF" is row 2 and
        // gets eIDC_MERGE_FILE_SET.
        exchange->Check(ids[&merge - kMerges], &(this->*merge.m_value));
    }
    exchange->Check(eIDC_DEFAULT_FOLDER, &m_use_default_folder);
    if (auto *folder = qobject_cast<QLineEdit *>(exchange->GetControl(eIDC_TEMP_FOLDER));
        folder && !exchange->HasFailed()) {
        if (exchange->IsSaving())
            m_temp_folder = folder->text();
        else
            folder->setText(m_temp_folder);
    }
    exchange->Check(eIDC_COLLAPSE, &m_collapse);
}

// Works from the members, not the boxes, so the controls have to be read with UpdateData(1) before
// it is called after a click.
void LcOmPerformanceOpts::UpdateEnabling()
{
    EnableItem(eIDC_MEMORY, !m_automatic);
    EnableItem(eIDC_TEMP_FOLDER, !m_use_default_folder);
    EnableItem(eIDC_BROWSE, !m_use_default_folder);
}

void LcOmPerformanceOpts::OnAutomatic()
{
    UpdateData(1);
    // Ticking replaces the typed number with the automatic one. Unticking leaves the number shown
    // as a starting point for the user.
    if (m_automatic)
        m_memory_mb = AutomaticLimitMB();
    UpdateData(0);
    UpdateEnabling();
}

void LcOmPerformanceOpts::OnDefaultFolder()
{
    UpdateData(1);
    // Unticking keeps the default path in the edit, ready to be changed.
    if (m_use_default_folder)
        m_temp_folder = m_default_folder;
    UpdateData(0);
    UpdateEnabling();
}

void LcOmPerformanceOpts::OnBrowse()
{
    // Reading the controls first lets the dialog start from the folder just typed, and keeps other
    // unsaved edits from being overwritten by the UpdateData(0) below.
    UpdateData(1);
    QString folder;
    // Held in a named local so that the pointer passed to the dialog stays valid throughout the
    // call.
    const QByteArray initial = m_temp_folder.toUtf8();
    if (LcOmUtils::BrowseForFolderEx(this, "Temporary Folder", nullptr, initial.constData(), &folder) &&
        !folder.isEmpty())
        m_temp_folder = folder;
    UpdateData(0);
}

void LcOmPerformanceOpts::OnDefaults()
{
    // The controls are not read first because every value they show is replaced. Nothing is
    // applied or stored until GetValues.
    SetDefaults();
    UpdateData(0);
    UpdateEnabling();
}
