// The settings of this computer from a real INI file.

#include "runtime/ini_settings.h"
#include "runtime/settings_store.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// Sets an environment variable for the test's lifetime and puts back what was there.
class EnvironmentValue {
public:
    // Any existing value is saved before it is overwritten, so the destructor can restore it; if
    // there was none, the destructor removes the variable.
    EnvironmentValue(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentValue() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Copying is deleted because each copy would restore or remove the variable again when
    // destroyed.
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The target starts as "kept" because read leaves it unchanged when the name is absent, so a
// missing value reads back as "kept".
std::string read_or(const Settings& settings, const std::string& name) {
    std::string target = "kept";
    settings.read(name, target);
    return target;
}

struct IniFile : ::testing::Test {
    TempDir dir;
    // The file mixes CRLF line ends, a ';' comment line, spaces around '=', one value written in
    // UTF-8 and one given as raw GBK bytes.
    std::string file = dir.write("settings.ini",
                                 "; the retail software's settings\r\n"
                                 "SERVERNAME = shop,1433\r\n"
                                 "Database=pos\r\n"
                                 "PATH=D:\\专卖店\r\n"
                                 "GBK_PATH=D:\\\xD7\xA8\xC2\xF4\xB5\xEA\r\n")
                           .string();
};

TEST_F(IniFile, ReadsTheValuesAtTheTopOfTheFile) {
    const IniSettings settings(file);
    EXPECT_EQ(read_or(settings, "SERVERNAME"), "shop,1433");
    EXPECT_EQ(read_or(settings, "DATABASE"), "pos");  // names match in any letter case
}

// read returns false for each name the file lacks and writes nothing to the target.
TEST_F(IniFile, MissingValueLeavesTheTargetUnchanged) {
    const IniSettings settings(file);
    std::string target = "kept";
    EXPECT_FALSE(settings.read("ODBC_DRIVER", target));
    EXPECT_FALSE(settings.read("MISSING", target));
    EXPECT_EQ(target, "kept");
}

// PATH is stored as UTF-8 yet arrives as the same GBK bytes as GBK_PATH, which is passed through
// unchanged.
TEST_F(IniFile, ChineseValueArrivesAsGbk) {
    const IniSettings settings(file);
    EXPECT_EQ(read_or(settings, "PATH"), "D:\\\xD7\xA8\xC2\xF4\xB5\xEA");
    EXPECT_EQ(read_or(settings, "GBK_PATH"), "D:\\\xD7\xA8\xC2\xF4\xB5\xEA");  // already GBK: as it is
}

// open_settings still returns a store for a file that does not exist, and every read on it finds
// nothing.
TEST_F(IniFile, MissingFileReadsAsAllValuesMissing) {
    const auto settings = open_settings((dir.path() / "missing.ini").string());
    EXPECT_EQ(read_or(*settings, "SERVERNAME"), "kept");
}

// With no file argument, default_settings_file takes the path from VANTREL_SETTINGS.
TEST_F(IniFile, EnvironmentNamesTheFileWhenNoneIsGiven) {
    const EnvironmentValue named("VANTREL_SETTINGS", file);
    EXPECT_EQ(default_settings_file(), file);
    EXPECT_EQ(read_or(*open_settings(), "SERVERNAME"), "shop,1433");
}

// A file passed to open_settings is used even when the environment names a missing one.
TEST_F(IniFile, GivenFileComesBeforeTheEnvironment) {
    const EnvironmentValue named("VANTREL_SETTINGS", (dir.path() / "missing.ini").string());
    EXPECT_EQ(read_or(*open_settings(file), "SERVERNAME"), "shop,1433");
}

// An empty variable counts as unset, so the fixed system path is used.
TEST(SettingsStore, EmptyEnvironmentValueMeansTheSystemFile) {
    const EnvironmentValue named("VANTREL_SETTINGS", "");
    EXPECT_EQ(default_settings_file(), "/etc/vantrel/settings.ini");
}

}  // namespace
