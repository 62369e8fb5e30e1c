// Inner pieces of the PNG barcode renderer (PngRenderer.h): the width
// string, the drawing steps, the renderer's small text routines, its
// settings folder and the settings dump.
#pragma once

#include <cstddef>

#include "drawingcode/DrawingContext.h"
#include "drawingcode/PngRenderer.h"

// Renderer state: label parsing (only 0), rounding of module sizes (2: whole
// pixels), and the scale of the last drawing in pixels per point.
extern int parselabels;
extern int gRoundingMode;
extern int gRendererMode;
extern double gRendererScale;

// The name of the renderer's settings folder in the user's config folder.
constexpr const char* kRendererFolderName = "com.quorvel.pngrenderer";

// ---------------------------------------------------------------------------
// Width string (RecordEncoding.cpp).

// Module count of an element byte as a signed byte (bars 1 to 5, spaces
// 251 to 255); a byte that is no bar or space byte comes back unchanged.
unsigned char charToDots(const Barcode& record, unsigned char element);
// Converts record->widths in place from the element bytes to module counts
// (the EAN types from their second row; the text line stays text when
// showTextBelow is 1).
void CreateWidthString(Barcode* record);

// Removes leading and trailing white space in place (texts shorter than 2
// characters stay as they are); returns text.
unsigned char* btrim(unsigned char* text);
// A new copy of text with every find replaced (null when memory runs out);
// a plain copy when find or replacement is null or find is empty. The caller
// frees it with free().
char* replaceallb(const char* text, const char* find, const char* replacement);
// Field n (from 1) of text, or the last field; at most size - 1 characters.
char* nthfieldc(char* destination, size_t size, const char* text, char separator, int n);
// Occurrences of separator in text.
int countfields(const char* text, char separator);
// The user's application support folder (the config folder, made when
// missing), "/" and name, in destination (size bytes); empty when it does
// not fit or the folder cannot be found.
char* getappsupportfolderf(char* destination, size_t size, const char* name);

// ---------------------------------------------------------------------------
// Drawing (BarcodeDrawing.cpp, StackedDrawing.cpp).

void DrawBarcode(Barcode* record, int* width, int* height);
// Pixel width of a linear symbol's bar row at the record's module.
int measurecodethermal(const Barcode* record);
void getNextWidth(unsigned char element, int* isBar, int* modules, double* firstBar, double* x);
double getTopOffset(int codeType, int barIndex, int textPixels);
double getBotOffset(int codeType, int barIndex, int textPixels, int guards[3], int barRight, const Barcode& record);
int DrawHGauges(const Barcode& record);

int DrawDatabarStacked(const Barcode& record, Tyvra::AVDC* context, int mode, int width, int height, float module,
                       long border, int offsetX, int offsetY);
int DrawDatabarStackedFM(const Barcode& record, Tyvra::AVDC* context, int mode, int width, int height, float module,
                         long border, int offsetX, int offsetY);
int drawDatamatrix(const Barcode& record, Tyvra::AVDC* context, int scale, int hide, int extra, int module, int x,
                   int y);
// PDF417 in its three-row element form ('D' + 4, 2, 1 per column, three
// module rows a line), each module row three modules high; returns the
// symbol's width in pixels.
int drawPdf417(const Barcode& record, Tyvra::AVDC* context, int module, int x, int y);

// ---------------------------------------------------------------------------
// Settings dump (SettingsDump.cpp): "settings<name>.txt" in the renderer's
// settings folder.
void printsettings(const Barcode& record, const char* name, int value);
void printsettings2(const char* name, int value);
