#pragma once

// The characters of NumberToText without a QString, for loops that parse the text straight back.
constexpr int NumberTextCapacity = 32;
// Writes the text into `buffer` (at least NumberTextCapacity chars, no terminator) and returns its length.
int NumberToChars(double value, char* buffer);
// The same, and the value that NumberFromText gives for the text written, without reading it again.
int NumberToChars(double value, char* buffer, double* readBack);
// The value that the 15-digit text of a number reads back as, for a number whose 15 significant digits end within
// four decimals (amounts and their sums), found without a decimal conversion; false for any other number.
bool ShortDecimalReadBack(double value, double* readBack);
