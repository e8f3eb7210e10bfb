#pragma once

// A seam for tests: makes the next file writes of the store fail at a chosen step, as a full disk, a pulled
// cable or a crash between two steps would, so that a test can check that the old file stays whole.
enum class FileFault {
    None,
    WriteFails,   // writing stops after half of the bytes
    ReplaceFails, // the finished new file cannot take the old one's place
};

// Applies to every write until set back to FileFault::None.
void SetFileFaultForTesting(FileFault fault);
FileFault CurrentFileFault();
