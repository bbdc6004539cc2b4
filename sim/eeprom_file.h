// The EEPROM of the simulated sensor kept in a file, so that a set-up written
// with command 3 survives a restart. The file holds the 16 words as decimal
// numbers, one per line, in parameter order.
#pragma once

#include "models.h"

#include <string>

namespace tavrik::sim {

enum class EepromLoad { Loaded, Missing, Bad };

// Reads the 16 words from path. Missing: the file does not exist (words
// untouched). Bad: it exists but does not hold exactly 16 numbers 0 to 65535
// (words untouched, error says why).
EepromLoad LoadEeprom(const std::string& path, Words& words, std::string& error);

// Writes the words to path through a temporary file in the same directory
// and a rename, so that a reader sees either the old or the new set.
bool SaveEeprom(const std::string& path, const Words& words, std::string& error);

} // namespace tavrik::sim
