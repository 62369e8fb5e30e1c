// Entry points of the encoders of the single symbologies, as the dispatcher
// and the direct callers (the self-contained renderer) call them. Each reads
// the current code settings and texts and writes the element string from
// cu_len 0. An encoder that refuses the data reports it and returns non-zero;
// the steps that only prepare data note the reason with QvNoteRefusal for
// their caller.
#pragma once

// EAN, UPC, ISBN, ISSN and ISMN: 1 when the data is refused (reported; the
// element string stays empty), else 0.
int EAN13();
int EAN8();
int ISBN();
int ISSN();
int UPCA();
int UPCE();    // also 1 when the number cannot be written as UPC-E
int UPRecon(); // expands a UPC-E number in chMainCode to its UPC-A form
// True, after reporting why, when the UPC-E number typed in chMainCode
// (number system and six digits) is not one that UPC-E writes as typed:
// number system other than 0 or 1 (message 65), or digits that the
// zero-suppression rules would write otherwise. Texts too short or not
// digits are left to the length check.
bool QvUpcETypedRefused();
int AddLeadZero();  // puts '0' in front of chMainCode and chMainCode2

// 2 of 5 codes.
int Intwofive();
int ITF6();
int C2of5();
// Interleaved 2 of 5 pieces: element j (1 to 5) of the digit at position i of
// chMainCode as a bar (chaM) or a space (chaS); one wide bar or space for the
// current ratio; the Next variant's conversion of its leading character.
int chaM(int j, int i);
int chaS(int j, int i);
int doWideRatioB();
int doWideRatioS();
void DoNextCode(char* text);
// Industrial (Cod25) and Matrix (Cod25M) 2 of 5 pattern of character i.
void Cod25(int i);
void Cod25M(int i);

// Code 128 family.
int OneTwoEight();
// Symbol bytes of chMainCode without the check character; len1 becomes their
// count. 1 (reason noted, nothing reported) when the data cannot be encoded.
int Proc128();
int JCPenney();
int MSBel();
int MSShoe();
int MS_check2();  // retail check digit appended to chMainCode2
int CodaBlock(char* data);  // data is chMainCode

// GS1 application identifiers and backslash escapes.
// Reads chMainCode from index start on (the bytes before it are kept as they
// are; after the "\1" prefix of the matrix codes, start is 2) as application identifiers in
// parentheses with their data, and writes the identifiers and data without
// parentheses, with the separator (at most 4 characters) after every field
// whose length is not predefined and that another field follows; each field
// is checked against GS1's table (GS1Table.h). For GS1-128 (code
// kCodeGS1128) a 00, 01 or 02 field one digit short gets its check digit, and
// the typed text with it goes to chMainCode2 to 4. With the separator "#"
// (GS1 DataBar) a '|' divides linear from composite data. Returns 0, or 1
// with chMainCode untouched and the reason noted.
int EAN_APP_ID_FILTER(int start, const char* separator);
// GS1 modulo-10 check digit (ASCII) of the count - 1 digits before the check position.
char calcheck2(const char* digits, int count);
// Decodes the backslash escapes of chMainCode (len1) in place and removes
// them from the display copy chMainCode2 (len11).
void SeeFancyChars(char* text);
// Which bytes of data an escape gave, when data is the text the last
// SeeFancyChars left (wherever it has been copied since): a mark per byte.
// Null when it is another text or no escape was in it. An escaped byte is a
// byte, not a Mac Roman letter: the matrix codes carry it as it stands.
const bool* QvEscapedBytes(const unsigned char* data, int length);

// Other linear and postal codes. Code 39, Code 93 and Codabar return 1 when
// they refuse the data (reported; the element string stays empty, the texts
// as typed), else 0.
int ThirtyNine();
// Code 39 steps (Code39.cpp), on chMainCode/len1 and the typed copy's len11.
// C39 and FullAsciiC39 append the pattern (Full ASCII: one or two patterns)
// of character index of chMainCode; nothing for a character without one.
int C39(int index);
int FullAsciiC39(int index);
// Appends the mod 43 character of text (characters without a value count
// 0); len1 and len11 grow by one.
int Code43CheckAscii(char* text);
// Code 32: the check digit of the eight digits after the leading character
// at position 9 (len1 = len11 = 10); then the nine digits as six base-32
// characters (len1 = 6).
void code32Check(char* text);
void Code32To39(char* text);
// PZN: "PZN-" and the digits become '-' and the digits (8 characters for
// PZN7, 9 for PZN8).
void PZNCode39(char* text);
// RSA CARL: appends the weighted mod 10 check digit; after the bars the
// shown text gets two blanks after its sixth (ten characters: fifth) place.
int CARLMod10Check(char* text);
int CARLRemodel();
// ACT and ALICE check letters (ninth and seventh character).
int ACTCheck();
int ALICECheck();
// HIBC: '+' and the sixth to fifteenth characters of text (len1 = len11 =
// 11 when the text has them). No variant uses it.
void HIBCCode39(char* text);
// chMainCode read as an unsigned decimal number (to its first non-digit)
// and written in base 2, least significant digit first; len1 the digits.
// No variant uses it.
void ToBinary();
int NinetyThree();
int Codabar();
int Telepen();
// Appends the Limerick check character of chMainCode (digits weighted 8, 7,
// 6 ... from the first; '0', 'X' or 11 - r) and returns it; len1 grows by
// one. No mode uses it.
int Mod11Check2();
int Code11();
int Cod11(int i);  // the six elements of character i of chMainCode
int Plessey();
int MSI();
// Plessey and MSI: the four bits of character i (Plessey least significant
// first, MSI most significant first), one bit 0 or 1, and the two Plessey
// check characters appended to text (len1 and len11 grow by two).
int Ples(int i);
int MSIgen(int i);
void zer();
void onT();
int generateCRCCheck(char* text);
// Appends the digit (sum of the character codes of text) mod 10; len1 and
// len11 grow by one. No code type uses it.
int Code10CheckAscii(char* text);
void onSick();
void onLaetus();
void RoyalMail();
void Postnet();
void FIM();

// Library check digits and text layout (LibraryCodes.cpp), shared by the
// library variants of Code 39, Codabar and Telepen and by MSI. A digit is
// its character code less '0'; the encoders refuse other characters first.
// Dynix: appends the check digit of chMainCode without its blanks (the
// blanks stay); len1 grows by one.
int DynixCheckDigit();
// Ameritech: appends the check digit of the first len1 characters, doubling
// the first of each pair; len1 grows by one.
int ameritechcalcheckMod10();
// MSI: appends to text (a code-text buffer of kMainCodeSize bytes) the check
// digit of its characters up to the terminator, doubling from the right;
// len1 and len11 grow by one.
int MSICheckMod10(char* text);
// Wrap chMainCode in the start and stop letters A ... B (DynixModel) or
// B ... A (MSIModel); len1 grows by two.
int DynixModel();
int MSIModel();
// The blanks of the typed copy chMainCode2.
int GetCustSpace();
// The human-readable text of a library number (one routine, two names):
// drops the first and last character of chMainCode and groups the rest, as
// the typed copy is spaced, or, when it has no blank, as one digit, four,
// eight and the check digit, two blanks apart.
int DynixRemodel();
int AmeritechRemodel();
// Appends count narrow spaces (byte 128) to the element string: the light
// margins of Code 39 and Code 93.
int PadEnd(int count);

// Two-dimensional codes and GS1 DataBar.
void mainRSS14A(int type);
// Data Matrix: a refusal is reported and leaves the element string empty.
void doDataMatrixCode(const unsigned char* text);
// QR Code (codes2d/QRCode.cpp): level 0 to 3 (L, M, Q, H), minVersion 0
// (none) or 1 to 40, autoExtend nonzero to allow a larger version, mask -1
// (the best) or 0 to 7. The GS1 variant (code and variation1) takes the data
// with its FNC1 marker bytes. 0 when it wrote the symbol, 1 after reporting
// why it could not (element string empty).
int QRencodeData(const unsigned char* text, int length, int level, int minVersion, int autoExtend, int mask);
// PDF417 (text compaction), byte compaction and truncated: 0, or 1 after
// reporting why no symbol was made (the element string stays empty).
int Barcode2D_CreatePDF();
int Barcode2D_CreatePDFByteCompaction();
int Barcode2D_CreatePDFTruncated();
// The matrix codes made by libzint (codes2d/ZintAdapters.cpp). mode 1 takes
// the data as GS1 identifiers in parentheses with their data, as typed;
// MakeAztec's mode 2 makes Aztec Runes. Each returns 0 when it wrote the
// symbol and 1 after reporting why it could not (element string empty).
int MakeAztec(const unsigned char* data, int length, int mode);
int MakeCodeOne(const unsigned char* data, int length, int mode);
int MakeMicroQR(const unsigned char* data, int length, int mode);
// The GS1 variants made by zint: the field pass checks the data (as the other
// GS1 matrix codes have it), then make is given the typed identifiers in
// parentheses in zint's GS1 mode, so FNC1 is written as the symbology
// defines it. 1 when refused (reported).
int QvZintGS1(int (*make)(const unsigned char*, int, int));
