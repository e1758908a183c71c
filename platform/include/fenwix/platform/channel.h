// The few things the program and the engines it loads share while a run goes: how many
// writes the disk refused for want of space, how many syncs were made, and the file that records
// what the run puts in place in its working folder. Each engine library carries its own copy of the
// platform layer; these live once in the process, in a small shared library that every copy links,
// so that an engine's writes count and are recorded where the program looks, without the
// environment (which other threads may read while it changes). Reached through files.h
// (SpaceRefusals, NoteWriteError, SyncsMade, SyncOpenFile, SetRunRecord, RunRecord); called
// directly by nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define FW_CHANNEL_API __attribute__((visibility("default")))
#else
#define FW_CHANNEL_API
#endif

namespace fw::platform {
// Its file in the program folder.
inline constexpr const char* kChannelLibraryFile = "libfenwix5-channel.so";
}  // namespace fw::platform

extern "C" {

FW_CHANNEL_API void fw_channel_note_refusal();
FW_CHANNEL_API std::uint64_t fw_channel_refusals();
FW_CHANNEL_API void fw_channel_note_sync();
FW_CHANNEL_API std::uint64_t fw_channel_syncs();
// The run's record, empty for none; a copy of it into `buffer` (terminated) when it fits in
// `capacity`, and its length in any case.
FW_CHANNEL_API void fw_channel_set_record(const char* path);
FW_CHANNEL_API std::size_t fw_channel_record(char* buffer, std::size_t capacity);

}  // extern "C"
