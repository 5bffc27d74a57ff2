#pragma once

#include <string>

namespace loopfinder {

// A file written under a temporary name in the folder of the file it replaces and renamed over
// it once complete, so that nobody ever finds the file half written: not a run started while
// another writes it, not a viewer, and not the user after a stop signal, which leaves the
// previous file as it was. Where the folder refuses a temporary file (no permission, a read-only
// file system) but the file itself can be written (a read-only folder that holds a writable
// file), and where the path names something other than a plain file (a link, a FIFO, a device,
// a folder), the file is written in place, as a plain open would; a failed write can then leave
// it cut short. A full disk or any other failure to make the temporary file is a failure to
// open, and a plain file that the user may not write is not replaced.
struct FileReplacement {
    std::string path;
    std::string temporary;  // empty when written in place
    int fd = -1;
};

// Opens the file to write; on failure returns a replacement whose fd is -1, with `error` set to
// the reason. New files get the mode that open(2) with 0666 gives under the umask.
FileReplacement openFileReplacement(const std::string& path, int& error);

// Makes the file's bytes durable (fsync(2)) before it is renamed into place, for files that
// must be whole together after a crash too; 0, or the errno of what failed. A file written in
// place that cannot be synchronised (a device, a pipe) gives 0.
int syncFileReplacement(const FileReplacement& replacement);

// Closes the file and renames it into place; 0, or the errno of what failed, after which the
// temporary file is gone.
int commitFileReplacement(FileReplacement& replacement);

// Closes the file and removes the temporary one, leaving the file at `path` as it was.
void abandonFileReplacement(FileReplacement& replacement);

// Async-signal-safe: removes the temporary file of the replacement under way, if any, for a
// stop that ends the process before it is committed or abandoned.
void removeTemporaryFileOnStop();

}  // namespace loopfinder
