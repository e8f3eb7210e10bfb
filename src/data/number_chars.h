#pragma once

// The characters of NumberToText without a QString, for loops that parse the text straight back.
constexpr int NumberTextCapacity = 32;
// Writes the text into `buffer` (at least NumberTextCapacity chars, no terminator) and returns its length.
int NumberToChars(double value, char* buffer);
// The same, and the value that NumberFromText gives for the text written, without reading it again.
int NumberToChars(double value, char* buffer, double* readBack);
