#pragma once
// The number of files the program may hold open. A copy waits for its group's flush with its file
// open (a file without a name lives only as long as it is open), so this number bounds how many
// copies can share one flush: each flush costs a trip to the disk, which for small songs is most of
// what their copy costs.

#include <cstddef>

// Raises the program's own limit on open files to the most the system lets it have. The usual
// default of 1,024 is kept low for programs that still wait on files with select(), which this
// one does not. Called once at the start; where the system refuses, the limit stays as it was.
void raiseOpenFileLimit();
// Puts back the limit the program was started with, for a program it starts (in the child, between
// fork and exec: only a system call here), which may still use select().
void restoreOpenFileLimit();

// How many more files the program may open under its present limit, keeping reserve of them for
// everything else it does (its library, its log, the files it reads); 0 when reserve is all there is.
std::size_t openFilesToSpare(std::size_t reserve);
