// The open and save dialog: extensions that follow the filter.
#include "filedialog/LcOmFileDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

namespace
{

// The name shown for a filter, with its patterns in the parenthesis the Qt
// dialog reads them from (blank-separated).
QString QtFilter(const QString &name, const QString &pattern)
{
    // A parenthesis at the end of the name is replaced by the real pattern list: "JPEG (*.jpg)"
    // with "*.jpg;*.jpeg" becomes "JPEG (*.jpg *.jpeg)". A name with nothing left before the
    // parenthesis is shown as its pattern.
    QString patterns = pattern;
    patterns.replace(u';', u' ');
    QString shown = name;
    qsizetype open = shown.lastIndexOf(u'(');
    if (shown.endsWith(u')') && open >= 0)
        shown.truncate(open);
    shown = shown.trimmed();
    return (shown.isEmpty() ? pattern : shown) + QStringLiteral(" (") + patterns + u')';
}

// The initial name, cut to what the file-name buffer holds.
QString Truncated(const QString &fileName)
{
    QByteArray bytes = fileName.toUtf8();
    if (bytes.size() < LcOmFileDialog::kFileNameBufferSize)
        return fileName;
    // One byte is kept for the terminator, so at most 65534 bytes remain.
    qsizetype end = LcOmFileDialog::kFileNameBufferSize - 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back to the character's
    // first byte leaves the whole character out instead of cutting it in two.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return QString::fromUtf8(bytes.left(end));
}

} // namespace

LcOmFileDialog::LcOmFileDialog(int open, const QString &defaultExtension, const QString &fileName,
                               unsigned long flags, const QString &filter, QWidget *parent)
    : QFileDialog(parent), m_flags(flags)
{
    // The native dialog has no Qt child widgets to find. FileNameBox and the type combo below need
    // Qt's own dialog.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (open)
        setFileMode((flags & kAllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    else
        setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontConfirmOverwrite, (flags & kOverwritePrompt) == 0);
    setDefaultSuffix(defaultExtension);

    const QStringList parts = filter.split(u'|');
    QStringList shown;
    // The text is read as name and pattern pairs. In "JPEG|*.jpg||" the third part is empty and
    // ends the list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        // m_filters and the shown filters grow together, so a position in nameFilters is also the
        // position of the pair here.
        m_filters.emplace_back(parts[i], parts[i + 1]);
        shown << QtFilter(parts[i], parts[i + 1]);
    }
    if (!shown.isEmpty())
        setNameFilters(shown);

    const QString initial = Truncated(fileName);
    if (!initial.isEmpty()) {
        qsizetype cut = std::max(initial.lastIndexOf(u'/'), initial.lastIndexOf(u'\\'));
        if (cut >= 0 && initial.lastIndexOf(u'/') == cut)
            setDirectory(initial.left(cut + 1));
        if (QLineEdit *box = FileNameBox())
            box->setText(cut >= 0 ? initial.mid(cut + 1) : initial);
    }
    // The index change notes the typed name, and OnTypeChange, run by filterSelected, takes that
    // note once and clears the mark.
    if (auto *types = findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        connect(types, &QComboBox::currentIndexChanged, this, [this] {
            m_nameBeforeTypeChange = GetTypedFileName();
            m_typeChanging = true;
        });
    connect(this, &QFileDialog::filterSelected, this, [this](const QString &) { OnTypeChange(); });
}

int LcOmFileDialog::DoModal()
{
    return exec() == QDialog::Accepted ? 1 : 2;
}

QLineEdit *LcOmFileDialog::FileNameBox() const
{
    return findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

// The dot must come after the last separator: "my.folder/view" has none and "my.folder/a.tar.gz"
// has "gz".
QString LcOmFileDialog::ExtensionOf(const QString &fileName)
{
    qsizetype folder = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > folder ? fileName.mid(dot + 1) : QString();
}

int LcOmFileDialog::GetFilterNameAndExtension(unsigned long filterIndex, QString &name,
                                              QString &extension) const
{
    name.clear();
    extension.clear();
    if (filterIndex == 0 || filterIndex > m_filters.size())
        return 0;
    const auto &filter = m_filters[filterIndex - 1];
    if (filter.second.isEmpty())
        return 0;
    name = filter.first;
    qsizetype dot = filter.second.indexOf(u'.');
    extension = dot >= 0 ? filter.second.mid(dot + 1) : filter.second;
    return 1;
}

// A filter that is not found gives 0, which GetFilterNameAndExtension refuses. Filters shown with
// the same text share the index of the first.
unsigned long LcOmFileDialog::GetFilterIndex() const
{
    qsizetype index = nameFilters().indexOf(selectedNameFilter());
    return index >= 0 ? static_cast<unsigned long>(index + 1) : 0;
}

QString LcOmFileDialog::GetTypedFileName() const
{
    QLineEdit *box = FileNameBox();
    return box ? box->text() : QString();
}

QString LcOmFileDialog::GetPathName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

int LcOmFileDialog::ConfirmFileExtension(const QString &, const QString &)
{
    return 1;
}

// A name without an extension passes without a question. The comparison is case-sensitive, so
// "AVI" under *.avi is asked about too.
int LcOmFileDialog::OnFileNameOK()
{
    if (m_flags & kAllowMultiSelect)
        return 0;
    const QString chosen = ExtensionOf(GetTypedFileName());
    QString name;
    QString extension;
    if (GetFilterNameAndExtension(GetFilterIndex(), name, extension) && !chosen.isEmpty() &&
        extension != QStringLiteral("*") && !extension.contains(u';') && chosen != extension) {
        if (ConfirmFileExtension(chosen, name) == 0)
            return 1;
    }
    return 0;
}

void LcOmFileDialog::OnTypeChange()
{
    QLineEdit *box = FileNameBox();
    QString fileName = m_typeChanging ? m_nameBeforeTypeChange : GetTypedFileName();
    m_typeChanging = false;
    // What the Qt dialog did to the name is undone first.
    if (box && box->text() != fileName)
        box->setText(fileName);
    // The name has been put back by now, so with multiple selection the text stays as the user
    // typed it.
    if (m_flags & kAllowMultiSelect)
        return;
    QString name;
    QString extension;
    if (!GetFilterNameAndExtension(GetFilterIndex(), name, extension) || extension == QStringLiteral("*") ||
        extension.contains(u';'))
        return;
    const QString present = ExtensionOf(fileName);
    // An empty name stays empty instead of turning into a bare ".jpg".
    if (fileName.isEmpty() && present.isEmpty())
        return;
    if (!present.isEmpty()) {
        qsizetype at = fileName.indexOf(u'.' + present);
        if (at >= 0)
            fileName.truncate(at);
    }
    fileName += u'.' + extension;
    if (box)
        box->setText(fileName);
}

// Returning without the base call keeps the dialog open. The base accept does the rest of the work
// on an agreed name.
void LcOmFileDialog::accept()
{
    if (OnFileNameOK())
        return;
    QFileDialog::accept();
}
