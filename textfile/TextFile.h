#pragma once

// The text-file layer: the eight encodings that the read and the save choice
// offer, reading a file into rows, the UTF-8 guess of the open command, writing
// rows in an encoding without ever losing the old file, and the names of the
// files written next to the source. No Qt here; the converters are ICU's
// (ANSEL's table is ours).
// Each concern has a header of its own; this one brings them all.

#include "Decode.h"
#include "Encode.h"
#include "Encodings.h"
#include "FileIo.h"
#include "OutputNames.h"
#include "Utf8Rows.h"
