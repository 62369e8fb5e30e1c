// The About box, which also serves as the start-up splash: a 460 x 310
// window showing the application's logo, the bundle file "128.png".
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/ShellWindows.h"
#include "state/Shared.h"
#include "support/Support.h"
#include "toolbox/CairoLibrary.h"
#include "toolbox/Drawing.h"
#include "toolbox/Resources.h"
#include "toolbox/Windows.h"

namespace {

// A Rect runs top, left, bottom, right: 710 - 400 is the height of 310 and 660 - 200 the width of
// 460.
const Rect kAboutBounds{400, 200, 710, 660};  // 460 x 310
const Rect kLogoBounds{10, 10, 292, 449};
constexpr long kCloseDelay = 75;  // ticks

// Set only while DoAbout runs; updateSplash does nothing when it is null.
WindowPtr macWindow = nullptr;
int iilayer = 0;
void (*sObserver)(WindowPtr) = nullptr;

}  // namespace

void QvSetAboutObserver(void (*observer)(WindowPtr)) { sObserver = observer; }

// The path is written only on success, and a folder of the same name does not count as a find.
bool get_resource_spec(const char* name, const char* type, std::string* path) {
  if (!name || !type || !path) return false;
  const std::string candidate = QvResourcesDir() + "/" + name + "." + type;
  struct stat st;
  if (stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *path = candidate;
  return true;
}

// Gives 0 once the picture is copied into the current port, scaled to bounds, and -1 on any
// failure, with nothing drawn.
int drawFile(const char* path, const Rect* bounds) {
  if (!path || !bounds) return -1;
  cairo_surface_t* image = QvCairo().cairo_image_surface_create_from_png(path);
  // Cairo reports a failed load through an error surface, not a null pointer, so the status is
  // tested and even the failed surface is destroyed.
  if (QvCairo().cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    QvCairo().cairo_surface_destroy(image);
    return -1;
  }
  // Cairo wants a flush before the pixels are read directly.
  QvCairo().cairo_surface_flush(image);
  const int width = QvCairo().cairo_image_surface_get_width(image);
  const int height = QvCairo().cairo_image_surface_get_height(image);
  const int stride = QvCairo().cairo_image_surface_get_stride(image);
  const unsigned char* data = QvCairo().cairo_image_surface_get_data(image);
  const cairo_format_t format = QvCairo().cairo_image_surface_get_format(image);
  // The two formats accepted hold 32 bits a pixel, as the row reads below assume. The limit of
  // 8192 also keeps both sides within the short fields of the Rect.
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192 ||
      (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)) {
    QvCairo().cairo_surface_destroy(image);
    return -1;
  }
  // Transparent parts show the port's background colour.
  RGBColor back;
  GetBackColor(&back);
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      // In RGB24 the top byte is undefined, so it is taken as opaque and not read.
      const uint32_t alpha = format == CAIRO_FORMAT_ARGB32 ? p >> 24 : 255;
      auto channel = [&](int shift, unsigned short backComponent) {
        const uint32_t premultiplied = (p >> shift) & 0xFF;
        // Cairo's colours are already multiplied by alpha, so only the background is weighted. A
        // channel of 64 at alpha 128 over white (0xFFFF, high byte 255) gives 64 + 127 * 255 / 255
        // = 191.
        return (premultiplied + (255 - alpha) * (backComponent >> 8) / 255) & 0xFF;
      };
      pixels[size_t(y) * size_t(width) + size_t(x)] =
          (channel(16, back.red) << 16) | (channel(8, back.green) << 8) | channel(0, back.blue);
    }
  }
  QvCairo().cairo_surface_destroy(image);
  PixMap source;
  // The PixMap only points at the vector's memory, so pixels has to live until CopyBits is done.
  source.baseAddr = reinterpret_cast<Ptr>(pixels.data());
  source.rowBytes = long(width) * 4;
  source.bounds = Rect{0, 0, short(height), short(width)};
  source.pixelSize = 32;
  GrafPtr port = QvCurrentPort();
  if (!port) return -1;
  CopyBits(&source, GetPortBitMapForCopyBits(port), &source.bounds, bounds, srcCopy, nullptr);
  return 0;
}

void updateSplash() {
  if (!macWindow) return;
  carbSetPort(macWindow);
  SelectWindowF(macWindow);
  std::string logo;
  if (get_resource_spec("128", "png", &logo)) drawFile(logo.c_str(), &kLogoBounds);
  if (sObserver) sObserver(macWindow);
}

// Mode 0 returns after the window's first update event, as a splash; any other mode keeps
// redrawing until a click or key press. Either of those ends mode 0 too.
void doSplashEvent(int mode) {
  for (;;) {
    EventRecord e;
    if (!WaitNextEvent(kQvModalEventMask, &e, 6, nullptr)) {
      // Without a screen nobody can click it away once nothing is left to come.
      if (!QvHasDisplay()) return;
      continue;
    }
    switch (e.what) {
      case mouseDown:
      case keyDown:
      case autoKey: return;
      case updateEvt:
        if (reinterpret_cast<WindowPtr>(e.message) == macWindow) {
          BeginUpdate(macWindow);
          updateSplash();
          DrawControls(macWindow);
          EndUpdate(macWindow);
          if (mode == 0) return;
        }
        break;
      default: break;
    }
  }
}

// The window is drawn once directly, before the event loop, so the logo does not wait for an
// update event. The caller's port is put back only after the window is disposed of.
void DoAbout(int mode) {
  GrafPtr saved;
  GetPort(&saved);
  macWindow = BuildWindowItem(&kAboutBounds, 139, 7, true, 16, 0, false, 0);
  if (!macWindow) return;
  WindowNoMinimise(macWindow);
  iilayer = mode;
  updateSplash();
  doSplashEvent(mode);
  // What arrived meanwhile is not for the application.
  FlushEvents(everyEvent, 0);
  UInt32 ignored;
  if (QvHasDisplay()) Delay(kCloseDelay, &ignored);
  FlushEvents(everyEvent, 0);  // nor what came during the pause
  DisposeWindow(macWindow);
  macWindow = nullptr;
  SetPort(saved);
}
