// Import records and merge fields, the personal-data file, and the escapes
// and item links of item texts: the text services that the batch road, the
// renderer and the EPS writer share.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "toolbox/MacTypes.h"

// ---------------------------------------------------------------------------
// Import records, merge fields and personal data (ImportData.cpp).
// The records themselves are read by GetImportItems (Batch.h).
// out (outSize bytes) := the length-prefixed template with "<<n>>" replaced
// by field n of the current record.
void GetImportBuilt(char* out, size_t outSize, const char* templ);
int isallspace(const char* s);
long flen(FILE* f);
void fgetline(unsigned char* out, FILE* f);
// Reads *length bytes (at most what h holds) into h; *length becomes the
// number read.
void freadh(FILE* f, Handle h, long* length);
// Writes length bytes of h (at most what it holds), or one zero byte when
// length is below 1 or there is no block.
void fprinth(FILE* f, Handle h, long length);
// The personal-data file; the folder defaults to the current one.
void QvSetPersonalDataFolder(const char* folder);
void GetFieldData(const unsigned char* name, unsigned char* out, Handle picture);
void SaveFieldData(const unsigned char* name, unsigned char* text, Handle picture);
// Writes sample entries for Name, Company Name, Address, Phone, Web and Logo
// (no picture).
void SavePersonalData();

// ---------------------------------------------------------------------------
// Escapes of item texts and item links (ItemTexts.cpp).
// Expands the escapes of in[0 .. length) into out, which holds outSize bytes
// (the callers give length + 1024). in[length] is set to 0.
char* SearchReplace(char* in, int length, char* out, size_t outSize);
// The clock SearchReplace reads; tests replace it.
typedef long (*QvClockFn)();
void QvSetClock(QvClockFn clock);  // nullptr: the system clock
// Replaces a text holding an item link by the linked item's text; text holds size bytes.
char* LinkIteText(char* text, size_t size);
// What a text item shows of its raw text: the escapes expanded, then the
// link to another item's text followed. The picture of a label and the
// page code show the same text.
std::string QvShownItemText(const std::string& raw);
