// The crypto module (module 152): Base64 text, SHA-512 digests, ISAAC
// random generators, the encoder over Blowfish and AES, and the key store.
// The keys it builds in are alike in every installation and exported keys
// are enciphered under one of them: this scrambles the archive format, it
// protects nothing, and no key is ever logged.
#pragma once

#include "lisystem.h"

// Base64 (cr_base): standard alphabet, "=" padding, lines of 72 characters
// each ended by CR LF; the reader skips everything outside the alphabet.
LtStatus RlBase64Encode(LtNat32 count, const void *bytes, char **text);
LtStatus RlBase64Decode(const char *text, LtNat32 *count, void **bytes);
void RlBase64EncodeBlock(const unsigned char in[3], int count, char out[4]);
void RlBase64DecodeBlock(const unsigned char in[4], unsigned char out[3]);
