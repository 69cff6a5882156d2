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

// The program also holds whole songs in memory (a copy tagged on its way, a song whose tags are
// rewritten) and makes several buffers of a song's size for each. By default the C library gives
// every buffer above a few hundred kilobytes fresh pages of its own and returns them when it is
// freed, so each song's buffers trap page by page anew: a synchronisation of 300 songs of a few
// megabytes spent nine tenths of its time so. This lets buffers up to the size of the songs held in
// memory come from memory the program keeps, so that the next song's buffers reuse the pages of the
// last. Called once at the start, before other threads run.
void keepMemoryForLargeBuffers();

// Most of the memory a large run takes is small objects: the tracks of a 50,000-song library and
// their texts, some 150 MB. Where the system gives huge pages only to memory that asks for them,
// this grows the heap by 120 MB of untouched room that asks, so that filling it costs one trap per
// two megabytes instead of one per four kilobytes: a synchronisation with nothing to do took half
// as long. The room costs no memory until it is used. Called once at the start, after
// keepMemoryForLargeBuffers and before other threads run.
void reserveHeapOnHugePages();
