#pragma once

// The heap for the start of the program. The first screen allocates a few MiB before its
// first frame (the fonts' tables and glyph caches, the window's backing store, pictures),
// and each new page of memory costs a fault when first touched, which on virtual machines
// is dear. Setting the heap up in one piece that the system may back with huge pages
// (where it offers them on request), its part below the first huge page filled at once,
// turns those hundreds of faults into a few.
namespace kit::StartHeap {

// Called first thing in main, before anything allocates much.
void prepare();

}  // namespace kit::StartHeap
