// What every fuzz target shares: the shared records at their start values
// before each input, the floors connected, messages counted instead of shown,
// and a scratch folder of its own for the files an input becomes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzkit {

// Once per process: floors, quiet messages, the scratch folder.
void Start();
// Before each input: every shared record back at its start value.
void Reset();
// Writes bytes into a file of the scratch folder and gives its path.
std::string WriteScratch(const char* name, const uint8_t* data, size_t size);

}  // namespace fuzzkit
