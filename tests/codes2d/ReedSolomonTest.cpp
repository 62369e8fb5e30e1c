// Reed-Solomon over GF(256) for both fields in use, against the published
// examples and against a check made apart from the encoder: every codeword
// (data followed by its error correction) vanishes at each generator root.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "codes2d/ReedSolomon.h"

namespace {

// Product in GF(256) by shift and add, independent of the log tables.
uint8_t slowMul(unsigned a, unsigned b, unsigned poly) {
  unsigned r = 0;
  while (b) {
    if (b & 1) r ^= a;
    b >>= 1;
    a <<= 1;
    if (a & 0x100) a ^= poly;
  }
  return uint8_t(r);
}

uint8_t slowPow2(int e, unsigned poly) {
  uint8_t r = 1;
  for (int i = 0; i < e; ++i) r = slowMul(r, 2, poly);
  return r;
}

// The codeword polynomial (first value the highest power) at x.
uint8_t evaluate(const std::vector<uint8_t>& c, uint8_t x, unsigned poly) {
  uint8_t r = 0;
  for (uint8_t v : c) r = uint8_t(slowMul(r, x, poly) ^ v);
  return r;
}

TEST(ReedSolomon, FieldsAreThePublishedOnes) {
  for (const QvGF256* f : {&QvFieldQR(), &QvFieldDataMatrix()}) {
    std::vector<int> seen(256, 0);
    for (int i = 0; i < 255; ++i) {
      EXPECT_EQ(f->exp(i), slowPow2(i, f->polynomial())) << i;
      ++seen[f->exp(i)];
      EXPECT_EQ(f->log(f->exp(i)), i);
    }
    for (int v = 1; v < 256; ++v) EXPECT_EQ(seen[size_t(v)], 1) << "alpha is not primitive, value " << v;
    for (unsigned a : {0u, 1u, 2u, 0x53u, 0xCAu, 0xFFu})
      for (unsigned b : {0u, 1u, 3u, 0x8Eu, 0xFFu})
        EXPECT_EQ(f->mul(uint8_t(a), uint8_t(b)), slowMul(a, b, f->polynomial()));
  }
  EXPECT_EQ(QvFieldQR().polynomial(), 0x11Du);
  EXPECT_EQ(QvFieldDataMatrix().polynomial(), 0x12Du);
}

TEST(ReedSolomon, PublishedGenerators) {
  // QR Code, 7 codewords: x^7 + a^87 x^6 + a^229 x^5 + a^146 x^4 + a^149 x^3
  // + a^238 x^2 + a^102 x + a^21.
  const QvReedSolomon qr(QvFieldQR(), 0, 7);
  const int qrLogs[7] = {87, 229, 146, 149, 238, 102, 21};
  for (int j = 0; j < 7; ++j) EXPECT_EQ(QvFieldQR().log(qr.generator(j)), qrLogs[j]) << j;
  // Data Matrix, 5 codewords (the standard lists them from the constant term: 228, 48, 15, 111, 62).
  const QvReedSolomon dm(QvFieldDataMatrix(), 1, 5);
  const int dm5[5] = {62, 111, 15, 48, 228};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(dm.generator(j), dm5[j]) << j;
}

TEST(ReedSolomon, PublishedCodewords) {
  // Data Matrix 10 x 10 of "123456".
  {
    const int data[3] = {142, 164, 186};
    int ec[5];
    QvReedSolomon(QvFieldDataMatrix(), 1, 5).encode(data, 3, ec);
    EXPECT_EQ(std::vector<int>(ec, ec + 5), (std::vector<int>{114, 25, 5, 88, 102}));
  }
  // QR Code 1-M of "01234567".
  {
    const uint8_t data[16] = {32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 17, 236, 17};
    uint8_t ec[10];
    QvReedSolomon(QvFieldQR(), 0, 10).encode(data, 16, ec);
    EXPECT_EQ(std::vector<uint8_t>(ec, ec + 10),
              (std::vector<uint8_t>{196, 35, 39, 119, 235, 215, 231, 226, 93, 23}));
  }
}

TEST(ReedSolomon, CodewordsVanishAtEveryRoot) {
  std::mt19937 rng(7);
  struct Case {
    const QvGF256* field;
    int firstRoot;
    int k;
    int n;
  } cases[] = {
      {&QvFieldQR(), 0, 7, 19},   {&QvFieldQR(), 0, 30, 118},  {&QvFieldQR(), 0, 68, 1},
      {&QvFieldDataMatrix(), 1, 5, 3}, {&QvFieldDataMatrix(), 1, 62, 156}, {&QvFieldDataMatrix(), 1, 68, 174},
      {&QvFieldDataMatrix(), 1, 255, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data(size_t(c.n));
    for (auto& v : data) v = uint8_t(rng());
    std::vector<uint8_t> ec(size_t(c.k));
    QvReedSolomon rs(*c.field, c.firstRoot, c.k);
    rs.encode(data.data(), c.n, ec.data());
    std::vector<int> dataInts(data.begin(), data.end()), ecInts(size_t(c.k));
    rs.encode(dataInts.data(), c.n, ecInts.data());
    std::vector<uint8_t> word = data;
    word.insert(word.end(), ec.begin(), ec.end());
    for (int i = 0; i < c.k; ++i) {
      EXPECT_EQ(evaluate(word, slowPow2(c.firstRoot + i, c.field->polynomial()), c.field->polynomial()), 0)
          << "k " << c.k << " root " << c.firstRoot + i;
      EXPECT_EQ(ecInts[size_t(i)], ec[size_t(i)]);
    }
  }
}

}  // namespace
