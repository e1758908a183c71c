// Disks that ignore letter case. FAT and exFAT (and a folder of a disk that folds case) find
// "Result.txt" when asked for "RESULT.TXT": one file under both names. Which letters a disk
// folds is its own table (exFAT keeps one on the disk itself; ı and I, ſ and S, µ and Μ are two
// names there, ừ and Ừ one), so no table of ours says it: the disk is asked. A name that a
// folder resolves (it stats) while its listing holds no entry spelt so is another spelling of
// a listed entry; whether two names are one is asked of the disk with a hidden file of the
// program's own, made under the one and looked up under the other. Some drivers (exFAT
// through FUSE) give each spelling asked for an inode number of its own, so that the file's
// identity cannot tell that two names are one file: only what the folder does can.
//
// Every disk that ignores letter case ignores it in the letters of ASCII, and none takes one
// ASCII letter for another: two names of ASCII alone are one name there when they differ in
// letter case alone. That is what lets a disk that tells case apart (ext4) be answered by one
// lookup of a listed name, with nothing made there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::platform {

// Every probe's name starts so, a random tail of letters and digits after it
// (".fenwix5-case.a1B2c3", or with the name asked about ".fenwix5-case.Ừ.a1B2c3"). It lives for
// a few system calls and is removed at once; one a killed process left is removed with the
// abandoned replacements (RemoveAbandonedReplacements).
inline constexpr const char* kCaseProbePrefix = ".fenwix5-case.";

// True when the disk of `folder` takes a name in another letter case for a file it holds.
// Asked by an entry the folder lists, looked up in the other case of its ASCII letters where
// the folder lists no entry so spelt; where no entry can ask, by a probe (a hidden file of the
// program's own, never a file of the user's) made there and looked up in another spelling.
// False when the folder cannot be read, or holds nothing to ask by and may not be written.
// Asked anew at each call (a stick put in where another was may get the same device and inode
// numbers).
bool IgnoresLetterCase(const std::filesystem::path& folder);
// The same, asked with the folder's listing already read (ListedNames).
bool IgnoresLetterCase(const std::filesystem::path& folder, const std::vector<std::string>& listed);

// False for two names that no disk takes for one, known without asking one: names of ASCII
// alone that differ in more than letter case. True for any other two (the disk may).
bool MayBeOneName(std::string_view a, std::string_view b);

// True when the disk of `folder` takes the names `a` and `b` (UTF-8) for one name there, asked
// of the disk: equal names are one; names of ASCII alone only when they differ in letter case
// alone and the disk ignores it; a name that resolves is never one with a name that does not;
// any other two are asked by a probe made under `a` and looked up under `b` (by the parts in
// which they differ, where the whole names would be too long for a probe). Where no probe can
// be made there, two names the disk folds case for are taken for one.
bool SameNameThere(const std::filesystem::path& folder, std::string_view a, std::string_view b);

// The entry of `listed` (the names `folder` lists, sorted) that the disk takes `name` for:
// `name` itself when it is listed; else, when the folder resolves `name`, the listed entry
// that is that file (the one spelling of it in another letter case alone, or else the entries
// whose kind, size and time match, asked of the disk one by one). nullopt when the folder does
// not resolve `name`, or no listed entry is it (a driver may resolve a spelling for a moment
// after its file went under another: exFAT through FUSE does).
std::optional<std::string> ListedAs(const std::filesystem::path& folder, std::string_view name,
                                    const std::vector<std::string>& listed);

// The names `folder` lists, sorted (empty when it cannot be read).
std::vector<std::string> ListedNames(const std::filesystem::path& folder);

// True when the disk of `folder` shows a name made in capitals in small letters (a share or
// a disk that keeps no letter case of its own), so that the program's names, made in capitals,
// are listed there in small letters: asked by a probe made with a tail in capitals and looked
// for in the listing. False on a disk that keeps the case each name was made with (exFAT), or
// where no probe can be made.
bool ShowsCapitalsInSmallLetters(const std::filesystem::path& folder);

// A character of the file name `name` that the disk of `folder` refuses in a name, as it
// refused `name` with `error` (exFAT through FUSE says ENOENT for "a:b", the kernel's FAT
// EINVAL): each character of the name but ASCII letters and digits is tried in a probe there,
// and the first that the disk refuses with that same error is returned (UTF-8). nullopt when
// the folder takes a probe of none of them refused so, or takes no probe at all (a missing or
// read-only folder: the error is not the name's).
std::optional<std::string> RefusedCharacter(const std::filesystem::path& folder,
                                            std::string_view name, int error);

}  // namespace fw::platform
