// Message catalogues: numbered texts read from plain-text files at lookup
// time, the built-in texts used when no catalogue answers, names that stand
// for messages (message-reference names) and the predefined names with
// their translations. Internal to the kit, except LiMessageIdGetGString.
//
// A table indexes its files by message number through a three-level
// directory (top, middle and leaf blocks of 2^T, 2^M and 2^L entries made
// only for the ranges that occur); an entry keeps the file, the byte offset
// of the message's first line, its number of continuation lines and its
// no-newline mark. A lookup seeks and reads the lines under one module-wide
// mutex, so lookups may come from any thread; the text handed back without
// an out buffer lives in the calling thread's own string until that
// thread's next lookup.
//
// Catalogue texts come from outside the kit. A table read from the English
// catalogue folder is the kit's own; for any other table a text whose
// printf conversions differ from those of the English text of the same
// number (the English catalogue's, else the built-in one; none when neither
// has the number) is replaced by the English text, or dropped. Table names,
// which message-reference names carry from stored documents, must be bare
// names: no "/", "\" or "..".
#pragma once

#include "lisystem.h"

#include <cstddef>

struct RlMessageTable;

// A lookup's table: none, the default table, or a table name.
typedef const char *RlMessageSelector;
inline const RlMessageSelector kRlMessagesNone = nullptr;
inline const RlMessageSelector kRlMessagesDefault = reinterpret_cast<const char *>(1);

// Table flags.
constexpr LtNat32 kRlMessagesGivenDirectoryFirst = 0x1;
constexpr LtNat32 kRlMessagesTryBothWays = 0x2;
constexpr LtNat32 kRlMessagesLoaded = 0x4;
constexpr LtNat32 kRlMessagesFailed = 0x8;

// The catalogue folder of a three-letter language code ("enu" gives
// "english_us"); the English folder for an unknown code.
const char *RlMessagesFolderOfLanguage(const char *code);
// The three-letter code of the user's language from LANGUAGE, LC_MESSAGES
// or LANG; "enu" when none names a known one.
const char *RlMessagesUserLanguage();

// Component steps in the session manager's orders. Start makes and loads
// the default table (the catalogue named by control 0x170006 in the
// user's language folder) and the predefined names.
LtStatus RlMessagesInitialise();
LtStatus RlMessagesStart();
LtStatus RlMessagesPurge();
LtStatus RlMessagesTerminate();

// A new empty table linked into the list (negative bit counts take 9, 4
// and 0); none when the bits exceed 32, the name is not a bare name or no
// record is free.
RlMessageTable *RlMessageTableCreate(int leafBits, int middleBits, int topBits, const char *name,
                                     LtNat32 flags);
// Unlinks a table made by RlMessageTableCreate and frees it with its open
// files, so that a name's table can be made and read afresh; 0x20000012
// for none, the default table or a table not in the list. Not while
// another thread looks messages up.
LtStatus RlMessageTableDestroy(RlMessageTable *table);
// Reads the table's file from the directory (a folder name searched
// through the session's search paths, or none); notifies 53 or 56.
LtStatus RlMessageTableLoad(RlMessageTable *table, const char *directory);
LtNat32 RlMessageTableFlags(const RlMessageTable *table);
// The text encoding the table's file declared (4 until known).
int RlMessageTableEncoding(const RlMessageTable *table);
// The path of the table's first file (or the name that was not found).
const char *RlMessageTablePath(const RlMessageTable *table);
// The default table, none before start.
RlMessageTable *RlMessagesDefaultTable();

// The text of a message in the session's encoding: copied into out (size
// bytes, cut to fit) and returned, or without out in the calling thread's
// own string; none when no table and no built-in text answers.
const char *RlMessageLookup(RlMessageSelector selector, LtNat32 number, char *out, size_t size);

// "ascii" and "single-byte" make the session's text encoding 0, "unicode"
// and "wchar" 1, "multi-byte" 2; an empty name does nothing; another name
// answers 0x20000012.
LtStatus RlTextEncodingFromName(const char *name);

// Message-reference names: the marker character 0x01, then the decimal
// number (the default table below 0x5000), "u" and the number less 0x5000,
// or "f", the table name, the marker and the number. The default-table
// form needs 13 bytes; 0x20000012 for selector none or a name that does
// not fit.
LtStatus RlMessageIdToNameIn(RlMessageSelector selector, LtNat32 number, char *out, size_t size);
// The number a message-reference name stands for (0 for another name);
// the table goes to *table (kRlMessagesDefault or a name kept for the
// calling thread) and what follows the digits to *rest.
LtNat32 RlNameToMessageId(const char *name, RlMessageSelector *table, const char **rest);

// True when two names name the same predefined entry, one in its literal
// or class-name form and the other translated.
LI_EXPORT int RlPredefinedNameEqual(const char *a, const char *b);
// Whether the text is one of the predefined names or their translations,
// the only texts the comparison above can find equal to other bytes.
int RlPredefinedNameKnown(const char *text);
// The default-table form into a buffer of at least 16 bytes.
LI_EXPORT LtStatus RlMessageIdToName(LtNat32 table, LtNat32 id, char *buffer);
// The catalogue text of a message of the default table (table 1), none
// when the catalogue has none: the callers keep built-in texts of their
// own (selector 0 answers none).
LI_EXPORT const char *RlSessionMessageLookup(LtNat32 table, LtNat32 id);
