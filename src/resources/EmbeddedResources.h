#pragma once

// The picture and fonts that the build compiles in: one byte array per file,
// named by its identifier (bg100_png, OpenSansRegular_ttf, ...), with its size
// beside it (bg100_pngSize, ...), and the lists of identifiers and source file
// names in the same order.
#include <BinaryData.h>

// The data of the resource with this identifier, its size stored in byteCount.
// The identifier is hashed (h = 31 h + c over its bytes, taken as signed) and
// only the hash is compared. Any other text, an empty text or a null pointer
// gives a null pointer and a byteCount of 0.
const char* resourceDataFor (const char* identifier, int& byteCount);

// The source file name of the resource with exactly this identifier (case
// sensitive), or a null pointer when none has it or the identifier is null.
const char* resourceFileNameFor (const char* identifier);
