// Stand-in declarations of the EPS stream until the writer lands.
#pragma once
int TEInsert2(const char* text, int length);
int doColour(int mode);
void GetLaserFontName(unsigned char* result, const unsigned char* name);
extern int gObjno;
extern int ifp2;
extern int fp1[10];
