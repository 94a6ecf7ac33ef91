#include "platform/abc/ini_manager.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/files/paths.h"
#include "platform/files/small_file.h"
#include "platform/text/text.h"
#include "platform/window/window.h"

namespace abc {

namespace {

constexpr std::string_view kSectorSection = "__Dont_Touch_Me__";

// Four windows' geometry and their section list take a few hundred bytes;
// anything far past that is not ours to read (or to overwrite).
constexpr std::size_t kMaxIniBytes = 64 * 1024;

// What a window's position and size can be, in dialog units.
constexpr std::int32_t kMaxPosition = 32767;
constexpr std::int32_t kMaxSize = 32767;

// The file's lines; false when it is there but must be left alone.
bool read_lines(const std::string& file, std::vector<std::string>& lines) {
  lines.clear();
  std::string bytes;
  const files::SmallFile r = files::read_small_file(files::os_path(file), kMaxIniBytes, bytes);
  if (r == files::SmallFile::Refused) return false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

bool write_lines(const std::string& file, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes.append(l).append("\r\n");
  return files::write_small_file(files::os_path(file), bytes);
}

bool same_name(std::string_view a, std::string_view b) { return text::upper(a) == text::upper(b); }

// "[name]" -> name; not a section line: false.
bool section_of(std::string_view line, std::string_view& name) {
  line = text::trim(line);
  if (line.size() < 2 || line.front() != '[') return false;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = text::trim(line.substr(1, close - 1));
  return true;
}

// "key=value" -> key and value; not such a line: false.
bool entry_of(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = text::trim(line.substr(0, eq));
  value = text::trim(line.substr(eq + 1));
  return !key.empty();
}

bool yes(std::string_view v) { return same_name(text::trim(v), "Yes"); }
bool no(std::string_view v) { return same_name(text::trim(v), "No"); }

std::int64_t clamped(std::string_view v, std::int32_t low, std::int32_t high) {
  return std::clamp<std::int32_t>(text::to_long(v), low, high);
}

// The entry's number when the key is "Sectors_n" as the list writes it
// (n from 1, no leading zero); 0 otherwise.
std::int64_t sector_number(std::string_view key) {
  constexpr std::string_view kPrefix = "SECTORS_";
  if (key.size() <= kPrefix.size() || key.size() > kPrefix.size() + 10) return 0;
  if (text::upper(key.substr(0, kPrefix.size())) != kPrefix) return 0;
  const std::string_view digits = key.substr(kPrefix.size());
  if (digits[0] == '0') return 0;
  std::int64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// "key=value" set in the section: its line changed in place, or added at
// the end of its section, or a new section at the end.
void set_entry(std::vector<std::string>& lines, std::string_view section, std::string_view key,
               std::string_view value) {
  const std::string entry = std::string(key) + "=" + std::string(value);
  bool inside = false;
  std::size_t section_end = lines.size();  // where a new key of the section goes
  bool found_section = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view name, k, v;
    if (section_of(lines[i], name)) {
      if (inside) break;
      inside = same_name(name, section);
      if (inside) {
        found_section = true;
        section_end = i + 1;
      }
    } else if (inside) {
      if (entry_of(lines[i], k, v) && same_name(k, key)) {
        lines[i] = entry;
        return;
      }
      if (!text::blank(lines[i])) section_end = i + 1;
    }
  }
  if (found_section) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(section_end), entry);
  } else {
    std::string head(1, '[');
    head.append(section).push_back(']');
    lines.push_back(std::move(head));
    lines.push_back(entry);
  }
}

}  // namespace

void IniManager::Init(std::string_view file_name, int, int) {
  file_name_ = std::string(file_name);
  initialized_ = true;
  usable_ = read_lines(file_name_, lines_);
  sectors_.clear();
  // One pass over the lines, whatever count the list announces: the entries
  // 1..n that are there, in their order, each as its first line gives it.
  const std::int64_t n = text::to_long(Fetch(kSectorSection, "Sectors"));
  std::map<std::int64_t, std::string> entries;
  bool inside = false;
  for (const std::string& line : lines_) {
    std::string_view name, k, v;
    if (section_of(line, name)) {
      inside = same_name(name, kSectorSection);
    } else if (inside && entry_of(line, k, v)) {
      const std::int64_t i = sector_number(k);
      if (i >= 1 && i <= n) entries.emplace(i, std::string(v));
    }
  }
  for (auto& [i, entry] : entries) {
    if (!entry.empty()) sectors_.push_back(std::move(entry));
  }
  sectors_read_ = sectors_;
}

void IniManager::Kill() {
  if (initialized_ && sectors_ != sectors_read_) {
    std::vector<std::pair<std::string, std::string>> entries;
    entries.emplace_back("Sectors", text::int_text(static_cast<std::int64_t>(sectors_.size())));
    for (std::size_t i = 0; i < sectors_.size(); ++i) {
      entries.emplace_back("Sectors_" + text::int_text(static_cast<std::int64_t>(i + 1)), sectors_[i]);
    }
    update(kSectorSection, entries);
  }
  sectors_.clear();
  sectors_read_.clear();
  lines_.clear();
  initialized_ = false;
}

void IniManager::AddSector(std::string_view family, std::string_view item, int type) {
  std::string entry = std::string(family) + "," + std::string(item) + "," + text::int_text(type);
  if (std::find(sectors_.begin(), sectors_.end(), entry) == sectors_.end()) sectors_.push_back(std::move(entry));
}

std::string IniManager::Fetch(std::string_view section, std::string_view key, std::string_view fallback) const {
  bool inside = false;
  for (const std::string& line : lines_) {
    std::string_view name, k, v;
    if (section_of(line, name)) {
      inside = same_name(name, section);
    } else if (inside && entry_of(line, k, v) && same_name(k, key)) {
      return std::string(v);
    }
  }
  return std::string(fallback);
}

void IniManager::Update(std::string_view section, std::string_view key, std::string_view value) {
  update(section, {{std::string(key), std::string(value)}});
}

void IniManager::update(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries) {
  // Read again first, so that what another copy of the program wrote since
  // is kept; a file that is not ours to read is not ours to write either.
  std::vector<std::string> lines;
  if (!usable_ || !read_lines(file_name_, lines)) {
    usable_ = false;
    return;
  }
  for (const auto& [key, value] : entries) set_entry(lines, section, key, value);
  if (write_lines(file_name_, lines)) lines_ = std::move(lines);
}

void IniManager::RestoreWindow(std::string_view section, window::Window& w) {
  const std::string maximize = Fetch(section, "Maximize");
  if (!yes(maximize) && !no(maximize)) return;
  if (w.property(window::PROP_Maximize) == "1") w.set_property(window::PROP_Maximize, std::int64_t{0});
  const std::string x = Fetch(section, "XPos");
  if (!x.empty()) {
    // A damaged or hostile file's numbers become what a window can have:
    // on the screen's coordinate range, and never below its minimum size.
    w.set_property(window::PROP_Xpos, clamped(x, -kMaxPosition, kMaxPosition));
    w.set_property(window::PROP_Ypos, clamped(Fetch(section, "YPos"), -kMaxPosition, kMaxPosition));
    if (w.property(window::PROP_Resize) == "1") {
      const std::string width = Fetch(section, "Width");
      const std::string height = Fetch(section, "Height");
      const auto least = [&](int property) {
        return std::clamp<std::int32_t>(text::to_long(w.property(property)), 1, kMaxSize);
      };
      if (!width.empty()) w.set_property(window::PROP_Width, clamped(width, least(window::PROP_MinWidth), kMaxSize));
      if (!height.empty()) w.set_property(window::PROP_Height, clamped(height, least(window::PROP_MinHeight), kMaxSize));
    }
  }
  if (yes(maximize)) w.set_property(window::PROP_Maximize, std::int64_t{1});
  if (yes(Fetch(section, "Minimize"))) w.set_property(window::PROP_Iconize, std::int64_t{1});
}

void IniManager::SaveWindow(std::string_view section, window::Window& w) {
  const bool maximized = w.property(window::PROP_Maximize) == "1";
  const bool minimized = w.property(window::PROP_Iconize) == "1";
  std::vector<std::pair<std::string, std::string>> entries{{"Maximize", maximized ? "Yes" : "No"},
                                                            {"Minimize", minimized ? "Yes" : "No"}};
  if (!maximized && !minimized) {
    entries.emplace_back("XPos", w.property(window::PROP_Xpos));
    entries.emplace_back("YPos", w.property(window::PROP_Ypos));
    if (w.property(window::PROP_Resize) == "1") {
      entries.emplace_back("Width", w.property(window::PROP_Width));
      entries.emplace_back("Height", w.property(window::PROP_Height));
    }
  }
  update(section, entries);
  AddSector(section, "Window", 0);
}

}  // namespace abc
