#include "names/file_pair_writing.h"

#include <iostream>

#include "common/fd_write.h"
#include "common/file_replacement.h"
#include "common/os_error.h"
#include "names/file_pair_marks.h"
#include "names/graph_files.h"

namespace loopfinder::names {
namespace {

// One of the pair: where it goes, its replacement under way, and what failed.
struct PairFile {
    const std::string* path = nullptr;
    FileReplacement replacement;
    int error = 0;
};

bool open(PairFile& file) {
    file.replacement = openFileReplacement(*file.path, file.error);
    return file.replacement.fd >= 0;
}

// A piece taker that writes to the file, and takes a digest of what it wrote when asked.
TakePiece writerTo(PairFile& file, DataDigest* digest) {
    return [&file, digest](std::string_view piece) {
        if (digest != nullptr) {
            addToDigest(*digest, piece);
        }
        file.error = writeAll(file.replacement.fd, piece.data(), piece.size());
        return file.error == 0;
    };
}

bool sync(PairFile& file) {
    file.error = syncFileReplacement(file.replacement);
    return file.error == 0;
}

bool commit(PairFile& file) {
    file.error = commitFileReplacement(file.replacement);
    return file.error == 0;
}

void reportFailure(const PairFile& file) {
    std::cerr << "loopfinder-names: " << *file.path << ": "
              << (file.error > 0 ? describeOsError(file.error) : "the write made no progress")
              << "\n";
}

}  // namespace

bool writeFilePair(const NamedGraph& graph, std::span<const std::uint64_t> chain,
                   const std::string& data_path, const std::string& names_path) {
    PairFile data;
    data.path = &data_path;
    PairFile names;
    names.path = &names_path;
    DataDigest digest;
    bool written = false;
    // A refused allocation on the way ends the run (main reports it), but leaves no temporary
    // file behind and the earlier pair as it was.
    try {
        written = open(data) && open(names) &&
                  writeDataText(graph, chain, writerTo(data, &digest)) && sync(data) &&
                  writeNamesText(graph, digest, writerTo(names, nullptr)) && sync(names) &&
                  commit(data) && commit(names);
    } catch (...) {
        abandonFileReplacement(data.replacement);
        abandonFileReplacement(names.replacement);
        throw;
    }
    if (written) {
        return true;
    }
    reportFailure(data.error != 0 ? data : names);
    abandonFileReplacement(data.replacement);
    abandonFileReplacement(names.replacement);
    return false;
}

}  // namespace loopfinder::names
