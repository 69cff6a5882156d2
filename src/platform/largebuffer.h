#pragma once
// Advice for a large buffer that is about to be written from its start, such as the song table of a
// load or an inflated database. Each first write to a page of fresh memory traps into the system,
// and in a virtual machine each trap costs microseconds: tens of thousands of them took a fifth of
// a large load. Backed by huge pages, the same buffer needs one trap per two megabytes.
//
// Only advice: where the system offers no huge pages, or refuses, the buffer works as before.

#include <cstddef>

// Asks for huge pages for the whole huge pages that lie inside [begin, begin + length). Call it
// before the range is first written; pages already present keep their size.
void adviseHugePages(void* begin, std::size_t length);
