#pragma once
// A generated file in the shape the genealogy program Holger 8 exports: its
// header without a submitter link, "Lineage-Linked" in mixed case, underscore
// tags, tags GEDCOM does not define (REMA, FORE, PARI, COMM), bare events,
// empty TITL, TYPE and CONT rows, media links with FORM before FILE, and dates
// in the shapes people type. Persons come in families of four, so every
// pointer names an existing record.

#include <string_view>

#include "LineList.h"

namespace kvistra::bench {

// Appends the whole file (header, submitter, persons, families, trailer).
void WriteExporterFile(LineSink& out, int persons, std::u16string_view version);

}  // namespace kvistra::bench
