#include "codes2d/ReedSolomon.h"

#include <cstring>

QvGF256::QvGF256(unsigned polynomial) : polynomial_(polynomial) {
  unsigned v = 1;
  for (int i = 0; i < 255; ++i) {
    exp_[i] = exp_[i + 255] = uint8_t(v);
    log_[v] = i;
    v <<= 1;
    if (v & 0x100) v ^= polynomial;
  }
  log_[0] = 0;  // never read for 0: mul tests for it
}

const QvGF256& QvFieldQR() {
  static const QvGF256 field(0x11D);
  return field;
}

const QvGF256& QvFieldDataMatrix() {
  static const QvGF256 field(0x12D);
  return field;
}

QvReedSolomon::QvReedSolomon(const QvGF256& field, int firstRoot, int ecCount) : field_(&field) {
  k_ = ecCount < 1 ? 1 : ecCount > 255 ? 255 : ecCount;
  // g(x) = prod (x - alpha^(firstRoot + i)); poly[j] is the coefficient of
  // x^(degree - j), poly[0] the leading 1.
  uint8_t poly[256] = {1};
  for (int i = 0; i < k_; ++i) {
    const uint8_t root = field.exp(firstRoot + i);
    poly[i + 1] = 0;
    for (int j = i + 1; j >= 1; --j) poly[j] ^= field.mul(poly[j - 1], root);
  }
  for (int j = 0; j < k_; ++j) {
    gen_[j] = poly[j + 1];
    genLog_[j] = uint16_t(gen_[j] ? field.log(gen_[j]) : QvGF256::kZeroLog);
  }
}

template <typename T>
void QvReedSolomon::run(const T* data, int n, T* ec) const {
  // Shift register division: cell 0 holds the highest power of the
  // remainder. Each data codeword shifts the register by one and adds the
  // generator times the codeword that left it, in one pass.
  uint8_t cell[256];
  std::memset(cell, 0, sizeof cell);
  const int last = k_ - 1;
  for (int i = 0; i < n; ++i) {
    const uint8_t t = uint8_t(cell[0] ^ uint8_t(data[i]));
    if (t == 0) {
      std::memmove(cell, cell + 1, size_t(last));
      cell[last] = 0;
      continue;
    }
    const uint8_t* times = field_->powers() + field_->log(t);  // times[log g] = t * g
    for (int j = 0; j < last; ++j) cell[j] = uint8_t(cell[j + 1] ^ times[genLog_[j]]);
    cell[last] = times[genLog_[last]];
  }
  for (int j = 0; j < k_; ++j) ec[j] = T(cell[j]);
}

void QvReedSolomon::encode(const uint8_t* data, int n, uint8_t* ec) const { run(data, n, ec); }

void QvReedSolomon::encode(const int* data, int n, int* ec) const { run(data, n, ec); }
