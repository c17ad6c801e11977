#pragma once
// LcNewShaderDlg: asks for a shader class and a shader of it, and makes
// the shader entity. The classes offered are those the entity mask allows;
// when only one is, it is chosen at once and its shaders listed.
#include <QDialog>
#include <vector>

class QListWidget;
struct _LtEntity;
struct _LtEntityMask;

class LcNewShaderDlg : public QDialog
{
public:
    static constexpr int kMaxClasses = 20;

    explicit LcNewShaderDlg(QWidget *parent = nullptr);

    // Runs the dialog: the modal result. *answer becomes the new shader
    // entity, or none on Cancel; a shader that cannot be made leaves it.
    virtual int Run(_LtEntity **answer, _LtEntityMask *mask);

    QListWidget *ClassList() const { return m_classes; }
    QListWidget *ShaderList() const { return m_shaders; }
    int ClassCount() const { return m_classCount; }
    unsigned ClassId(int row) const { return row >= 0 && row < m_classCount ? m_classIds[row] : 0; }

    // Builds the class list for the mask (what the dialog shows when run).
    void Initialise(_LtEntity **answer, _LtEntityMask *mask);
    void accept() override;
    void reject() override;

private:
    void AddClass(unsigned nameIndex, unsigned classId);
    void OnClassChanged();

    _LtEntity **m_answer = nullptr;
    _LtEntityMask *m_mask = nullptr;
    int m_selectedClass = -1;
    unsigned m_classIds[kMaxClasses] = {};
    int m_classCount = 0;
    std::vector<unsigned> m_shaderIndices;
    QListWidget *m_classes = nullptr;
    QListWidget *m_shaders = nullptr;
    class QLabel *m_classLabel = nullptr;
    class QLabel *m_shaderLabel = nullptr;
    class QPushButton *m_ok = nullptr;
    class QPushButton *m_cancel = nullptr;
};
