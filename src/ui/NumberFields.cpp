// The numeric fields of the settings window: the key filter that stores the
// typed value into its setting at every key, the default bar height, and the
// colour fields filled from the current colour set.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "codes/Codes.h"
#include "label/LabelItems.h"
#include "label/NumberEntry.h"
#include "support/Strings.h"
#include "support/Support.h"
#include "toolbox/Numbers.h"
#include "toolbox/Sound.h"
#include "toolbox/Windows.h"
#include "ui/PanelKit.h"
#include "ui/Settings.h"

namespace {

void setNumber(TEHandle te, int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  QvSetFieldText(te, text);
}

// A colour field takes only what keeps it a percentage from 0 to 100: a key
// that would make it more, or negative, is refused with a beep.
bool colourKeyRefused(TEHandle te, int key) {
  char before[256];
  QvFieldText(te, before, sizeof before);
  const short selStart = (*te)->selStart, selEnd = (*te)->selEnd;
  int whole = 0, hundredths = 0;
  GetFilteredNumbers(te, key, &whole, &hundredths);
  char after[256];
  QvFieldText(te, after, sizeof after);
  Str255 typed;
  c2pstrcpy(typed, after);
  double value = 0;
  const bool number = StringToDouble(&value, typed) == 1;
  if (std::strchr(after, '-') == nullptr && (!number || (value >= 0 && value <= 100))) return false;
  TESetText(before, long(std::strlen(before)), te);
  TESetSelect(selStart, selEnd, te);
  InvalTERect(te, wp);
  SysBeep(6);
  return true;
}

}  // namespace

double QvDefaultBarHeight(int type, int variant) {
  switch (type) {
    case kCodeEAN13:
    case kCodePlusCode: return variant == 3 ? 15 : 26.26;
    case kCodeISBN:
    case kCodeISSN:
    case kCodeUPCA:
    case kCodeUPCE: return 26.26;
    case kCodeEAN8:
    case kCodeMS78:
    case kCodeCode93: return 22;
    case kCodeITF:
    case kCodeCode128:
    case kCodeCode39:
    case kCodeGS1128:
    case kCodeCodabar:
    case kCodeSICK:
    case kCodeLaetus:
    case kCodeIKEA:
    case kCodeFIM: return 33;
    case kCodeSmallEAN: return 5;
    case kCodeMSBel:
    case kCodeMSShoe:
    case kCodePlessey:
    case kCodeMSI:
    case kCodeTelepen:
    case kCodeDataBar: return 15;
    case kCodeITF6NoCheck:
    case kCodeRoyalMail: return 10;
    case kCodeITFEthelAustin: return 30;
    case kCodeMotherCare: return 12;
    case kCodePostnet: return 6;
    default: return 0;
  }
}

void WorkOutHeight(int quiet) {
  const double base = QvDefaultBarHeight(code, variation1);
  // A code type without a default height scales the height in use; scaled
  // down again and again (every key of the size field) it would come to no
  // height the settings keep, and then stays where it was.
  const double height = (base > 0 ? base : Hei) * Siz / 100;
  if (QvBarHeightKept(height)) Hei = height;
  if (quiet != 0) return;
  char text[64] = "100";
  if (hMode == 0) QvFormatFixed(text, sizeof text, Hei, 3);
  else if (hMode == 2) QvFormatFixed(text, sizeof text, Hei / 25.4, 2);
  QvSetFieldText(TEHeight, text);
  doUpdate();
}

void setColourItems(int) {
  int c = cyan2, m = magenta2, y = yellow2, k = black2;
  if (qvui::LabelDefined() && curIteTyp == 0) {
    convertToCMYK(&c, &y, &m, &k, labelBack.backRed, labelBack.backGreen, labelBack.backBlue);
  } else if (colTab == 1) {
    c = cyan22;
    m = magenta22;
    y = yellow22;
    k = black22;
  }
  setNumber(TECyan, c);
  setNumber(TEMage, m);
  setNumber(TEYell, y);
  setNumber(TEBlac, k);
  updateTextFields();
}

void inscolour(ConstStr255Param text, int which) {
  TEHandle fields[4] = {TECyan, TEMage, TEYell, TEBlac};
  if (!text || which < 0 || which > 3 || !fields[which]) return;
  const std::string value(reinterpret_cast<const char*>(text + 1), text[0]);
  if (background == 4) {
    QvSetFieldText(fields[which], value.c_str());
    doUpdate();
  } else {
    TESetText(value.data(), long(value.size()), fields[which]);
  }
}

void Numeric3_Filter(int key) {
  const bool digit = key >= '0' && key <= '9';
  if (!digit && key != 8 && key != '.' && key != '-') {
    SysBeep(6);
    return;
  }
  int whole = 0, hundredths = 0;
  switch (background) {
    case 0: {
      if (curIteTyp == 1) {
        TEHandle te = c_TE == 2 ? TESize : c_TE == 3 ? TEHeight : c_TE == 4 ? TEBWR : nullptr;
        if (!te) return;
        GetFilteredNumbers(te, key, &whole, &hundredths);
        const double value = whole + hundredths / 100.0;
        if (c_TE == 2) {
          if (spec & 2) {
            Siz = value * 25.4;
          } else {
            Siz = value < 12 ? 10 : std::min(value, 250.0);
          }
          if (!(lMode & 1) && !(spec & 2)) WorkOutHeight(0);
          cLength = int(std::trunc(Siz));
          getCodeScale(cLength);
        } else if (c_TE == 3) {
          double height = value;
          if (hMode == 1) {
            const double before = Hei;
            WorkOutHeight(1);
            height = Hei * value / 100;
            Hei = before;
          } else if (hMode == 2) {
            height = value * 25.4;
          }
          // A text that reads as no height the settings keep (empty, 0,
          // below 0.01 mm, negative) beeps and leaves the height in use, and
          // the selected items, as they were; typing on to a height takes it.
          if (!QvBarHeightKept(height)) {
            SysBeep(6);
            return;
          }
          Hei = std::min(height, 200.0);
          cuHei = Hei;
          HeiDec = 0;
        } else {
          BWidthRed = whole;
          BW = 0;
          const int unit = int(std::trunc(50 * Siz / 100));
          if ((qvui::LabelDefined() || (tool != kOutEps && tool != kOutEpsPcPreview) || non_drawn == 1) && unit > 0)
            BW = BWidthRed / unit;
          BW = std::clamp(BW, 0, QvBarWidthCap(code));
        }
        setItemDataSelItems(2);
      } else if (c_TE == 1) {
        GetFilteredNumbers(TETe1[1], key, &whole, &hundredths);
        customTeSize = whole;
        setItemDataSelItems(2);
      }
      QvInvalidatePreview();
      break;
    }
    case 3: {
      if (c_TE3 < 0 || c_TE3 > 15 || !TEBack3[c_TE3]) return;
      TEHandle te = TEBack3[c_TE3];
      GetFilteredNumbers(te, key, &whole, &hundredths);
      const double value = whole + hundredths / 100.0;
      switch (c_TE3) {
        case 0: customTeSize = whole; break;
        case 1: {
          char text[256];
          QvFieldText(te, text, sizeof text);
          QvSetFieldText(TELine, text);
          line = gline = value;
          break;
        }
        case 2: grip = whole; break;
        case 3: gBaseAdjust = value; break;
        case 4:
        case 6:
        case 7:
        case 8: chStyle[c_TE3 - 4] = whole; break;
        case 5:
          chStyle[1] = whole;
          gTrackAdjust = chStyle[1] + hundredths / 100.0;
          break;
        case 13: insetAmount = whole; break;
        case 14: extraMargin = whole; break;
        case 15: extrablocks = whole; break;
        default: break;
      }
      if (c_TE3 < 9 || c_TE3 > 12) {
        insetAmount = std::min(insetAmount, 50);
        extraMargin = std::min(extraMargin, 50);
        setItemDataSelItems(0);
      } else {
        setitemdimensions();
      }
      QvInvalidatePreview();
      break;
    }
    case 4: {
      if (key == '.' && c_TE != 13) {
        SysBeep(6);
        return;
      }
      TEHandle te = QvFocusedField();
      if (!te) return;
      if (c_TE == 13) {
        GetFilteredNumbers(te, key, &whole, &hundredths);
        char text[256];
        QvFieldText(te, text, sizeof text);
        QvSetFieldText(TEBack3[1], text);
        line = gline = whole + hundredths / 100.0;
      } else {
        if (colourKeyRefused(te, key)) return;
        QvFieldNumber(te, &whole, &hundredths);
        const bool background = qvui::LabelDefined() && curIteTyp == 0;
        int* target[4][3] = {{&cyan2, &cyan22, nullptr},
                             {&magenta2, &magenta22, nullptr},
                             {&yellow2, &yellow22, nullptr},
                             {&black2, &black22, nullptr}};
        const int index = c_TE - 9;
        if (background) {
          int c = 0, m = 0, y = 0, k = 0;
          convertToCMYK(&c, &y, &m, &k, labelBack.backRed, labelBack.backGreen, labelBack.backBlue);
          int* ink[4] = {&c, &m, &y, &k};
          *ink[index] = whole;
          long r = 0, g = 0, b = 0;
          convertFromCMYK(c, y, m, k, &r, &g, &b);
          labelBack.backRed = uint16_t(r);
          labelBack.backGreen = uint16_t(g);
          labelBack.backBlue = uint16_t(b);
        } else {
          *target[index][colTab == 1 ? 1 : 0] = whole;
        }
        customColour = 0;
        // The spot colour's name, the swatch, and the advice on the bar colour
        // down to its fourth line (baseline 249), whose colour follows cyan
        // and black too.
        for (Rect r : {qvui::Box(5, 22, 130, 47), qvui::Box(97, 142, 133, 158), qvui::Box(10, 165, 126, 254)})
          InvalWindowRect(wp, &r);
      }
      if (!(qvui::LabelDefined() && curIteTyp == 0)) setItemDataSelItems(0);
      QvInvalidatePreview();
      break;
    }
    default:
      break;
  }
}
