// Names as a disk that ignores letter case compares them, asked of the disk (see
// letter_case.h). The probes are the file layer's own hidden files (disk_probe.h).
#include "fenwix/platform/letter_case.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

#include "disk_probe.h"

namespace fw::platform {
namespace {

namespace fs = std::filesystem;

bool onlyAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool asciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char asciiSmall(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// The name with every ASCII letter in the other case: the spelling a folder is asked by.
std::string caseFlipped(std::string name) {
  for (char& c : name)
    if (asciiLetter(c)) c = static_cast<char>(c ^ 0x20);
  return name;
}

std::string smallLetters(std::string name) {
  for (char& c : name) c = asciiSmall(c);
  return name;
}

bool equalFoldingAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return asciiSmall(x) == asciiSmall(y);
         });
}

// The file at `name` in `folder`, as the folder resolves it (links not followed).
bool resolves(const fs::path& folder, std::string_view name, struct stat& st) {
  return ::lstat((folder / std::string(name)).c_str(), &st) == 0;
}

bool sameIdentity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder's answer to whether it ignores letter case, asked by a listed entry with an
// ASCII letter whose other spelling it does not list; nullopt where no entry can ask.
std::optional<bool> askedByListing(const fs::path& folder, const std::vector<std::string>& listed) {
  for (const std::string& n : listed) {
    if (std::none_of(n.begin(), n.end(), asciiLetter)) continue;
    const std::string other = caseFlipped(n);
    if (std::binary_search(listed.begin(), listed.end(), other)) continue;
    struct stat st {};
    return resolves(folder, other, st);
  }
  return std::nullopt;
}

// The ASCII probe: made with a tail of capitals, looked up with every ASCII letter flipped.
std::optional<bool> probedLetterCase(const fs::path& folder) {
  return AskByProbe(folder, {}, true, [](const fs::path& made) {
    struct stat st {};
    return resolves(made.parent_path(), caseFlipped(made.filename().string()), st);
  });
}

// The length of the UTF-8 sequence that starts with byte `b` (1 for a byte that starts none).
std::size_t sequenceLength(unsigned char b) {
  if (b >= 0xF0 && b <= 0xF4) return 4;
  if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
  if (b >= 0xC2) return 2;
  return 1;
}

// The parts in which `a` and `b` differ, whole characters, with one character of what they
// share before them where either would be empty.
std::pair<std::string_view, std::string_view> differingParts(std::string_view a,
                                                             std::string_view b) {
  std::size_t head = 0;
  while (head < a.size() && head < b.size()) {
    const std::size_t n = sequenceLength(static_cast<unsigned char>(a[head]));
    if (a.substr(head, n) != b.substr(head, n)) break;
    head += n;
  }
  // The common tail, back to a character's first byte.
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  while (tail > 0 && (static_cast<unsigned char>(a[a.size() - tail]) & 0xC0) == 0x80) --tail;
  if (a.size() - tail == head || b.size() - tail == head) {
    std::size_t back = head;  // one shared character before the parts
    while (back > 0 && (static_cast<unsigned char>(a[--back]) & 0xC0) == 0x80) {
    }
    head = back;
  }
  return {a.substr(head, a.size() - tail - head), b.substr(head, b.size() - tail - head)};
}

// Whether the disk takes `a` and `b` for one name: a probe made under `a`, looked up under `b`
// with the probe's own prefix and tail; by the parts that differ where the whole names leave no
// room. nullopt when no probe could be made.
std::optional<bool> probedSameName(const fs::path& folder, std::string_view a, std::string_view b) {
  const auto ask = [&folder](std::string_view x, std::string_view y) {
    return AskByProbe(folder, x, false, [&](const fs::path& made) {
      const std::string name = made.filename().string();
      const std::string start = kCaseProbePrefix;
      const std::string other =
          start + std::string(y) + name.substr(start.size() + x.size());  // "." and the tail
      struct stat st {};
      return resolves(folder, other, st);
    });
  };
  if (const std::optional<bool> whole = ask(a, b); whole || errno != ENAMETOOLONG) return whole;
  const auto [pa, pb] = differingParts(a, b);
  return ask(pa, pb);
}

}  // namespace

std::vector<std::string> ListedNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
       !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool IgnoresLetterCase(const std::filesystem::path& folder) {
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return IgnoresLetterCase(dir, ListedNames(dir));
}

bool IgnoresLetterCase(const std::filesystem::path& folder,
                       const std::vector<std::string>& listed) {
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  if (const std::optional<bool> asked = askedByListing(dir, listed)) return *asked;
  return probedLetterCase(dir).value_or(false);
}

bool MayBeOneName(std::string_view a, std::string_view b) {
  return !(onlyAscii(a) && onlyAscii(b)) || equalFoldingAscii(a, b);
}

bool SameNameThere(const std::filesystem::path& folder, std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (!MayBeOneName(a, b)) return false;
  const bool ascii = onlyAscii(a) && onlyAscii(b);
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  struct stat sa {
  }, sb{};
  const bool hasA = resolves(dir, a, sa), hasB = resolves(dir, b, sb);
  // One name that resolves and one that does not are two: the disk would find the one under
  // the other.
  if (hasA != hasB) return false;
  if (hasA && sameIdentity(sa, sb)) return true;
  if (!IgnoresLetterCase(dir)) return false;
  if (ascii) return true;
  return probedSameName(dir, a, b).value_or(true);
}

std::optional<std::string> ListedAs(const std::filesystem::path& folder, std::string_view name,
                                    const std::vector<std::string>& listed) {
  const std::string own(name);
  if (std::binary_search(listed.begin(), listed.end(), own)) return own;
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  struct stat st {};
  if (!resolves(dir, name, st)) return std::nullopt;
  // Resolved while unlisted: another spelling of a listed entry. One that differs in ASCII
  // letter case alone is it (there is at most one such on a disk that ignores case).
  const bool ascii = onlyAscii(name);
  for (const std::string& e : listed)
    if (ascii && onlyAscii(e) && equalFoldingAscii(e, name)) return e;
  // Else the entries that can be it, by what the disk says of each; then asked one by one.
  std::vector<std::string> maybe;
  for (const std::string& e : listed) {
    if (ascii && onlyAscii(e)) continue;
    struct stat se {};
    if (!resolves(dir, e, se)) continue;
    if (sameIdentity(se, st)) return e;
    if ((se.st_mode & S_IFMT) == (st.st_mode & S_IFMT) && se.st_size == st.st_size &&
        se.st_mtim.tv_sec == st.st_mtim.tv_sec && se.st_mtim.tv_nsec == st.st_mtim.tv_nsec)
      maybe.push_back(e);
  }
  for (const std::string& e : maybe)
    if (probedSameName(dir, e, name).value_or(maybe.size() == 1)) return e;
  // No entry listed is it: the driver answered from what it saw before (exFAT through FUSE
  // resolves a spelling for a moment after the file went under another).
  return std::nullopt;
}

bool ShowsCapitalsInSmallLetters(const std::filesystem::path& folder) {
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  return AskByProbe(dir, {}, true,
                    [&dir](const fs::path& made) {
                      const std::string name = made.filename().string();
                      const std::vector<std::string> listed = ListedNames(dir);
                      return !std::binary_search(listed.begin(), listed.end(), name) &&
                             std::binary_search(listed.begin(), listed.end(), smallLetters(name));
                    })
      .value_or(false);
}

std::optional<std::string> RefusedCharacter(const std::filesystem::path& folder,
                                            std::string_view name, int error) {
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  // A folder that takes no probe at all refused the name for a reason of its own.
  if (!AskByProbe(dir, {}, false, [](const fs::path&) { return true; })) return std::nullopt;
  std::vector<std::string> tried;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n =
        std::min(sequenceLength(static_cast<unsigned char>(name[i])), name.size() - i);
    const std::string c(name.substr(i, n));
    i += n;
    const auto u = static_cast<unsigned char>(c.front());
    if ((n == 1 && (asciiLetter(c.front()) || (u >= '0' && u <= '9'))) ||
        std::find(tried.begin(), tried.end(), c) != tried.end())
      continue;
    tried.push_back(c);
    if (!AskByProbe(dir, c, false, [](const fs::path&) { return true; }) && errno == error)
      return c;
  }
  return std::nullopt;
}

}  // namespace fw::platform
