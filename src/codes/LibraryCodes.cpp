// Check digits of the library and MSI numbers.
#include <cstring>

#include "state/Shared.h"
#include "codes/Encoders.h"

int MSICheckMod10(char* text) {
  // The text may be any code buffer of kMainCodeSize bytes; its length is
  // taken up to the terminator.
  const int n = int(strnlen(text, kMainCodeSize - 1));
  if (n + 1 >= kMainCodeSize) return 0;  // no room for the digit
  int sum = 0;
  for (int i = n - 1, k = 0; i >= 0; --i, ++k) {
    const int d = static_cast<unsigned char>(text[i]) - '0';
    if (k % 2 == 0) {
      const int twice = 2 * d;  // the last digit and every second one to its left
      sum += twice / 10 + twice % 10;
    } else {
      sum += d;
    }
  }
  text[n] = char('0' + ((10 - sum % 10) % 10 + 10) % 10);
  text[n + 1] = 0;
  ++len1;
  ++len11;
  return 0;
}
