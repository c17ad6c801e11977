// LcOpTkdFormatSettings: the user settings that tune how published documents
// are written and read, from one section of the settings store ("TKD File
// Format" for published documents; cache files use a section of their own).
//
// The document key enciphers the geometry compression chunk of every
// document. It is obfuscation, not security: its default is built into the
// program, so anyone with a copy can read the chunk. It is a setting so that
// a site can change it, and documents written with one key read only with
// the same key.
#pragma once

#include <string>

#include "compress/ZuglCompress.h"

class LcOpTkdFormatSettings
{
public:
    static constexpr const char *kSection = "TKD File Format";
    // The store's access mode of the settings: user first, older versions
    // too, the default written back when missing.
    static constexpr int kReadMode = 11;
    // The key is never written back into the user's settings.
    static constexpr int kKeyReadMode = 3;
    static constexpr const char *kKeyName = "document_key";
    static constexpr const char *kMergeSection = "Merge Duplicate Geometry";
    static constexpr const char *kMergeOnSave = "On Save TKD";
    // Bytes of the document key.
    static constexpr int kKeySize = 32;

    LcOpTkdFormatSettings() = default;

    // Every value from the section (or kSection when null); missing values
    // take the defaults.
    void Read(const char *section = nullptr);

    // The built-in document key: 32 printable bytes, no NUL.
    static const char *GetDefaultKey();

    ZuglCompress m_compress = DefaultCompress();
    int m_zlib_compression = 1;
    int m_pageable = 1;
    int m_single_geom_stream = 0;
    int m_huffman_only = 0;
    int m_geom_dict = 0;
    int m_disable_paged_read = 0;
    int m_close_file_asap = 0;
    int m_merge_on_save = 1;
    // Threads that compress the geometry while a document is saved
    // ("Save Workers"); 0 or less: one per processor. The document's bytes
    // do not depend on it.
    int m_save_workers = 0;
    // The number of threads m_save_workers asks for: at least 1.
    int GetSaveWorkers() const;
    // The document key; the built-in one unless the section names another
    // of 1 to 56 bytes (the cipher's longest key).
    std::string m_key = GetDefaultKey();

private:
    static ZuglCompress DefaultCompress();
};
