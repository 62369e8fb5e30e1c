#include "common/PlacedEps.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/TestKit.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "state/Shared.h"

namespace qvtest {

namespace {

// A length-prefixed field of a label item.
void SetPascal(char* field, const std::string& text) {
  field[0] = char(text.size());
  std::memcpy(field + 1, text.data(), text.size());
}

}  // namespace

void WritePlacedEps(const std::string& path, const std::string& body) {
  WriteFile(path, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n" + body + "\n");
}

void WritePlacedEpsLabel(const std::string& path, const std::vector<std::string>& placed, int across, int down,
                         const std::string& qrData, int side) {
  ResetAll();
  initLabelItems();
  labelBack.labelWidth = side;
  labelBack.labelHeight = side;
  labelBack.across = QvPackCount(across, 0);
  labelBack.down = QvPackCount(down, 0);
  labelBack.sheetWidth = int32_t(std::min<int64_t>(int64_t(side) * across, INT32_MAX));
  labelBack.sheetHeight = int32_t(std::min<int64_t>(int64_t(side) * down, INT32_MAX));
  const int width = 124 / std::max<int>(1, int(placed.size()));
  for (size_t k = 0; k < placed.size(); ++k) {
    if (addLabelItem() != 0) return;
    LabelItem* it = QvLabelItem(labelParts[labelBack.topItem]);
    it->iteTyp = kItemPicture;
    it->Hei = kPictRawBytes;
    const short left = short(10 + width * int(k));
    it->itRect = Rect{10, left, 134, short(left + width)};
    SetPascal(it->chAddCode, std::filesystem::path(placed[k]).parent_path().string());
    SetPascal(it->chMainCode, std::filesystem::path(placed[k]).filename().string());
  }
  if (!qrData.empty() && addLabelItem() == 0) {
    code = kCodeQRCode;
    SetCodeText(qrData);
    LabelItem* it = QvLabelItem(labelParts[labelBack.topItem]);
    it->iteTyp = kItemBarcode;
    it->itRect = Rect{10, 10, 134, 134};
    setItemData(labelBack.topItem, 4);
  }
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  WriteFile(path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  killLabelItems();
}

std::vector<int> GhostscriptsNaming(const std::string& text) {
  std::vector<int> pids;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process can end between the listing and the read (the read then
    // fails with ESRCH, which libstdc++ throws): it names nothing any more.
    std::string cmd;
    try {
      std::ifstream in(e.path() / "cmdline", std::ios::binary);
      cmd.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
      continue;
    }
    if (cmd.rfind("gs", 0) == 0 && cmd.find(text) != std::string::npos) pids.push_back(std::stoi(name));
  }
  return pids;
}

std::vector<std::string> GhostscriptFolders(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : FolderFiles(folder))
    if (name.rfind("quorvel-gs-", 0) == 0) found.push_back(name);
  return found;
}

}  // namespace qvtest
