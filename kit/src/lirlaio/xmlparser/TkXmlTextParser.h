// The text archive's parser over libxml2's streaming reader: splits the
// text into start tags, end tags and character data and reports them to
// the archive's text reader in document order. It loads nothing from the
// network or from outside the document (no external entities, no DTD).
#pragma once

#include "lisystem.h"

class LcTxtReader;

LtStatus TkXmlParserCreate(void *word);
LtStatus TkXmlParserDestroy(LcTxtReader *reader);
LtStatus TkXmlParserParse(LcTxtReader *reader, LtNat32 zero, void *handle);
// Sets callbacks 0x960401 to 0x960403 of the running kit to the three
// functions above.
LtStatus TkXmlParserInstall();
