// The legacy picture readers: PICT, EPS with a preview, TIFF and MacPaint.
#include "verify/LegacyReaders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codes/Codes.h"
#include "state/Shared.h"
#include "toolbox/Files.h"
#include "toolbox/ImageImport.h"
#include "toolbox/Resources.h"
#include "toolbox/TiffLibrary.h"

namespace {

constexpr long kHeaderBytes = 512;
constexpr long kMaxPictBytes = 16L << 20;  // what a picture may hold
constexpr int kPaintRows = 720, kPaintRowBytes = 72;
constexpr long kMaxPaintBytes = 1L << 20;
constexpr uint32_t kTiffSideLimit = 16384;
constexpr uint64_t kTiffPixelLimit = 32u << 20;

// Reads the file from byte 512 to its end, at most limit bytes; false (with
// *err) when the file is shorter than its header, longer than limit, or
// cannot be read.
bool readAfterHeader(short refNum, long limit, std::vector<uint8_t>* data, short* err) {
  long length = 0;
  OSErr e = GetEOF(refNum, &length);
  if (e == noErr && length < kHeaderBytes) e = eofErr;
  if (e == noErr && length - kHeaderBytes > limit) e = memFullErr;
  if (e == noErr) e = SetFPos(refNum, fsFromStart, kHeaderBytes);
  if (e == noErr) {
    data->resize(size_t(length - kHeaderBytes));
    long count = long(data->size());
    if (count > 0) e = FSRead(refNum, &count, data->data());
    if (e == noErr && count != long(data->size())) e = eofErr;
  }
  *err = e;
  return e == noErr;
}

// One PackBits row of exactly out.size() bytes from data at *at; false when
// the data ends first or a run passes the row's end.
bool unpackRow(const std::vector<uint8_t>& data, size_t* at, uint8_t* out, size_t size) {
  size_t n = 0;
  while (n < size) {
    if (*at >= data.size()) return false;
    const int flag = int8_t(data[(*at)++]);
    if (flag == -128) continue;
    if (flag >= 0) {
      const size_t count = size_t(flag) + 1;
      if (n + count > size || *at + count > data.size()) return false;
      std::memcpy(out + n, &data[*at], count);
      *at += count, n += count;
    } else {
      const size_t count = size_t(1 - flag);
      if (n + count > size || *at >= data.size()) return false;
      std::memset(out + n, data[(*at)++], count);
      n += count;
    }
  }
  return true;
}

// Sample k of a row: bits most significant first, bps at a time.
unsigned GetSample(const uint8_t* row, uint64_t k, int bps) {
  if (bps == 16) {  // libtiff gives them in the host's order
    uint16_t v;
    std::memcpy(&v, row + 2 * k, 2);
    return v;
  }
  if (bps == 8) return row[k];
  const uint64_t bit = k * unsigned(bps);
  const unsigned byte = row[bit / 8];
  return (byte >> (8 - bps - bit % 8)) & ((1u << bps) - 1);
}

// The picture of an open TIFF, told by the TIFF messages; closes the TIFF.
PicHandle readTiff(TIFF* tiff) {
  PicHandle picture = nullptr;
  uint16_t bps = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
  uint32_t width = 0, height = 0;
  QvTiff().TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bps);
  QvTiff().TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &spp);
  QvTiff().TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  QvTiff().TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  QvTiff().TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  const bool hasPhotometric = QvTiff().TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 0;
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  do {
    if (!hasPhotometric) {
      Message(53);
      break;
    }
    if (spp != 1 && spp != 3 && spp != 4) Message(54);
    if (bps > 16) {
      Message(60);
      break;
    }
    // Sizes past the reader's limits or beyond the rows the file says it
    // holds are refused before anything is allocated.
    const tmsize_t rowBytes = QvTiff().TIFFScanlineSize(tiff);
    const uint64_t needed = (uint64_t(width) * spp * bps + 7) / 8;
    if ((bps != 1 && bps != 2 && bps != 4 && bps != 8 && bps != 16) || spp == 0 || width == 0 || height == 0 ||
        width > kTiffSideLimit || height > kTiffSideLimit || uint64_t(width) * height > kTiffPixelLimit ||
        planar != PLANARCONFIG_CONTIG || rowBytes <= 0 || uint64_t(rowBytes) < needed) {
      Message(kMsgTiffTooLarge);
      break;
    }
    const unsigned maxval = (1u << bps) - 1;
    // A palette image reads its colours from the map, one bit deep too.
    if (photometric == 3) {
      if (!QvTiff().TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) {
        Message(55);
        break;
      }
      if (maxval + 1 > 1024) {
        Message(56);
        break;
      }
    }
    if (!(bps == 1 && spp == 1)) {
      if (photometric > 4) Message(59);
      if (photometric == 2 && spp < 3) {
        Message(kMsgTiffTooLarge);
        break;
      }
      if (photometric == 4) Message(57), Message(59);
    }
    std::vector<uint8_t> row(size_t(rowBytes) + 2, 0);
    QvImage image;
    image.width = int(width), image.height = int(height);
    image.pixels.assign(size_t(width) * height, 0xFFFFFF);
    const unsigned scale = 65535 / maxval;
    bool rowFailed = false, rowUnsupported = false;
    for (uint32_t y = 0; y < height; ++y) {
      if (QvTiff().TIFFReadScanline(tiff, row.data(), y, 0) < 0 && !rowFailed) {
        rowFailed = true;  // drawn from what the buffer holds; told once
        Message(62);
      }
      if (photometric > 3) {
        if (!rowUnsupported) Message(63);
        rowUnsupported = true;
        continue;
      }
      for (uint32_t x = 0; x < width; ++x) {
        const uint64_t k = uint64_t(x) * spp;
        unsigned r, g, b;
        if (photometric == 2) {
          r = scale * GetSample(row.data(), k, bps), g = scale * GetSample(row.data(), k + 1, bps);
          b = scale * GetSample(row.data(), k + 2, bps);
        } else if (photometric == 3) {
          const unsigned i = GetSample(row.data(), k, bps);
          r = red[i], g = green[i], b = blue[i];
        } else {
          const unsigned v = scale * GetSample(row.data(), k, bps);
          r = g = b = photometric == 0 ? 65535 - v : v;
        }
        image.pixels[size_t(y) * width + x] = (r >> 8) << 16 | (g >> 8) << 8 | (b >> 8);
      }
    }
    picture = QvRecordImage(image);
    if (!picture) Message(64);
  } while (false);
  QvTiff().TIFFClose(tiff);
  return picture;
}

}  // namespace

PicHandle QvRecordImage(const QvImage& image) {
  Rect frame{0, 0, int16_t(image.height), int16_t(image.width)};
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &frame, nullptr, nullptr, 0) != noErr || !world) return nullptr;
  SetGWorld(world, nullptr);
  BackColor(whiteColor);
  ClipRect(&frame);
  PicHandle picture = OpenPicture(&frame);
  QvCopyImageToPort(image, 0, 0, nullptr);
  ClosePicture();
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  if (picture && GetHandleSize(reinterpret_cast<Handle>(picture)) == 0) {
    KillPicture(picture);
    picture = nullptr;
  }
  return picture;
}

QDErr SetUpOffscreenPort(GWorldPtr* world, const Rect* bounds, short depth) {
  if (!world || !bounds) return paramErr;
  *world = nullptr;
  if (const QDErr err = NewGWorld(world, depth, bounds, nullptr, nullptr, 0); err != noErr || !*world) {
    *world = nullptr;
    return err != noErr ? err : QDErr(memFullErr);
  }
  LockPixels(GetGWorldPixMap(*world));
  SetGWorld(*world, nullptr);
  return noErr;
}

void FinishOffscreenPort(GWorldPtr world, CGrafPtr port) {
  if (!world) return;
  if (port) SetGWorld(port, nullptr);
  UnlockPixels(GetGWorldPixMap(world));
  DisposeGWorld(world);
}

PicHandle DoReadPICT(short refNum, short* err) {
  std::vector<uint8_t> data;
  if (!readAfterHeader(refNum, kMaxPictBytes, &data, err)) {
    FSClose(refNum);
    return nullptr;
  }
  PicHandle picture = data.empty() ? nullptr : QvPictFromBytes(data.data(), data.size());
  if (!picture) {
    FSClose(refNum);
    *err = paramErr;
    Message(kMsgPictureDamaged);
  }
  return picture;
}

PicHandle DoReadEPS(short refNum, short* err, Rect* bounds, const unsigned char* /*name*/) {
  // A DOS EPS places its PostScript and its preview by a binary header,
  // checked against the file's length before any section is read.
  uint8_t head[kQvDosEpsHeaderSize] = {};
  long headBytes = sizeof head, fileLength = 0;
  OSErr e = GetEOF(refNum, &fileLength);
  if (e == noErr) e = SetFPos(refNum, fsFromStart, 0);
  if (e == noErr) e = FSRead(refNum, &headBytes, head);
  if (e == eofErr && headBytes > 0) e = noErr;
  QvDosEpsSections dos;
  const QvDosEpsKind kind =
      e == noErr ? QvReadDosEpsHeader(head, size_t(headBytes), uint64_t(fileLength), &dos) : kQvNotDosEps;
  if (kind == kQvDosEpsDamaged) {
    Message(kMsgPictureDamaged);
    *err = 1;
    FSClose(refNum);
    return nullptr;
  }
  const long psStart = kind == kQvDosEps ? long(dos.psStart) : 0;
  const long psLength = kind == kQvDosEps ? long(dos.psLength) : fileLength;

  char text[2049] = {};
  long count = std::min(2048L, psLength);
  if (e == noErr) e = SetFPos(refNum, fsFromStart, psStart);
  if (e == noErr) e = FSRead(refNum, &count, text);
  // A file shorter than 2048 bytes is read whole.
  if (e == eofErr && count > 0) e = noErr;
  *err = e;
  const long n = e == noErr ? count : 0;
  text[n] = 0;
  if (e == noErr && std::strncmp(text, "%!PS-Adobe", 10) != 0) {
    Message(47);
    *err = 1;
  }
  bool found = false;
  for (long i = 0; *err == noErr && i < n && !found;) {
    // The next line: past the carriage return (or line feed) and one line feed.
    while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
    if (i >= n || std::strncmp(text + i, "%%BoundingBox:", 14) != 0) continue;
    long v[4] = {};
    const char* s = text + i + 14;
    int read = 0;
    for (; read < 4; ++read) {
      char* end = nullptr;
      v[read] = std::strtol(s, &end, 0);
      if (end == s) break;
      s = end;
      if (read < 3 && *s != ' ') {
        ++read;
        break;
      }
    }
    SetRect(bounds, short(v[0]), short(v[1]), short(v[2]), short(v[3]));
    found = true;
  }
  if (*err == noErr && !found) {
    *err = 1;
    Message(48);
  }
  // The preview: a DOS EPS's TIFF section, read as a TIFF file is, or the
  // picture 'PICT' 256 of the file's resource fork. A WMF preview is not read.
  PicHandle picture = nullptr;
  std::vector<unsigned char> fork, pict;
  if (*err == noErr && kind == kQvNotDosEps &&
      QvGetFileAttribute(refNum, kQvResourceForkAttribute, size_t(kMaxPictBytes) * 2, &fork) &&
      QvForkResource(fork, FOUR_CHAR_CODE("PICT"), 256, &pict)) {
    picture = pict.empty() ? nullptr : QvPictFromBytes(pict.data(), pict.size());
    if (!picture) {
      Message(kMsgPictureDamaged);
      *err = 1;
    }
  }
  if (*err == noErr && kind == kQvDosEps && dos.tiffLength > 0) {
    std::vector<uint8_t> tiffBytes(dos.tiffLength);
    long tiffCount = long(dos.tiffLength);
    OSErr te = SetFPos(refNum, fsFromStart, long(dos.tiffStart));
    if (te == noErr) te = FSRead(refNum, &tiffCount, tiffBytes.data());
    const QvTiffSilence quiet;  // the reader reports by number
    TIFF* tiff = te == noErr && tiffCount == long(dos.tiffLength) ? QvOpenTiffBytes(tiffBytes.data(), tiffBytes.size())
                                                                   : nullptr;
    if (!tiff) Message(52);
    else picture = readTiff(tiff);
    if (!picture) *err = 1;  // the TIFF reader told why
  }
  if (*err != noErr) FSClose(refNum);
  return picture;
}

PicHandle DoReadTIFF(const unsigned char* name, short /*vRefNum*/, long /*dirID*/) {
  const std::string path(reinterpret_cast<const char*>(name + 1), name[0]);
  const QvTiffSilence quiet;  // the reader reports by number
  TIFF* tiff = QvTiff().TIFFOpen(path.c_str(), "r");
  if (!tiff) {
    Message(52);
    return nullptr;
  }
  return readTiff(tiff);
}

PicHandle DoReadPNTG(short refNum, short* err) {
  std::vector<uint8_t> data;
  if (!readAfterHeader(refNum, kMaxPaintBytes, &data, err)) {
    FSClose(refNum);
    return nullptr;
  }
  QvImage image;
  image.width = kPaintRowBytes * 8, image.height = kPaintRows;
  image.pixels.assign(size_t(image.width) * size_t(image.height), 0xFFFFFF);
  size_t at = 0;
  uint8_t bits[kPaintRowBytes];
  for (int y = 0; y < kPaintRows; ++y) {
    if (!unpackRow(data, &at, bits, sizeof bits)) {
      // A row that does not unpack to its 72 bytes: the file is damaged.
      *err = paramErr;
      FSClose(refNum);
      Message(kMsgPictureDamaged);
      return nullptr;
    }
    for (int x = 0; x < image.width; ++x)
      if (bits[x / 8] & (0x80 >> (x % 8))) image.pixels[size_t(y) * size_t(image.width) + size_t(x)] = 0;
  }
  PicHandle picture = QvRecordImage(image);
  if (!picture) *err = memFullErr;
  return picture;
}
