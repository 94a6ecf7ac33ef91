// The INI manager: values found without regard to case and written in place,
// the window geometry restored and saved by its rules, and the section list
// written back only when it changed.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/abc/ini_manager.h"
#include "platform/window/window.h"
#include "tests/platform/files/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using window::PROP_Height;
using window::PROP_Iconize;
using window::PROP_Maximize;
using window::PROP_Width;
using window::PROP_Xpos;
using window::PROP_Ypos;

class IniManagerTest : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    fs::current_path(dir_);
  }
  std::string ini() const { return read(dir_ / "quillomar.INI"); }

  // Designed geometry 10,20,300,200: restoring leaves these values wherever the file gives
  // nothing, and resizable decides whether width and height are restored and saved.
  static window::WindowDef def(bool resizable) {
    return window::WindowDef{.label = "W", .at = {10, 20, 300, 200}, .resizable = resizable};
  }
  // Joins position and size, adding " max" or " min" when those flags are set, so a whole layout
  // compares as one string.
  static std::string geometry(const window::Window& w) {
    return w.property(PROP_Xpos) + "," + w.property(PROP_Ypos) + "," + w.property(PROP_Width) + "," +
           w.property(PROP_Height) + (w.property(PROP_Maximize) == "1" ? " max" : "") +
           (w.property(PROP_Iconize) == "1" ? " min" : "");
  }
};

TEST_F(IniManagerTest, ValuesAreFoundWithoutCaseAndWrittenInPlace) {
  write(dir_ / "quillomar.INI", "; kept\r\n[Main]\r\nXPos = 5\r\n\r\n[Other]\r\nx=1\r\n");
  abc::IniManager m;
  m.Init(".\\quillomar.INI");
  EXPECT_EQ(m.Fetch("MAIN", "xpos"), "5");
  EXPECT_EQ(m.Fetch("Main", "YPos", "none"), "none");
  // An update to an existing key rewrites its line with the key spelled as given here (XPOS, not
  // XPos) and without the spaces around '='. A new key goes after the section's last value and
  // before its blank line, a new section goes at the end, and the comment line is kept.
  m.Update("main", "XPOS", "7");
  m.Update("Main", "YPos", "8");
  m.Update("New", "A", "b");
  EXPECT_EQ(ini(), "; kept\r\n[Main]\r\nXPOS=7\r\nYPos=8\r\n\r\n[Other]\r\nx=1\r\n[New]\r\nA=b\r\n");
}

TEST_F(IniManagerTest, WindowGeometryIsRestoredByItsRules) {
  struct Case {
    std::string section;  // the file's [Main] lines
    bool resizable;
    std::string expected;
  };
  // Nothing is restored without a Maximize value, even when XPos is there. With XPos, position is
  // restored, and width and height too but only for a resizable window. Without XPos, position and
  // size stay as designed, though the Minimize flag still applies.
  const std::vector<Case> cases = {
      {"", true, "10,20,300,200"},                                    // no section: nothing
      {"XPos=1\r\nYPos=2\r\n", true, "10,20,300,200"},                // no Maximize: nothing
      {"Maximize=No\r\nXPos=1\r\nYPos=2\r\nWidth=33\r\nHeight=44\r\n", true, "1,2,33,44"},
      {"Maximize=No\r\nXPos=1\r\nYPos=2\r\nWidth=33\r\nHeight=44\r\n", false, "1,2,300,200"},
      {"Maximize=Yes\r\nXPos=1\r\nYPos=2\r\n", true, "1,2,300,200 max"},
      {"Maximize=No\r\nMinimize=Yes\r\n", true, "10,20,300,200 min"},
      {"Maximize=no\r\nWidth=33\r\n", true, "10,20,300,200"},         // no XPos: position and size stay
  };
  for (const Case& c : cases) {
    // An empty section writes an empty file, so the first row covers a file that exists but has no
    // [Main].
    write(dir_ / "quillomar.INI", c.section.empty() ? "" : "[Main]\r\n" + c.section);
    abc::IniManager m;
    m.Init(".\\quillomar.INI");
    window::Window w(def(c.resizable));
    m.RestoreWindow("Main", w);
    EXPECT_EQ(geometry(w), c.expected) << c.section;
  }
}

TEST_F(IniManagerTest, WindowGeometryIsSavedByItsRules) {
  struct Case {
    bool resizable, maximized, minimized;
    std::string expected;
  };
  // A resizable, normal window saves both flags, position and size; a non-resizable one leaves out
  // Width and Height; a maximized or minimized one saves only the two flags.
  const std::vector<Case> cases = {
      {true, false, false, "[Main]\r\nMaximize=No\r\nMinimize=No\r\nXPos=10\r\nYPos=20\r\nWidth=300\r\nHeight=200\r\n"},
      {false, false, false, "[Main]\r\nMaximize=No\r\nMinimize=No\r\nXPos=10\r\nYPos=20\r\n"},
      {true, true, false, "[Main]\r\nMaximize=Yes\r\nMinimize=No\r\n"},
      {true, false, true, "[Main]\r\nMaximize=No\r\nMinimize=Yes\r\n"},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "quillomar.INI");
    abc::IniManager m;
    m.Init(".\\quillomar.INI");
    window::Window w(def(c.resizable));
    if (c.maximized) w.set_property(PROP_Maximize, std::int64_t{1});
    if (c.minimized) w.set_property(PROP_Iconize, std::int64_t{1});
    m.SaveWindow("Main", w);
    EXPECT_EQ(ini(), c.expected);
    // What was saved comes back.
    window::Window back(def(c.resizable));
    // Moving the second window off its designed place first shows that its position really comes
    // from the file.
    back.set_property(PROP_Xpos, std::int64_t{0});
    m.RestoreWindow("Main", back);
    if (!c.maximized && !c.minimized) {
      EXPECT_EQ(geometry(back), geometry(w));
    }
  }
}

TEST_F(IniManagerTest, SectionListIsReadAtInitAndWrittenAtKillOnlyWhenChanged) {
  abc::IniManager m;
  m.Init(".\\quillomar.INI");
  m.Kill();
  EXPECT_FALSE(fs::exists(dir_ / "quillomar.INI"));  // nothing saved: the file is not made

  m.Init(".\\quillomar.INI");
  window::Window w(def(true));
  m.SaveWindow("Main", w);
  m.SaveWindow("LookupQuery", w);
  // Saving Main twice still lists it once: the list keeps first-save order, and each entry reads
  // name,Window,0.
  m.SaveWindow("Main", w);
  m.Kill();
  const std::string after = ini();
  EXPECT_NE(after.find("[__Dont_Touch_Me__]\r\nSectors=2\r\nSectors_1=Main,Window,0\r\nSectors_2=LookupQuery,Window,0\r\n"),
            std::string::npos)
      << after;

  m.Init(".\\quillomar.INI");
  EXPECT_EQ(m.sections(), (std::vector<std::string>{"Main,Window,0", "LookupQuery,Window,0"}));
  const auto before = fs::last_write_time(dir_ / "quillomar.INI");
  m.Kill();
  EXPECT_EQ(ini(), after);
  EXPECT_EQ(fs::last_write_time(dir_ / "quillomar.INI"), before);
}

// Whatever lies at the INI file's name, start-up reads it at most once,
// never waits on it and never takes more than a window can have from it; and
// what it did not read it never overwrites.
TEST_F(IniManagerTest, AHostileOrDamagedFileNeitherBlocksNorCrashesAndKeepsTheWindowDefined) {
  const fs::path ini_path = dir_ / "quillomar.INI";
  const std::string section = "[Main]\r\nMaximize=No\r\nXPos=1\r\nYPos=2\r\nWidth=633\r\nHeight=444\r\n";
  std::string junk(4096, '\0');
  // Fills the block with a repeatable run of arbitrary bytes, the same on every run.
  for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919 + 13) % 256);
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* expected;  // the window's geometry after restoring
    bool left_alone;       // the thing at the name is never written
  };
  // Absurd counts in the section list still let [Main] be restored and the list be written again.
  // Anything at the name that is not a regular file, and a file over the size bound, is not read,
  // so the designed geometry stays and nothing is written there. Out-of-range values end at -32767
  // or 32767, and a size below the window's minimum is raised to it.
  const std::vector<Case> cases = {
      {"a huge sector count", [&] { write(ini_path, section + "[__Dont_Touch_Me__]\r\nSectors=2000000000\r\nSectors_2=Main,Window,0\r\n"); },
       "1,2,633,444", false},
      {"a negative sector count", [&] { write(ini_path, section + "[__Dont_Touch_Me__]\r\nSectors=-7\r\nSectors_1=x\r\n"); },
       "1,2,633,444", false},
#ifndef _WIN32
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(ini_path.c_str(), 0600), 0); }, "10,20,300,200", true},
      {"a link to a device", [&] { fs::create_symlink("/dev/urandom", ini_path); }, "10,20,300,200", true},
      {"a link to an endless zero device", [&] { fs::create_symlink("/dev/zero", ini_path); }, "10,20,300,200", true},
#endif
      {"a folder", [&] { fs::create_directory(ini_path); }, "10,20,300,200", true},
      {"a file past the bound", [&] { write(ini_path, section + std::string(70 * 1024, ';')); }, "10,20,300,200", true},
      {"binary junk", [&] { write(ini_path, junk); }, "10,20,300,200", false},
      {"binary junk around a section", [&] { write(ini_path, junk + "\r\n" + section + junk); }, "1,2,633,444", false},
      {"negative numbers", [&] { write(ini_path, "[Main]\r\nMaximize=No\r\nXPos=-2147483648\r\nYPos=-99999999999\r\nWidth=-5\r\nHeight=-2147483648\r\n"); },
       "-32767,-32767,545,400", false},
      {"huge numbers", [&] { write(ini_path, "[Main]\r\nMaximize=No\r\nXPos=2147483647\r\nYPos=99999999999\r\nWidth=2147483647\r\nHeight=4294967296\r\n"); },
       "32767,32767,32767,32767", false},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    // With an error code, remove_all clears whatever the last case left, a folder or link
    // included, and does not throw when nothing is there.
    fs::remove_all(ini_path, ec);
    c.make();
    // Runs apart, so that a hang fails the test instead of stopping it.
    std::packaged_task<std::string()> task([] {
      abc::IniManager m;
      m.Init(".\\quillomar.INI");
      window::Window w(def(true));
      // These minimums are set before restoring, which is what turns the negative width and height
      // into 545 and 400.
      w.set_property(window::PROP_MinWidth, std::int64_t{545});
      w.set_property(window::PROP_MinHeight, std::int64_t{400});
      m.RestoreWindow("Main", w);
      const std::string g = geometry(w);
      m.SaveWindow("Main", w);
      m.Kill();
      return g;
    });
    std::future<std::string> run = task.get_future();
    // The thread is detached so a blocked open is never joined; the future alone decides the
    // outcome within ten seconds.
    std::thread(std::move(task)).detach();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.what;
    EXPECT_EQ(run.get(), c.expected) << c.what;
    if (c.left_alone) {
      // symlink_status does not follow links, so a link, FIFO or folder is checked as itself. Only
      // the oversized file is a regular file, and its unchanged size shows it was not rewritten.
      if (fs::is_regular_file(fs::symlink_status(ini_path))) {
        EXPECT_EQ(fs::file_size(ini_path), section.size() + 70 * 1024) << c.what;
      } else {
        EXPECT_TRUE(fs::exists(fs::symlink_status(ini_path))) << c.what;
      }
    } else {
      EXPECT_NE(ini().find("=Main,Window,0"), std::string::npos) << c.what;
    }
  }
  fs::remove_all(ini_path);

#ifndef _WIN32
  // A link to another of the user's files: read, but never written through.
  const std::string other = "export PATH=/bin\n[Main]\nMaximize=No\nXPos=3\nYPos=4\n";
  write(dir_ / "profile", other);
  fs::create_symlink(dir_ / "profile", ini_path);
  abc::IniManager m;
  m.Init(".\\quillomar.INI");
  window::Window w(def(true));
  m.RestoreWindow("Main", w);
  EXPECT_EQ(geometry(w), "3,4,300,200");
  m.SaveWindow("Main", w);
  m.Kill();
  // After Kill the target's bytes are unchanged and the name is still a link, not replaced by a
  // new file.
  EXPECT_EQ(read(dir_ / "profile"), other);
  EXPECT_TRUE(fs::is_symlink(ini_path));
#endif
}

}  // namespace
