// Entry points of the encoders of the single symbologies, as the dispatcher
// and the direct callers (the self-contained renderer) call them. Each reads
// the current code settings and texts and writes the element string from
// cu_len 0. Encoders that are not written yet live in PendingEncoders.cpp.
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
int AddLeadZero();  // puts '0' in front of chMainCode and chMainCode2

// 2 of 5 codes.
int Intwofive();
int ITF6();
int C2of5();

// Code 128 family.
int OneTwoEight();
int Proc128();  // symbol bytes of chMainCode; len1 becomes their count
int JCPenney();
int MSBel();
int MSShoe();
int MS_check2();  // retail check digit appended to chMainCode2
int CodaBlock(char* data);

// GS1 application identifiers and backslash escapes.
int EAN_APP_ID_FILTER(int start, const char* separator);
void SeeFancyChars(char* text);

// Other linear and postal codes.
int ThirtyNine();
int NinetyThree();
int Codabar();
int Telepen();
int Code11();
int Plessey();
int MSI();
void onSick();
void onLaetus();
void RoyalMail();
void Postnet();
void FIM();

// Two-dimensional codes and GS1 DataBar.
void mainRSS14A(int type);
void doDataMatrixCode(const unsigned char* text);
int QRencodeData(const unsigned char* text, int length, int level, int minVersion, int autoExtend, int mask);
int Barcode2D_CreatePDF();
int Barcode2D_CreatePDFByteCompaction();
int Barcode2D_CreatePDFTruncated();
int MakeAztec(const unsigned char* data, int length, int mode);
int MakeCodeOne(const unsigned char* data, int length, int mode);
int MakeMicroQR(const unsigned char* data, int length, int mode);
