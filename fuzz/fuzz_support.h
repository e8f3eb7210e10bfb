#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// A program folder for the targets that read real files: made once per process, removed at its end.
const QString& FuzzFolder();

// Replaces the file's content with the input (relative to the fuzz folder).
void WriteFuzzFile(const QString& name, const uint8_t* data, size_t size);

// Stops the run with a message when a property of the readers does not hold: libFuzzer keeps the input.
[[noreturn]] void FuzzFailure(const char* what, const QString& detail = {});
#define FUZZ_CHECK(condition, detail)                                                                                \
    do {                                                                                                             \
        if (!(condition))                                                                                            \
            FuzzFailure(#condition, detail);                                                                         \
    } while (false)
