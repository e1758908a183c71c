// The INI reader and writer: matching without regard to case, in-place replacement, integer
// and boolean rules, CR LF output, the opaque block before a Ctrl-Z line, and safe saving.
#include "fenwix/model/ini_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "fw_test.h"

namespace {

using fw::model::IniFile;
using fw::model::IniWriteError;
using fw::model::parseIniInteger;

// Section and key names are looked up without regard to case, both for reading and for finding the
// line to replace. A missing key and a missing section both give the caller's default.
TEST(IniFile, NamesMatchWithoutCaseAndValuesAreReplacedInPlace) {
  // The File line has spaces around its equals sign and after its value. The read below returns
  // the value without them, while text() must hand the line back with them.
  IniFile ini = IniFile::parse(
      "; settings\n[Main Window]\nFile = /data/sites.wk1 \nWidth=300\n\n[Other]\nA=1\n");
  EXPECT_EQ(ini.readString("MAIN WINDOW", "file", "none"), "/data/sites.wk1");
  EXPECT_EQ(ini.readInteger("main window", "WIDTH", 0), 300);
  EXPECT_EQ(ini.readString("Main Window", "Missing", "none"), "none");
  EXPECT_EQ(ini.readString("Missing", "File", "none"), "none");

  ini.writeInteger("main window", "width", 400);    // replaced where it stands, old spelling kept
  ini.writeString("MAIN WINDOW", "Height", "200");  // new key at the end of its section
  ini.writeString("New Section", "Key", "v");       // new section at the end of the file
  // Lines that were not written to keep their spacing, but every LF of the input comes out as CR
  // LF. Height goes in before the blank line that ends its section, so the gap in front of [Other]
  // stays where it was.
  EXPECT_EQ(ini.text(),
            "; settings\r\n[Main Window]\r\nFile = /data/sites.wk1 \r\nWidth=400\r\n"
            "Height=200\r\n\r\n[Other]\r\nA=1\r\n[New Section]\r\nKey=v\r\n");
}

TEST(IniFile, IntegerRules) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // Hex text is taken as a 32-bit pattern, so 0xFFFFFFFF is -1, while decimal text must fit the
  // signed range: 2147483648 is one too many and gives no value. A sign goes with decimal digits
  // but not with 0x.
  const Case cases[] = {
      {"12", 12},
      {"0x0C", 12},
      {"0X1f", 31},
      {"-5", -5},
      {"+7", 7},
      {"0xFFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"abc", {}},
      {"0x", {}},
      {"12abc", {}},
      {"", {}},
      {"2147483648", {}},
      {"0x123456789", {}},
      {"1.5", {}},
      {"-0x10", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseIniInteger(c.text), c.value) << '"' << c.text << '"';

  // Bad and Junk are present but hold no number. They are treated like missing keys, so the
  // caller's default comes back. For a boolean, a number other than 0, such as 2, counts as true.
  const IniFile ini = IniFile::parse("[S]\nMax=0x0C\nBad=abc\nBeep=2\nOff=0\nJunk=yes\n");
  EXPECT_EQ(ini.readInteger("S", "Max", 10), 12);
  EXPECT_EQ(ini.readInteger("S", "Bad", 10), 10);
  EXPECT_TRUE(ini.readBool("S", "Beep", false));
  EXPECT_FALSE(ini.readBool("S", "Off", true));
  // Junk is asked for with both defaults, since one call alone could not tell a default from a
  // fixed answer.
  EXPECT_TRUE(ini.readBool("S", "Junk", true));
  EXPECT_FALSE(ini.readBool("S", "Junk", false));
}

TEST(IniFile, WritesBooleansAsDigitsAndCutsLineBreaksFromValues) {
  IniFile ini;
  ini.writeBool("S", "On", true);
  ini.writeBool("S", "Off", false);
  // Written as it stands, this value would add a [Main Window] section of its own to the file. The
  // value is cut at its first line break, leaving /tmp/a.
  ini.writeString("S", "Path", "/tmp/a\r\n[Main Window]\r\nFile=/etc/passwd");
  EXPECT_EQ(ini.text(), "[S]\r\nOn=1\r\nOff=0\r\nPath=/tmp/a\r\n");
  EXPECT_FALSE(IniFile::parse(ini.text()).sectionExists("Main Window"));
}

TEST(IniFile, SectionKeysEraseAndAppend) {
  // The keys come back in file order, /b before /a, and the ;note line between them is not taken
  // for a key.
  IniFile ini = IniFile::parse("[H]\r\n/b=H0\r\n;note\r\n/a=H1\r\n[K]\r\nx=1\r\n");
  EXPECT_EQ(ini.readSectionKeys("h"), (std::vector<std::string>{"/b", "/a"}));
  // Erasing takes the header, the keys and the comment line inside the section, as the text at the
  // end of this test shows.
  ini.eraseSection("H");
  EXPECT_FALSE(ini.sectionExists("H"));
  EXPECT_TRUE(ini.readSectionKeys("H").empty());
  // appendKey creates the section again at the end of the file, then adds a line without looking
  // for an existing key. writeString would take /x for /X and replace its value, so keys that
  // differ in case need this call.
  ini.appendKey("H", "/X", "H0");
  ini.appendKey("H", "/x", "H1");  // differs only in case: still its own line
  EXPECT_EQ(ini.text(), "[K]\r\nx=1\r\n[H]\r\n/X=H0\r\n/x=H1\r\n");
}

TEST(IniFile, BlockBeforeCtrlZLineIsNeverReadAsSections) {
  // The block holds a section header of its own, to show that nothing up to and including the
  // Ctrl-Z line is parsed. It is kept byte for byte and put back in front of the sections by
  // text().
  const std::string block = "5.0\r\nTitle\r\n[Main Window]\r\nFile=/evil.wk1\r\n\x1A\r\n";
  const IniFile ini = IniFile::parseAfterCtrlZ(block + "[Row Window]\r\nFile=/r.gph\r\n");
  EXPECT_EQ(ini.preamble(), block);
  EXPECT_FALSE(ini.sectionExists("Main Window"));
  EXPECT_EQ(ini.readString("Row Window", "File", ""), "/r.gph");
  EXPECT_EQ(ini.text(), block + "[Row Window]\r\nFile=/r.gph\r\n");

  // Without a Ctrl-Z line the end of the block is unknown, so the whole text becomes preamble and
  // no section is read from it.
  const IniFile noEnd = IniFile::parseAfterCtrlZ("5.0\r\n[Main Window]\r\nFile=/x\r\n");
  EXPECT_FALSE(noEnd.sectionExists("Main Window"));
  EXPECT_EQ(noEnd.preamble(), "5.0\r\n[Main Window]\r\nFile=/x\r\n");
}

TEST(IniFile, SaveReplacesTheFileAndKeepsItsMode) {
  fwtest::TempDir dir;
  const auto path = dir / "FENWIX5.INI";
  fwtest::writeFile(path, "[A]\nx=1\n");
  ::chmod(path.c_str(), 0640);
  IniFile ini = IniFile::loadForUpdate(path);
  ini.writeInteger("A", "x", 2);
  ini.save(path);
  EXPECT_EQ(fwtest::readFile(path), "[A]\r\nx=2\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries. Mode 0640 differs from the 0644 a
  // new file gets under the common umask of 022, so a mode that was not carried over would show.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(IniFile, SaveThroughSymbolicLinkWritesTheTarget) {
  fwtest::TempDir dir;
  fwtest::writeFile(dir / "real.ini", "[A]\r\n");
  std::filesystem::create_symlink(dir / "real.ini", dir / "link.ini");
  // The object starts empty instead of being loaded, so the target's new text comes from this save
  // alone. Renaming a new file over link.ini would turn the link into a plain file, which the
  // is_symlink check would catch.
  IniFile ini;
  ini.writeInteger("A", "x", 1);
  ini.save(dir / "link.ini");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
  EXPECT_EQ(fwtest::readFile(dir / "real.ini"), "[A]\r\nx=1\r\n");
}

TEST(IniFile, FailedWriteRaisesAndKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  fwtest::TempDir dir;
  const auto path = dir / "FENWIX5.INI";
  fwtest::writeFile(path, "[A]\r\nx=1\r\n");
  ::chmod(path.c_str(), 0444);
  // The folder is writable and just the file is read-only. A rename over it would succeed, so save
  // has to respect the mode of the file itself and leave the old bytes in place.
  IniFile ini;
  ini.writeInteger("A", "x", 2);
  try {
    ini.save(path);
    FAIL() << "no error";
  } catch (const IniWriteError& e) {
    // The expected reason is built from the error code, so the test does not depend on the wording
    // of the system's message.
    EXPECT_EQ(std::string(e.what()),
              "Unable to write to " + path.string() + ": " +
                  std::make_error_code(std::errc::permission_denied).message());
  }
  EXPECT_EQ(fwtest::readFile(path), "[A]\r\nx=1\r\n");
}

TEST(IniFile, WriteIntoMissingOrReadOnlyFolderRaises) {
  fwtest::TempDir dir;
  IniFile ini;
  ini.writeInteger("A", "x", 2);
  const auto missing = dir / "no-such-folder" / "x.ini";
  try {
    ini.save(missing);
    FAIL() << "no error";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Unable to write to " + missing.string() + ": " +
                  std::make_error_code(std::errc::no_such_file_or_directory).message());
  }
  // A folder in the file's place stays as it is.
  std::filesystem::create_directory(dir / "folder.ini");
  // The file inside lets the test see that the folder was neither replaced nor emptied by the
  // failed save.
  fwtest::writeFile(dir / "folder.ini" / "keep", "k");
  EXPECT_THROW(ini.save(dir / "folder.ini"), IniWriteError);
  EXPECT_EQ(fwtest::readFile(dir / "folder.ini" / "keep"), "k");
  // Root can create files in a folder without write permission, so this part runs for other users.
  if (::geteuid() != 0) {
    std::filesystem::create_directory(dir / "ro");
    ::chmod((dir / "ro").c_str(), 0555);
    EXPECT_THROW(ini.save(dir / "ro" / "x.ini"), IniWriteError);
    ::chmod((dir / "ro").c_str(), 0755);
  }
}

TEST(IniFile, MissingFileReadsEmpty) {
  fwtest::TempDir dir;
  // A missing file is no error when loading: it acts as an empty one, so reads give their
  // defaults.
  const IniFile ini = IniFile::load(dir / "none.ini");
  EXPECT_EQ(ini.readInteger("A", "x", 7), 7);
  EXPECT_EQ(ini.text(), "");
}

}  // namespace
