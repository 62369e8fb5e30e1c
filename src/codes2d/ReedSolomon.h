// Reed-Solomon error correction over GF(256), the one copy that the matrix
// codes share. A code is fixed by the field polynomial (QR Code 0x11D, Data
// Matrix 0x12D), the power of the first generator root (QR 0, Data Matrix 1)
// and the number of error-correction codewords.
#pragma once

#include <cstdint>

// GF(256) built on a primitive field polynomial of degree 8 (with its x^8
// term, e.g. 0x11D), alpha = 2.
class QvGF256 {
 public:
  explicit QvGF256(unsigned polynomial);
  unsigned polynomial() const { return polynomial_; }
  // alpha to the power i, for any i >= 0.
  uint8_t exp(int i) const { return exp_[i % 255]; }
  // The power of alpha that gives a (a must not be 0).
  int log(uint8_t a) const { return log_[a]; }
  uint8_t mul(uint8_t a, uint8_t b) const {
    return a == 0 || b == 0 ? 0 : exp_[log_[a] + log_[b]];
  }
  // alpha to the power i for 0 <= i < 510 (a sum of two logs), no reduction;
  // 0 for kZeroLog <= i < kZeroLog + 255, so that a log of kZeroLog stands
  // for the factor 0 in a product without a test.
  uint8_t expOfSum(int i) const { return exp_[i]; }
  const uint8_t* powers() const { return exp_; }  // the table expOfSum reads
  static constexpr int kZeroLog = 512;

 private:
  unsigned polynomial_;
  // Two periods, so that log a + log b needs no reduction, then zeros.
  uint8_t exp_[kZeroLog + 256] = {};
  int log_[256];
};

// The two fields in use, made on first use.
const QvGF256& QvFieldQR();          // x^8 + x^4 + x^3 + x^2 + 1 (0x11D)
const QvGF256& QvFieldDataMatrix();  // x^8 + x^5 + x^3 + x^2 + 1 (0x12D)

// A Reed-Solomon code with ecCount (1 to 255) error-correction codewords:
// the generator is the product of (x - alpha^i) for i = firstRoot to
// firstRoot + ecCount - 1.
class QvReedSolomon {
 public:
  QvReedSolomon(const QvGF256& field, int firstRoot, int ecCount);
  int ecCount() const { return k_; }
  // Generator coefficient j (0 to ecCount - 1) belongs to x^(ecCount - 1 - j);
  // the leading 1 is not stored.
  uint8_t generator(int j) const { return gen_[j]; }
  // The ecCount error-correction codewords of n data codewords (the
  // remainder of data * x^ecCount divided by the generator, highest power
  // first). Data values are taken modulo 256.
  void encode(const uint8_t* data, int n, uint8_t* ec) const;
  void encode(const int* data, int n, int* ec) const;

 private:
  template <typename T>
  void run(const T* data, int n, T* ec) const;

  const QvGF256* field_;
  int k_;
  uint8_t gen_[255];
  uint16_t genLog_[255];  // log of each coefficient, QvGF256::kZeroLog for a zero one
};
