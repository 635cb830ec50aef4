#pragma once

#include <string>
#include <string_view>

namespace tarvika {

// Replaces the file at `path` with `bytes` so that a reader sees either the old file or the new one,
// never a mix, also across a crash: a new temporary beside the target is written, flushed and renamed
// over it, then the folder is flushed.
// - The old file's permission bits (and, for root, its owner) stay; a new file gets the usual
//   0666 less the umask.
// - When `path` is a symbolic link, the file it ends in is replaced and the link stays.
// - A file or folder with no write bit for anyone is refused (EACCES), even for root; so is a path
//   that names something other than a regular file.
// - On failure the old file is untouched and no temporary is left behind. Temporaries of the same
//   name pattern that a killed earlier save left are removed; those of a save still running are not.
// Throws FileError naming `path`.
void replaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace tarvika
