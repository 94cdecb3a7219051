#pragma once

// For the store's own source files only: reads that go past a network
// client's caches to the server (O_DIRECT), for a handle that follows what
// other machines append to its file (FileHandle::followAppends).
//
// The kernel answers such a read as the end of the file, without asking
// anyone, when it starts at or past the size the client holds for the
// file; a read that starts below it goes to the server whole, and brings
// what the server has beyond that size too. So each read starts a byte
// below the client's size, when what is wanted lies past it, and the bytes
// before what is wanted are dropped. Network file systems take such reads
// at any offset and length. Some (a server that reads its own disk with the
// same flag) want them on block boundaries, into a buffer aligned the same
// way: they refuse an unaligned read with EINVAL, and from then on that
// handle reads whole blocks around what it needs.

#include <cstddef>
#include <cstdint>

#include "store/bytes.h"
#include "store/result.h"

namespace quorvel::detail {

// A descriptor of the file open as fd that reads past the client's caches,
// or -1 when the file system refuses one, at the open or at a first read.
[[nodiscard]] int OpenDirectReader(int fd);

// Where such reads stand: the descriptor, whether its file system wants
// whole blocks (set when it turns out to), and the size the client holds
// for the file just now, below which every read starts.
struct DirectRead {
    int fd = -1;
    bool& aligned;
    std::int64_t clientSize = 0;
};

// Moves up to count bytes at offset in one read; fewer when the server's
// file ends before them, none when the client holds the file as empty.
[[nodiscard]] Moved ReadDirectAt(const DirectRead& direct, char* buffer, std::size_t count,
                                 std::int64_t offset);

// What one read from position found of the server's file: where it ends
// (atEnd), or, when more than a read's worth lies beyond, how far it goes
// at least; seen is -1 when it could not be asked (the client holds the
// file as empty, or the file ends before the read's start) or the read
// failed (error set then).
struct DirectLook {
    std::int64_t seen = -1;
    bool atEnd = false;
    StoreResult error;
};
[[nodiscard]] DirectLook LookDirect(const DirectRead& direct, std::int64_t position);

}  // namespace quorvel::detail
