// Codablock F: every row reads as a Code 128 symbol, and the row count,
// fillers and the check characters K1 and K2 fall where the layout puts
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code128Kit.h"
#include "codes/Encoders.h"
#include "common/Messages.h"

using namespace qvtest;
using namespace c128test;

namespace {

std::string letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(char('A' + i % 26));
  return s;
}

// Every line of the element string, each ended by byte 13.
std::vector<std::string> rows() {
  std::vector<std::string> r;
  std::string line;
  for (int i = 0; i < cu_len; ++i) {
    if (chNum[i] == 13) {
      r.push_back(line);
      line.clear();
    } else {
      line.push_back(char(chNum[i]));
    }
  }
  EXPECT_TRUE(line.empty()) << "a row without its carriage return";
  return r;
}

}  // namespace

TEST(Codablock, RowsFillersAndCheckCharacters) {
  CaptureMessages();
  struct Case {
    int n;
    size_t rows;
    std::vector<int> fillers;  // the bytes between the data and K1 in the symbol data
  } cases[] = {
      {1, 2, {132, 131, 132, 131, 132, 131, 132, 131, 132, 131, 132, 131, 132, 131, 132, 131, 132}},
      {17, 2, {132}},
      {18, 3, {132, 131, 132, 131, 132, 131, 132, 131, 132, 131}},
      {27, 3, {132}},
      {28, 4, std::vector<int>(10, 0)},
      {437, 44, {132}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const std::string data = letters(c.n);
    ASSERT_EQ(Encode(kCodeCodablockF, 0, data), 0);
    std::vector<std::string> r = rows();
    ASSERT_EQ(r.size(), c.rows);
    // The symbol data: data, fillers, K1, K2, ten to a row.
    std::vector<int> symbol(data.begin(), data.end());
    if (c.fillers[0] == 0) {
      for (size_t i = 0; i < c.fillers.size(); ++i) symbol.push_back(i % 2 == 0 ? 132 : 131);
    } else {
      symbol.insert(symbol.end(), c.fillers.begin(), c.fillers.end());
    }
    long k1 = 0, k2 = 0;
    for (int i = 0; i < c.n; ++i) {
      k1 += data[size_t(i)] * (i + 1);
      k2 += data[size_t(i)] * i;
    }
    symbol.push_back(int(k1 % 86 + 32));
    symbol.push_back(int(k2 % 86 + 32));
    ASSERT_EQ(symbol.size(), 10 * c.rows);
    // The last row's symbol bytes stay in the main text: Start A, Code B, ten, check.
    std::vector<int> last = MainBytes();
    ASSERT_EQ(last.size(), 13u);
    EXPECT_EQ(last[0], 135);
    EXPECT_EQ(last[1], 132);
    EXPECT_EQ(std::vector<int>(last.begin() + 2, last.end() - 1),
              std::vector<int>(symbol.end() - 10, symbol.end()));
    for (size_t k = 0; k < r.size(); ++k) {
      SCOPED_TRACE(k);
      // Seven light units each side; Start A, Code B, ten characters, check and stop.
      EXPECT_EQ(r[k].substr(0, 7), std::string(7, ';'));
      EXPECT_EQ(r[k].substr(r[k].size() - 7), std::string(7, ';'));
      EXPECT_EQ(RowModules(r[k], 1000).size(), 13u * 11 + 13);
      Decoded d = DecodeRow(r[k], 1000, c.n == 18 && k == 0 ? "codablock_row0.png" : nullptr);
      ASSERT_TRUE(d.ok);
      // Rows of data only read as their ten characters in code set B.
      const size_t first = 10 * k;
      if (first + 10 <= size_t(c.n)) {
        EXPECT_EQ(d.text, data.substr(first, 10));
      } else if (first < size_t(c.n)) {
        EXPECT_EQ(d.text.substr(0, size_t(c.n) - first), data.substr(first));
      }
    }
  }
  EXPECT_TRUE(Messages().empty());
}

TEST(Codablock, KnownCheckCharacters) {
  // "AB": K1 = 65 x 1 + 66 x 2 = 197, 197 mod 86 = 25; K2 = 66 x 1 = 66.
  ASSERT_EQ(Encode(kCodeCodablockF, 0, "AB"), 0);
  std::vector<int> last = MainBytes();
  EXPECT_EQ(last[10], 25 + 32);
  EXPECT_EQ(last[11], 66 + 32);
}
