// Start-up of a program that writes files, and the temporaries of the run.
//
// A program calls start_up() first thing in main(). Files are replaced
// through temporaries (RealFileSystem::open_temp); these functions create,
// settle and remove them, and keep a table of those not yet settled, so that
// an interrupted run removes what it leaves unfinished.
//
// The table is the process's only mutable global state: a signal handler
// can reach nothing else. It lives in interrupt.cpp and nowhere else.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vorn {

// Makes the process safe to write files from:
//  - a standard descriptor (0, 1, 2) that is closed is opened on /dev/null,
//    so that no file the program opens later takes its number (and gets the
//    console text, say);
//  - SIGXFSZ is ignored: a write past a file-size limit (ulimit -f) fails
//    with EFBIG and takes the program's error path instead of ending the
//    process halfway;
//  - under a limit on the address space, every thread allocates from one
//    memory arena (see interrupt.cpp);
//  - SIGPIPE is ignored: a write to a closed pipe fails with EPIPE and is
//    a write error like any other;
//  - SIGINT, SIGTERM and SIGHUP remove the temporaries not yet settled and
//    then end the process as the signal would have (a signal that was
//    ignored when the program started, as under nohup, stays ignored).
// False (with a line on standard error, naming `program`, where one can be
// written) when /dev/null cannot be opened for a closed descriptor; the
// program should then stop.
bool start_up(const char* program);

// Creates a fresh file from the mkstemp template `templ` (its trailing
// XXXXXX are replaced) and enters it in the table in one step that no
// interrupt can split. Returns the open descriptor, or -1 (errno set) when
// the file cannot be created or the table is full.
int create_temporary(std::string& templ);

// Renames the temporary over `final_path`; once renamed it is no longer in
// the table. On failure it stays there (and in the folder) for
// remove_temporary.
bool settle_temporary(const std::string& temp, const std::string& final_path);

// Renames each temporary over its final name, in order, as one step that
// no interrupt splits (the interrupt signals are held until the last one is
// renamed). Stops at the first rename that fails; returns how many were
// made.
size_t settle_temporaries(const std::vector<std::pair<std::string, std::string>>& moves);

// Unlinks `path` and, if it is a temporary in the table, takes it out.
void remove_temporary(const std::string& path);

}  // namespace vorn
