#pragma once
// Strings of the framework: copies in kit memory, the string loader of
// commands' prompts and tips, and the framework's message box.
class QWidget;

// A copy of text in kit memory (freed with LiDeallocate); null for null.
char *LfNewString(const char *text);
// Loads the prompt and tip of command id (1000-16000: kit message
// id + 8000) into buffer, never writing more than size bytes: id when
// found, else 0 with an empty buffer.
int LfAfxLoadString(int id, char *buffer, int size);
// A message box without owner: the button the user chose, as Qt's
// standard button value.
int LfMessageBox(QWidget *window, const char *text, const char *caption, unsigned buttons, int taskModal);
