/*
 * Converts between the runtime's path strings and std::filesystem paths, and builds SETPATH, PATH,
 * LONGPATH, SHORTPATH and same_file on that conversion. Every path from the runtime goes through
 * os_path, which passes it through text::clip and turns its separators into the platform's.
 * Results go back to strings through system_form. full_form builds the absolute, normalized form
 * that LONGPATH and SHORTPATH return. On Windows that form is then handed to GetLongPathNameW or
 * GetShortPathNameW.
 */
#include "platform/files/paths.h"

#include <system_error>

#include "platform/files/errors.h"
#include "platform/text/text.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/text/windows_text.h"
#endif

namespace files {

namespace {

#ifdef _WIN32
// A name the code page cannot hold comes back with "?": it then fails to
// open rather than naming another file.
std::string system_form(const std::filesystem::path& p) { return text::win::narrow(p.wstring()); }
#else
std::string system_form(const std::filesystem::path& p) { return p.string(); }

// True only for a letter followed by ':' at the start, e.g. "C:data" or "c:\x"; a single character
// or "1:" gives false.
bool drive_prefix(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}
#endif

// An empty path stands for the current directory, and any failure of current_path or absolute
// gives an empty string. On Linux, "C:\a\..\b\" becomes "/a/../b/", then normalizes to "/b/", and
// loses its empty filename to give "/b". "/" has no relative path and stays "/".
std::string full_form(std::string_view runtime_path) {
  std::error_code ec;
  std::filesystem::path p = runtime_path.empty() ? std::filesystem::current_path(ec) : os_path(runtime_path);
  if (ec) return {};
  std::filesystem::path full = std::filesystem::absolute(p, ec);
  if (ec) return {};
  full = full.lexically_normal();
  // "dir/" and "dir" are the same directory; the runtime gives it without the
  // closing separator (a root keeps its own).
  if (!full.has_filename() && full.has_relative_path()) full = full.parent_path();
  return system_form(full.make_preferred());
}

}  // namespace

std::filesystem::path os_path(std::string_view runtime_path) {
  std::string p(text::clip(runtime_path));
#ifdef _WIN32
  for (char& c : p)
    if (c == '/') c = '\\';
  return std::filesystem::path(text::win::widen(p));
#else
  // Drops the letter and colon, so "C:\data" becomes "\data" and then "/data", while "C:data"
  // stays relative as "data".
  if (drive_prefix(p)) p.erase(0, 2);
  for (char& c : p)
    if (c == '\\') c = '/';
#endif
  return std::filesystem::path(p);
}

std::string runtime_form(const std::filesystem::path& os) {
  std::string p = os.string();
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

bool setpath(std::string_view path) {
  std::filesystem::path p = os_path(path);
  std::error_code ec;
  // An empty result of os_path is refused as path-not-found rather than handed to current_path.
  if (p.empty()) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
  } else {
    std::filesystem::current_path(p, ec);
  }
  if (ec) {
    set_error(kPathNotFound);
    return false;
  }
  clear_error();
  return true;
}

bool same_file(std::string_view a, std::string_view b) {
  const std::filesystem::path pa = os_path(a), pb = os_path(b);
  if (pa.empty() || pb.empty()) return false;
  std::error_code ec;
  const bool same = std::filesystem::equivalent(pa, pb, ec);
  // Any error, such as either path missing, gives false whatever equivalent returned, and no error
  // state is posted.
  return !ec && same;
}

std::string path() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::current_path(ec);
  if (ec) return {};
  return system_form(p.make_preferred());
}

namespace {

#ifdef _WIN32
// The form Windows gives for an existing path; the full form when it has none.
std::string windows_form(std::string_view path, DWORD(WINAPI* convert)(LPCWSTR, LPWSTR, DWORD)) {
  // The buffer holds MAX_PATH*4 wide characters. A result of 0 (failure) or one at least that size
  // (more room needed) returns the full form instead.
  const std::string full = full_form(path);
  const std::wstring wide = text::win::widen(full);
  wchar_t buffer[MAX_PATH * 4];
  const DWORD n = convert(wide.c_str(), buffer, MAX_PATH * 4);
  return n > 0 && n < MAX_PATH * 4 ? text::win::narrow(std::wstring_view(buffer, n)) : full;
}
#endif

}  // namespace

std::string longpath(std::string_view path) {
#ifdef _WIN32
  return windows_form(path, GetLongPathNameW);
#else
  return full_form(path);
#endif
}

std::string shortpath(std::string_view path) {
#ifdef _WIN32
  return windows_form(path, GetShortPathNameW);
#else
  return full_form(path);
#endif
}

}  // namespace files
