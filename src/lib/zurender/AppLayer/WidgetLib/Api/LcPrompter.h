#pragma once
// LcPrompter: where the library's controls tell the user something (a
// refused value and the like). The one instance can be replaced, so a host
// shows its own boxes and tests answer them; the default shows the
// framework's message box.
#include <string>

class QDialog;
class QWidget;
struct _LtEntity;

class LcPrompter
{
public:
    virtual ~LcPrompter() = default;
    // Shows text (a notify-resource string number's text) with an OK
    // button; the answer is the button chosen.
    virtual int Message(QWidget *window, const char *text);
    // Asks a Yes/No question with caption: true for Yes.
    virtual bool Question(QWidget *window, const char *text, const char *caption);
    // Runs a modal dialog of a control: the dialog's result (1 accepted,
    // 0 rejected).
    virtual int RunModal(QDialog *dialog);
    // Asks for a file name, starting from current: true with chosen set
    // when the user confirmed a choice, false when cancelled.
    virtual bool ChooseFile(QWidget *window, const std::string &current, std::string &chosen);
    // Lets the user edit a shader-valued argument's sub-shader: in list
    // mode by choosing one of the shaders of shaderClass, otherwise in a
    // shader editor on shader. True when the user confirmed; chosen is
    // then the entity to set (shader itself after an edit, a new shader
    // entity of the chosen kind in list mode). The default runs its
    // dialog through RunModal; Cancel rolls the edits back.
    virtual bool EditSubShader(QWidget *window, _LtEntity *shader, unsigned shaderClass, int listMode,
                               _LtEntity **chosen);

    // The prompter in use (the default one unless replaced).
    static LcPrompter &Get();
    // Replaces the prompter (null restores the default); the previous one.
    static LcPrompter *Set(LcPrompter *prompter);
};

// Fetches notify-resource string key and shows it through the prompter.
int LfPromptMessage(QWidget *window, int key);
