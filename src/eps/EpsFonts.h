// The document's font list and the font definitions of EPS, PostScript and
// PDF documents.
#pragma once

// Size of the text area that receives the PDF font objects.
constexpr int kPdfFontTextSize = 2048;

// Rebuilds fontName from the items of labelBack: each font once, in the
// order of first use. A font past the 29 the list holds is reported and left
// out.
void MakeFontList();
// The Illustrator font set-up of an EPS or PostScript document.
int fontDefinitions();
// "%%IncludeFont: " and the PostScript name; with withEncodingLine 1 also
// the "[" and "TE" lines.
void includeFont(const unsigned char* macName, int withEncodingLine);
// The re-encoding block of one font.
int includeFontEncoding(const unsigned char* macName);
// PDF: writes the page's font resources "/Font << /F1 4 0 R ... >>" and fills
// text (kPdfFontTextSize bytes, zero-terminated) with the font objects. A
// font whose object does not fit, or past the object lengths fp1 can keep,
// is reported and left out.
char* fontDefinitionsPDF(char* text);
char* includeFontPDF(const unsigned char* macName, char* text);
// The opening of the Type 3 font dictionary "$TEST".
void Type3FontHeader();
